/*
 * Gathers the names that match a keyword and puts them in page order. ClassifyRange takes the
 * key's suffix array entries from KeyRange, drops those the filter rejects, offers names matched
 * at position 0 to a ClassedNames and lists the rest. ClassedNames holds the best class per id in
 * an open-addressed hash table or in one byte per id; a non-empty `best_` marks the second form.
 * `met_` lists each id once, and both conversions and FirstInOrder run from it.
 */
#include "sfx/page_order.h"

#include <algorithm>
#include <new>
#include <utility>

namespace Query {
namespace Internal {

void ClassedNames::Clear() {
  if (!best_.empty()) {
    std::vector<uint8_t>().swap(best_);
  } else if (slotIds_.size() > kKeptSlots) {
    std::vector<uint32_t>().swap(slotIds_);
    std::vector<uint8_t>().swap(slotBest_);
  } else {
    // Whole: a slot freed amid a run of probes would hide the ids after it.
    std::fill(slotIds_.begin(), slotIds_.end(), kEmpty);
    std::fill(slotBest_.begin(), slotBest_.end(), kNone);
  }
  met_.clear();
  largest_ = 0;
  if (met_.capacity() > kKeptSlots) std::vector<uint32_t>().swap(met_);
}

size_t ClassedNames::SlotOf(uint32_t nameId) const {
  // Linear probing from a multiplicative hash. The mask needs a size that is a power of two, and
  // the probe ends only at the id or a free slot, so the table must be neither empty nor full.
  const size_t mask = slotIds_.size() - 1;
  size_t slot = (nameId * 0x9E3779B1u) & mask;
  while (slotIds_[slot] != kEmpty && slotIds_[slot] != nameId) slot = (slot + 1) & mask;
  return slot;
}

uint8_t ClassedNames::ClassOf(uint32_t nameId) const {
  if (!best_.empty()) return nameId < best_.size() ? best_[nameId] : kNone;
  if (slotIds_.empty()) return kNone;
  const size_t slot = SlotOf(nameId);
  return slotIds_[slot] == nameId ? slotBest_[slot] : kNone;
}

size_t ClassedNames::SlotsFor(size_t count) {
  // 512 ids fit in the first 1024 slots; 513 need 2048, since 1024 is below 2 * 513.
  size_t slots = kFirstSlots;
  while (slots < 2 * count) slots *= 2;
  return slots;
}

void ClassedNames::ToTable(size_t slots) {
  // Both new vectors are allocated before a member changes, so running out of memory leaves the
  // names met as they were.
  std::vector<uint32_t> ids(slots, kEmpty);
  std::vector<uint8_t> classes(slots, kNone);
  ids.swap(slotIds_);
  classes.swap(slotBest_);
  // `ids` and `classes` hold the old table now, or are empty.
  const size_t oldMask = ids.size() - 1;
  for (uint32_t id : met_) {
    uint8_t cls = kNone;
    if (!best_.empty()) {
      cls = best_[id];
    } else {
      // SlotOf probes the new table by now, so the old one is searched by hand. Every id in `met_`
      // is in it, hence no test for a free slot.
      size_t old = (id * 0x9E3779B1u) & oldMask;
      while (ids[old] != id) old = (old + 1) & oldMask;
      cls = classes[old];
    }
    const size_t slot = SlotOf(id);
    slotIds_[slot] = id;
    slotBest_[slot] = cls;
  }
  std::vector<uint8_t>().swap(best_);
}

void ClassedNames::ToBytes(uint32_t largest) {
  std::vector<uint8_t> best(static_cast<size_t>(largest) + 1, kNone);
  for (uint32_t id : met_) best[id] = slotBest_[SlotOf(id)];
  best_.swap(best);
  std::vector<uint32_t>().swap(slotIds_);
  std::vector<uint8_t>().swap(slotBest_);
}

bool ClassedNames::Offer(uint32_t nameId, MatchClass cls) {
  if (nameId == kEmpty) return false;
  try {
    // A slot costs 5 bytes, an id of the byte per id one; the table is
    // left for the bytes below half their cost, taken back above twice it.
    const size_t count = met_.size() + 1;
    const size_t bytes = static_cast<size_t>(std::max(largest_, nameId)) + 1;
    if (!best_.empty()) {
      // Only an id past the bytes can make them too costly. For 513 names SlotsFor gives 2048, so
      // the bytes give way above 20480 of them.
      if (nameId >= best_.size() && bytes > 10 * SlotsFor(count)) ToTable(SlotsFor(count));
    } else if (2 * count > slotIds_.size() && ClassOf(nameId) == kNone) {
      // Reached when a new id would fill the table past half. At the 513th name the limit is 5 *
      // 2048 = 10240: a largest id of 10000 changes to bytes, one of 50000 doubles the table.
      if (count >= kFirstSlots / 2 && bytes < 5 * SlotsFor(count)) {
        ToBytes(static_cast<uint32_t>(bytes - 1));
      } else {
        ToTable(SlotsFor(count));
      }
    }
    uint8_t* best = nullptr;
    if (!best_.empty()) {
      if (nameId >= best_.size()) best_.resize(static_cast<size_t>(nameId) + 1, kNone);
      best = &best_[nameId];
    } else {
      const size_t slot = SlotOf(nameId);
      slotIds_[slot] = nameId;
      best = &slotBest_[slot];
    }
    // kNone is above every class, so the minimum below takes a first offer as it is. The id is
    // listed before its class is set: if push_back throws, the name still reads as not met.
    if (*best == kNone) met_.push_back(nameId);
    *best = std::min(*best, static_cast<uint8_t>(cls));
    largest_ = std::max(largest_, nameId);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void ClassedNames::FirstInOrder(NameRanks* ranks, uint32_t limit, Base::IdArray& out) const {
  out.clear();
  constexpr size_t kClasses = static_cast<size_t>(MatchClass::kApart) + 1;
  std::vector<uint32_t> byClass[kClasses];
  for (uint32_t id : met_) byClass[ClassOf(id)].push_back(id);
  std::vector<std::pair<uint32_t, uint32_t>> ranked;  // (rank, id) of one class
  // Best class first. With a limit of 10, 4 kWhole and 20 kStart names, the second round needs 6:
  // nth_element moves the 6 least (rank, id) pairs to the front, the others are cut, and the
  // kInside names are never ranked.
  for (const std::vector<uint32_t>& ids : byClass) {
    if (out.size() >= limit) break;
    const size_t need = limit - out.size();
    ranked.clear();
    for (uint32_t id : ids) ranked.emplace_back(ranks != nullptr ? ranks->RankOf(id) : 0, id);
    if (ranked.size() > need) {
      std::nth_element(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(need),
                       ranked.end());
      ranked.resize(need);
    }
    std::sort(ranked.begin(), ranked.end());
    for (const auto& r : ranked) out.push_back(r.second);
  }
}

namespace PageOrder {
namespace {

using Base::KeyedSectionSearch;
using Base::SectionSearch;
using Base::SuffixEntry;

// The first entry of [begin, end) whose suffix is longer than `keyLength`
// bytes. The suffixes of a key's range that are the key itself sort
// first (a prefix sorts before what extends it), so they are [begin, at).
bool FirstLongerSuffix(KeyedSectionSearch::SearchContextEx& c, uint32_t keyLength, uint32_t begin,
                       uint32_t end, uint32_t& at) {
  uint8_t text[SectionSearch::kNameBytes];
  uint32_t lo = begin, hi = end;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    SuffixEntry entry;
    if (!c.index->Read(mid, 1, &entry)) return false;
    const int m = c.names->Read(entry.nameId, text, sizeof text);
    // A text shorter than the entry's position would make the subtraction below wrap to a huge
    // length.
    if (m < 0 || static_cast<uint32_t>(m) < entry.bytePos) return false;
    if (static_cast<uint32_t>(m) - entry.bytePos > keyLength) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  at = lo;
  return true;
}

}  // namespace

bool KeyRange(KeyedSectionSearch::SearchContextEx& c, const uint8_t* key, uint32_t keyLength,
              uint32_t& begin, uint32_t& whole, uint32_t& end) {
  begin = whole = end = 0;
  if (c.names == nullptr || c.index == nullptr) return false;
  if (keyLength == 0) {
    end = c.index->Count();
  } else if (!KeyedSectionSearch::FindRange(c, key, keyLength, begin, end)) {
    return false;
  }
  whole = begin;
  return begin >= end || FirstLongerSuffix(c, keyLength, begin, end, whole);
}

bool ClassifyRange(KeyedSectionSearch::SearchContextEx& c, const uint8_t* key, uint32_t keyLength,
                   const SectionSearch::FilterContext& filter, ClassedNames& names,
                   std::vector<uint32_t>& inside) {
  uint32_t begin = 0, whole = 0, end = 0;
  if (!KeyRange(c, key, keyLength, begin, whole, end)) return false;
  SuffixEntry block[SectionSearch::kBlockEntries];
  try {
    for (uint32_t at = begin; at < end;) {
      const uint32_t k = std::min(end - at, SectionSearch::kBlockEntries);
      if (!c.index->Read(at, k, block)) return false;
      for (uint32_t j = 0; j < k; ++j) {
        const SuffixEntry& e = block[j];
        if (!SectionSearch::Admitted(filter, e.nameId)) continue;
        // Entries before `whole` have the key as their entire suffix, which at position 0 is the
        // entire text. With begin 100 and whole 103, entries 100 to 102 give kWhole there and
        // later ones kStart.
        if (e.bytePos != 0) {
          inside.push_back(e.nameId);
        } else if (!names.Offer(e.nameId,
                                at + j < whole ? MatchClass::kWhole : MatchClass::kStart)) {
          return false;
        }
      }
      at += k;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace PageOrder
}  // namespace Internal
}  // namespace Query
