/*
 * Answers keyword searches over one section's suffix array with name ids in ascending order,
 * without repeats. For a single term, SearchTerm gets a starting range from the index's
 * PrefixRange, FindPrefixRange narrows it by binary search, and CollectIds reads the ids. For
 * several, FindTermRanges picks the term with the fewest entries as pivot, and SearchTermRanges
 * takes candidates from it in batches and has NarrowCandidates keep those where the other terms
 * stand in the given order. AnswerFromBatches rebuilds an answer from recorded batches without
 * reading the index.
 */
#include "sfx/section_search.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

namespace Query {
namespace Internal {
namespace Base {
namespace {

constexpr uint32_t kMaxReserve = 1000000;

// Twice the limit leaves room for repeats before they are dropped: a limit of 50 reserves 100, and
// one of 5000000 is held to 2000000.
uint32_t ReserveFor(uint32_t limit) { return 2 * std::min(limit, kMaxReserve); }

void SortUnique(IdArray& ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

void KeepFirst(IdArray& ids, uint32_t limit) {
  if (ids.size() > limit) ids.resize(limit);
}

}  // namespace

bool ResetIdArray(IdArray& out, uint32_t capacity) {
  try {
    IdArray fresh;
    fresh.reserve(capacity);
    out.swap(fresh);
  } catch (const std::bad_alloc&) {
    IdArray().swap(out);
    return false;
  }
  return true;
}

// The result tells where the key sorts: 1 after the suffix, -1 before it, 0 when the suffix begins
// with the key. A suffix that runs out first, such as "a" for the key "ab", sorts before the key
// and gives 1.
int SectionSearch::CompareSuffix(SearchContext& context, const uint8_t* key, uint32_t n,
                                 uint32_t i) {
  SuffixEntry entry;
  if (!context.index->Read(i, 1, &entry)) return kCompareError;
  uint8_t text[kNameBytes];
  std::memset(text, 0, sizeof text);
  const int m = context.names->Read(entry.nameId, text, sizeof text);
  if (m < 0 || static_cast<uint32_t>(m) < entry.bytePos) return kCompareError;
  const uint32_t suffixLength = static_cast<uint32_t>(m) - entry.bytePos;
  const uint32_t common = std::min(n, suffixLength);
  for (uint32_t k = 0; k < common; ++k) {
    const uint8_t a = key[k], b = text[entry.bytePos + k];
    if (a != b) return a > b ? 1 : -1;
  }
  return suffixLength < n ? 1 : 0;
}

bool SectionSearch::FindPrefixRange(SearchContext& c, const uint8_t* key, uint32_t n) {
  c.lo = 0;
  c.hi = 0;
  if (c.names == nullptr || c.index == nullptr) return false;
  const uint32_t count = c.index->Count();
  if (key == nullptr || n == 0 || count == 0) {
    c.hi = count;
    return true;
  }
  // Lower bound, remembering the tightest known bounds for the upper one.
  uint32_t l = 0, h = count - 1, l2 = 0, h2 = count - 1;
  // With entries 1 and 2 of 5 matching, mid goes 2, 1, 0 and l ends at 1, while l2 stays at 2, the
  // furthest match seen. The upper search then starts from [2, 4], tries 4 and 3, and the range is
  // [1, 3).
  while (l < h) {
    const uint32_t mid = static_cast<uint32_t>((uint64_t{l} + h) / 2);
    const int cmp = CompareSuffix(c, key, n, mid);
    if (cmp == kCompareError) return false;
    if (cmp > 0) {
      l = mid + 1;
      l2 = std::max(l2, l);
    } else {
      h = mid;
      if (cmp == 0)
        l2 = std::max(l2, mid);
      else
        h2 = mid;
    }
  }
  if (CompareSuffix(c, key, n, l) != 0) return true;  // no entry begins with the key
  // Upper bound.
  while (l2 < h2) {
    // The 1 added keeps mid above l2, so that l2 = mid makes progress; without it, neighbouring
    // bounds would never close.
    const uint32_t mid = static_cast<uint32_t>((uint64_t{l2} + h2) / 2 + 1);
    const int cmp = CompareSuffix(c, key, n, mid);
    if (cmp == kCompareError) return false;
    if (cmp < 0)
      h2 = mid - 1;
    else
      l2 = mid;
  }
  // In an ordered array this entry must match, so anything else means that the order does not hold
  // here or that a read failed.
  if (CompareSuffix(c, key, n, l2) != 0) return false;
  c.lo = l;
  c.hi = l2 + 1;
  return true;
}

bool SectionSearch::InIdRanges(const FeatureRangeList& ranges, uint32_t nameId) {
  return ranges.Contains(nameId);
}

bool SectionSearch::Admitted(const FilterContext& f, uint32_t nameId) {
  // Ids outside the ranges never reach the filter. Its answers are not kept here, so an id met in
  // several entries is put to it each time.
  if (!InIdRanges(*f.ranges, nameId)) return false;
  return f.filter == nullptr || f.filter->Accept(nameId);
}

bool SectionSearch::CollectIds(SearchContext& c, const FilterContext& f, uint32_t limit,
                               IdArray& out) {
  if (!ResetIdArray(out, ReserveFor(limit))) return false;
  if (c.index == nullptr) return false;
  SuffixEntry block[kBlockEntries];
  try {
    while (c.lo < c.hi && out.size() < limit) {
      const uint32_t k = std::min(c.hi - c.lo, kBlockEntries);
      if (!c.index->Read(c.lo, k, block)) {
        out.clear();
        return false;
      }
      // A block is taken whole even past the limit; sorting and KeepFirst then leave the lowest
      // ids of what was read, not the first ones met.
      for (uint32_t j = 0; j < k; ++j) {
        if (Admitted(f, block[j].nameId)) out.push_back(block[j].nameId);
      }
      c.lo += k;
      // Reaching the limit also removes duplicates: a name whose text holds
      // the key twice must not fill two places of the answer.
      if (c.lo == c.hi || out.size() == out.capacity() || out.size() >= limit) SortUnique(out);
    }
  } catch (const std::bad_alloc&) {
    out.clear();
    return false;
  }
  KeepFirst(out, limit);
  return true;
}

bool SectionSearch::CandidateSet::Assign(const std::vector<Candidate>& candidates) {
  bits_.clear();
  uint32_t top = 0;
  for (const Candidate& c : candidates) top = std::max(top, c.nameId);
  try {
    // One bit per id up to the largest: ids 5 and 130 take three words, with 130 at bit 2 of word
    // 2.
    bits_.assign(top / 64 + 1, 0);
  } catch (const std::bad_alloc&) {
    bits_.clear();
    return false;
  }
  for (const Candidate& c : candidates) bits_[c.nameId / 64] |= uint64_t{1} << (c.nameId % 64);
  return true;
}

bool SectionSearch::NarrowCandidates(SearchContext& c, std::vector<Candidate>& candidates,
                                     bool forward, uint32_t first, uint32_t end) {
  return NarrowCandidates(c, candidates, forward, first, end, CandidateSet());
}

// A candidate spans lo to hi, the byte positions of the outermost terms matched so far. Going
// forward, hi moves to the nearest position of this term after it; going backward, lo moves to the
// nearest one before. With both at 4 and the term at 2, 9 and 15, that gives hi 9 or lo 2. Taking
// the nearest leaves the most room for the terms still to come, and a candidate without one is
// dropped.
bool SectionSearch::NarrowCandidates(SearchContext& c, std::vector<Candidate>& candidates,
                                     bool forward, uint32_t first, uint32_t end,
                                     const CandidateSet& set) {
  if (static_cast<int32_t>(first) >= static_cast<int32_t>(end)) return true;
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.nameId < b.nameId; });
  // Both marks lie outside the 16-bit positions a candidate holds, so the first fitting position
  // replaces them.
  const int32_t unset = forward ? 16777215 : -1;
  std::vector<int32_t> best;
  try {
    best.assign(candidates.size(), unset);
  } catch (const std::bad_alloc&) {
    return false;
  }
  SuffixEntry block[kBlockEntries];
  for (uint32_t at = first; at < end;) {
    const uint32_t k = std::min(end - at, kBlockEntries);
    if (!c.index->Read(at, k, block)) return false;
    for (uint32_t j = 0; j < k; ++j) {
      const uint32_t id = block[j].nameId;
      if (!set.MayHold(id)) continue;
      const int32_t g = static_cast<int32_t>(block[j].bytePos);
      auto it = std::lower_bound(candidates.begin(), candidates.end(), id,
                                 [](const Candidate& a, uint32_t v) { return a.nameId < v; });
      for (; it != candidates.end() && it->nameId == id; ++it) {
        int32_t& b = best[static_cast<size_t>(it - candidates.begin())];
        if (forward) {
          if (g > it->hi && g < b) b = g;
        } else {
          if (g < it->lo && g > b) b = g;
        }
      }
    }
    at += k;
  }
  size_t kept = 0;
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (best[i] == unset) continue;
    Candidate cand = candidates[i];
    if (forward)
      cand.hi = static_cast<uint16_t>(best[i]);
    else
      cand.lo = static_cast<uint16_t>(best[i]);
    candidates[kept++] = cand;
  }
  candidates.resize(kept);
  return true;
}

// Cutting the bounds to the section, and an end before the begin to an empty window, keeps begin
// <= end <= the inner count.
KeyedSectionSearch::IndexDataBinder::IndexDataBinder(SectionSearch::IndexData* in, uint32_t b,
                                                     uint32_t e)
    : inner(in), begin(0), end(0) {
  if (inner == nullptr) return;
  const uint32_t count = inner->Count();
  begin = std::min(b, count);
  end = std::min(e, count);
  if (end < begin) end = begin;
}

bool KeyedSectionSearch::IndexDataBinder::Read(uint32_t first, uint32_t count, SuffixEntry* out) {
  if (inner == nullptr) return false;
  if (count == 0) return true;
  // first is tested before it is subtracted, so large arguments cannot wrap. In a window [100,
  // 140), Read(5, 3) fetches entries 105 to 107.
  if (first > Count() || count > Count() - first) return false;
  return inner->Read(first + begin, count, out);
}

bool KeyedSectionSearch::FindRange(SearchContextEx& c, const uint8_t* key, uint32_t n,
                                   uint32_t& begin, uint32_t& end) {
  if (c.names == nullptr || c.index == nullptr) return false;
  uint32_t length = n, b = 0, e = 0;
  if (!c.index->PrefixRange(key, length, b, e)) return false;
  // PrefixRange sets length to the bytes it matched. When that is the whole key, its range is the
  // answer; otherwise its entries share only the shorter prefix and are searched further.
  if (length == n) {
    begin = b;
    end = e;
    return true;
  }
  IndexDataBinder binder(c.index, b, e);
  SearchContext inner{c.names, &binder, 0, 0};
  const bool ok = FindPrefixRange(inner, key, n);
  begin = inner.lo;
  end = inner.hi;
  if (!ok) return false;
  // The search counted from the window's start: [3, 7) in a window starting at 100 is [103, 107)
  // in the section.
  begin += binder.begin;
  end += binder.begin;
  return true;
}

bool KeyedSectionSearch::SearchTerm(SearchContextEx& c, const uint8_t* key, uint32_t n,
                                    const FilterContext& f, uint32_t limit, IdArray& out) {
  out.clear();
  if (c.names == nullptr || c.index == nullptr) return false;
  uint32_t length = n, b = 0, e = 0;
  if (!c.index->PrefixRange(key, length, b, e)) return false;
  IndexDataBinder binder(c.index, b, e);
  SearchContext inner{c.names, &binder, 0, 0};
  // A null key makes FindPrefixRange return the whole window without reading a text. The range
  // stays relative to the binder, through which CollectIds reads as well.
  const bool found =
      length == n ? FindPrefixRange(inner, nullptr, 0) : FindPrefixRange(inner, key, n);
  if (!found) return false;
  return CollectIds(inner, f, limit, out);
}

bool KeyedSectionSearch::SearchTerms(const std::vector<Term>& terms, SearchContextEx& c,
                                     const FilterContext& f, IdArray& out, uint32_t limit) {
  out.clear();
  if (c.names == nullptr || c.index == nullptr) return false;
  if (terms.empty()) return SearchTerm(c, nullptr, 0, f, limit, out);
  if (terms.size() == 1) return SearchTerm(c, terms[0].bytes, terms[0].length, f, limit, out);

  TermRanges r;
  if (!FindTermRanges(terms, c, r)) return false;
  return SearchTermRanges(terms, r, c, f, out, limit);
}

bool KeyedSectionSearch::FindTermRanges(const std::vector<Term>& terms, SearchContextEx& c,
                                        TermRanges& r) {
  r.begins.assign(terms.size(), 0);
  r.ends.assign(terms.size(), 0);
  r.pivot = 0;
  r.empty = false;
  for (size_t t = 0; t < terms.size(); ++t) {
    if (!FindRange(c, terms[t].bytes, terms[t].length, r.begins[t], r.ends[t])) return false;
    if (r.begins[t] >= r.ends[t]) {
      r.empty = true;  // a term that occurs nowhere; the later ones are not looked up
      return true;
    }
    // The smallest range gives the fewest candidates to check: sizes 900, 40 and 300 make term 1
    // the pivot. A tie keeps the earlier term.
    if (r.ends[t] - r.begins[t] < r.ends[r.pivot] - r.begins[r.pivot]) r.pivot = t;
  }
  return true;
}

bool KeyedSectionSearch::SearchTermRanges(const std::vector<Term>& terms, const TermRanges& r,
                                          SearchContextEx& c, const FilterContext& f, IdArray& out,
                                          uint32_t limit, std::vector<IdArray>* batches) {
  out.clear();
  if (batches != nullptr) batches->clear();
  const size_t capacity = ReserveFor(limit);
  if (!ResetIdArray(out, static_cast<uint32_t>(capacity))) return false;
  // After an empty term the later ranges were left at 0, so this must be tested before begins and
  // ends are used.
  if (r.empty) return true;
  const std::vector<uint32_t>& begins = r.begins;
  const std::vector<uint32_t>& ends = r.ends;
  const size_t pivot = r.pivot;
  SearchContext section{c.names, c.index, 0, 0};
  SuffixEntry block[kBlockEntries];
  uint32_t b = begins[pivot];
  const uint32_t e = ends[pivot];
  try {
    std::vector<Candidate> candidates;
    while (b < e && out.size() < limit) {
      const uint32_t batch = std::min(e - b, kBatchCandidates);
      candidates.clear();
      candidates.reserve(batch + kBlockEntries);
      while (candidates.size() < batch && b < e) {
        const uint32_t k = std::min(e - b, kBlockEntries);
        if (!c.index->Read(b, k, block)) {
          out.clear();
          return false;
        }
        for (uint32_t j = 0; j < k; ++j) {
          if (!Admitted(f, block[j].nameId)) continue;
          const uint16_t pos = static_cast<uint16_t>(block[j].bytePos);
          candidates.push_back({block[j].nameId, pos, pos});
        }
        b += k;
      }
      CandidateSet set;
      set.Assign(candidates);
      // Later terms are matched left to right, since each must begin after the hi set by the one
      // before. This leaves lo at the pivot's position, from which the earlier terms are then
      // matched right to left.
      for (size_t t = pivot + 1; t < terms.size() && !candidates.empty(); ++t) {
        if (!NarrowCandidates(section, candidates, true, begins[t], ends[t], set)) {
          out.clear();
          return false;
        }
      }
      for (size_t t = pivot; t-- > 0 && !candidates.empty();) {
        if (!NarrowCandidates(section, candidates, false, begins[t], ends[t], set)) {
          out.clear();
          return false;
        }
      }
      if (batches != nullptr) {  // the candidates are in name id order
        batches->emplace_back();
        IdArray& ids = batches->back();
        for (const Candidate& cand : candidates)
          if (ids.empty() || ids.back() != cand.nameId) ids.push_back(cand.nameId);
      }
      // At most `capacity` ids, repeats included; repeats are dropped
      // whenever it is reached (AnswerFromBatches follows this rule).
      for (size_t i = 0; i < candidates.size() && out.size() < capacity; ++i) {
        out.push_back(candidates[i].nameId);
        // Sorting at the end of a batch lets the outer loop compare limit with distinct ids. At
        // capacity, dropping repeats may make room and the loop goes on; if there were none, it
        // stops.
        if (i + 1 == candidates.size() || out.size() == capacity) SortUnique(out);
      }
    }
  } catch (const std::bad_alloc&) {
    out.clear();
    if (batches != nullptr) batches->clear();
    return false;
  }
  KeepFirst(out, limit);
  return true;
}

bool KeyedSectionSearch::AnswerFromBatches(const std::vector<IdArray>& batches, bool allBatches,
                                           uint32_t limit, IdArray& out) {
  out.clear();
  // As SearchTermRanges takes each batch: its ids in ascending order until
  // the answer holds ReserveFor(limit) distinct ids, and no further batch
  // once it holds `limit`.
  const size_t capacity = ReserveFor(limit);
  size_t taken = 0;
  IdArray added, merged;
  for (; taken < batches.size() && out.size() < limit; ++taken) {
    size_t room = capacity > out.size() ? capacity - out.size() : 0;
    added.clear();
    for (uint32_t id : batches[taken]) {
      if (room == 0) break;
      // This needs out in ascending order, which the union below preserves. Ids already held use
      // up no room.
      if (std::binary_search(out.begin(), out.end(), id)) continue;
      added.push_back(id);
      --room;
    }
    merged.clear();
    std::set_union(out.begin(), out.end(), added.begin(), added.end(), std::back_inserter(merged));
    out.swap(merged);
  }
  // With a limit of 50 and 30 ids found, the answer is complete only if the batches cover the
  // pivot's whole range; otherwise further entries could still add ids.
  if (out.size() < limit && !allBatches) {
    out.clear();
    return false;
  }
  KeepFirst(out, limit);
  return true;
}

}  // namespace Base
}  // namespace Internal
}  // namespace Query
