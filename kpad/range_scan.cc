#include "kpad/range_scan.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <new>
#include <utility>

namespace Query {
namespace Internal {
namespace Base {
namespace {

void SortUnique(std::vector<uint32_t>& ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

// Finds the followers of a range by halving. A part whose two ends have
// the same follower is one run. A part whose ends have followers with no
// unit between them (a and a + 1, or nothing and 0), both already known to
// follow in an admitted entry, holds nothing new and is not looked into.
// Every other part is halved, so a follower whose probes were all of names
// not admitted ends with its run's exact bounds, for a scan of its entries.
class RunFinder {
 public:
  RunFinder(SectionSearch::NameData& names, RangeEntries& range, Admission& admit,
            uint32_t keyBytes)
      : names_(names), range_(range), admit_(admit), keyBytes_(keyBytes) {}

  // The follower of entry i, remembering when it follows in an admitted
  // entry; kError when it cannot be read.
  int32_t Probe(uint32_t i) {
    SuffixEntry e;
    if (!range_.Get(i, e)) return RangeScan::kError;
    const int32_t unit = RangeScan::FollowerOf(names_, keyBytes_, e);
    if (unit >= 0 && !Confirmed(unit) && admit_(e.nameId))
      confirmed.push_back(static_cast<char16_t>(unit));
    return unit;
  }

  bool Confirmed(int32_t unit) const {
    return std::find(confirmed.begin(), confirmed.end(), static_cast<char16_t>(unit)) !=
           confirmed.end();
  }

  // False when a follower cannot be read.
  bool Split(uint32_t lo, int32_t ulo, uint32_t hi, int32_t uhi) {
    if (ulo == uhi) return Emit(lo, hi, ulo);
    const bool settled =
        uhi == ulo + 1 && (ulo == RangeScan::kEnd || Confirmed(ulo)) && Confirmed(uhi);
    if (hi == lo + 1 || settled) return Emit(lo, lo, ulo) && Emit(hi, hi, uhi);
    const uint32_t mid = lo + (hi - lo) / 2;
    const int32_t umid = Probe(mid);
    if (umid == RangeScan::kError) return false;
    return Split(lo, ulo, mid, umid) && Split(mid, umid, hi, uhi);
  }

  std::vector<Run> runs;
  std::vector<char16_t> confirmed;  // follow in an admitted entry

 private:
  bool Emit(uint32_t first, uint32_t last, int32_t unit) {
    if (!runs.empty() && runs.back().unit == unit)
      runs.back().last = std::max(runs.back().last, last);
    else
      runs.push_back({first, last, unit});
    return true;
  }

  SectionSearch::NameData& names_;
  RangeEntries& range_;
  Admission& admit_;
  uint32_t keyBytes_;
};

// The clear arrays of destroyed marks, shared by the search instances of
// every thread. Never destroyed: marks in static storage may be destroyed
// after it would be.
struct MarkShelf {
  std::mutex mutex;
  std::vector<std::vector<uint64_t>> arrays;
};

MarkShelf& Shelf() {
  static MarkShelf* shelf = new MarkShelf;
  return *shelf;
}

}  // namespace

IdMarks::~IdMarks() {
  if (words_.empty()) return;
  MarkShelf& shelf = Shelf();
  std::lock_guard<std::mutex> lock(shelf.mutex);
  try {
    if (shelf.arrays.size() < kShelved) {
      shelf.arrays.push_back(std::move(words_));
      return;
    }
  } catch (const std::bad_alloc&) {
    return;  // not shelved: freed with the marks
  }
  // Full: the largest arrays stay, as they serve every smaller count.
  auto smallest =
      std::min_element(shelf.arrays.begin(), shelf.arrays.end(),
                       [](const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
                         return a.size() < b.size();
                       });
  if (smallest->size() < words_.size()) smallest->swap(words_);
}

bool IdMarks::Cover(uint32_t count) {
  if (count > kMaxIds) return false;
  const size_t words = (size_t{count} + 63) / 64;
  if (words_.size() >= words) return true;
  if (words_.empty()) {
    // The largest shelved array: the fewest words zeroed below.
    MarkShelf& shelf = Shelf();
    std::lock_guard<std::mutex> lock(shelf.mutex);
    auto largest =
        std::max_element(shelf.arrays.begin(), shelf.arrays.end(),
                         [](const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
                           return a.size() < b.size();
                         });
    if (largest != shelf.arrays.end()) {
      words_.swap(*largest);
      shelf.arrays.erase(largest);
    }
    if (words_.size() >= words) return true;
  }
  try {
    words_.resize(words, 0);  // the new words are clear, as are the old
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool Admission::AskFilter(uint32_t nameId) {
  auto found = asked_.find(nameId);
  if (found != asked_.end()) return found->second;
  const bool accepted = filter_.filter->Accept(nameId);
  asked_.emplace(nameId, accepted);
  return accepted;
}

bool RangeEntries::Load() {
  const uint32_t n = end_ - begin_;
  if (n == 0 || n > kLoadedEntries) return true;
  // Default-initialised: the read writes every entry.
  loaded_.reset(new (std::nothrow) SuffixEntry[n]);
  if (loaded_ == nullptr) return false;
  if (!index_.Read(begin_, n, loaded_.get())) {
    loaded_.reset();
    return false;
  }
  return true;
}

bool RangeEntries::Get(uint32_t i, SuffixEntry& out) {
  if (i < begin_ || i >= end_) return false;
  if (loaded_ != nullptr) {
    out = loaded_[i - begin_];
    return true;
  }
  return index_.Read(i, 1, &out);
}

int32_t RangeScan::FollowerOf(SectionSearch::NameData& names, uint32_t keyBytes,
                              const SuffixEntry& entry) {
  uint8_t text[SectionSearch::kNameBytes];
  const int m = names.Read(entry.nameId, text, sizeof text);
  if (m < 0) return kError;
  const uint64_t at = uint64_t{entry.bytePos} + keyBytes;
  if (at > static_cast<uint64_t>(m)) return kError;
  if (at + 2 > static_cast<uint64_t>(m)) return at == static_cast<uint64_t>(m) ? kEnd : kError;
  return static_cast<int32_t>(uint32_t{text[at]} << 8 | text[at + 1]);
}

bool RangeScan::Followers(SectionSearch::NameData& names, RangeEntries& range, Admission& admit,
                          uint32_t keyBytes, std::vector<char16_t>& next, std::vector<Run>* runs) {
  if (range.begin() >= range.end()) return true;
  RunFinder finder(names, range, admit, keyBytes);
  const uint32_t last = range.end() - 1;
  const int32_t first = finder.Probe(range.begin());
  const int32_t lastUnit = last == range.begin() ? first : finder.Probe(last);
  if (first == kError || lastUnit == kError || !finder.Split(range.begin(), first, last, lastUnit))
    return false;
  for (const Run& r : finder.runs) {
    if (r.unit == kEnd ||
        std::find(next.begin(), next.end(), static_cast<char16_t>(r.unit)) != next.end())
      continue;
    bool admitted = finder.Confirmed(r.unit);
    if (!admitted) {
      // Bounds exact here (see RunFinder): look for an admitted entry.
      const bool ok = range.Each(r.first, r.last + 1, [&](const SuffixEntry& e) {
        admitted = admit(e.nameId);
        return !admitted;
      });
      if (!ok) return false;
    }
    if (admitted) next.push_back(static_cast<char16_t>(r.unit));
  }
  if (runs != nullptr) runs->swap(finder.runs);
  return true;
}

bool RangeScan::RangeOfFollower(SectionSearch::NameData& names, SectionSearch::IndexData& index,
                                uint32_t keyBytes, const std::vector<Run>& runs, uint32_t begin,
                                uint32_t end, int32_t unit, uint32_t& first, uint32_t& last) {
  first = last = begin;
  auto run =
      std::find_if(runs.begin(), runs.end(), [unit](const Run& r) { return r.unit == unit; });
  if (run == runs.end()) return true;
  auto follower = [&](uint32_t i, int32_t& u) {
    SuffixEntry e;
    if (!index.Read(i, 1, &e)) return false;
    u = FollowerOf(names, keyBytes, e);
    return u != kError;
  };
  // The first entry followed by `unit`: after the stretch before, at the
  // latest the first of its own.
  uint32_t lo = run == runs.begin() ? begin : std::prev(run)->last + 1, hi = run->first;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    int32_t u = 0;
    if (!follower(mid, u)) return false;
    if (u >= unit)
      hi = mid;
    else
      lo = mid + 1;
  }
  first = lo;
  // One past the last: after its own stretch, at the latest the stretch after.
  lo = run->last + 1;
  hi = std::next(run) == runs.end() ? end : std::next(run)->first;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    int32_t u = 0;
    if (!follower(mid, u)) return false;
    if (u > unit)
      hi = mid;
    else
      lo = mid + 1;
  }
  last = lo;
  return true;
}

bool RangeScan::DistinctIds(RangeEntries& range, Admission& admit, uint32_t cap,
                            std::vector<uint32_t>& ids) {
  if (ids.size() >= cap) return true;
  // Repeats are removed whenever `cap` more ids were added, so the array
  // stays small and the pass stops soon after `cap` distinct ids.
  size_t sortAt = ids.size() + cap;
  const bool ok = range.Each(range.begin(), range.end(), [&](const SuffixEntry& e) {
    if (!admit(e.nameId)) return true;
    ids.push_back(e.nameId);
    if (ids.size() < sortAt) return true;
    SortUnique(ids);
    sortAt = ids.size() + cap;
    return ids.size() < cap;
  });
  SortUnique(ids);
  if (ids.size() > cap) ids.resize(cap);
  return ok;
}

bool RangeScan::MarkDistinctIds(RangeEntries& range, Admission& admit, uint32_t cap, IdMarks& marks,
                                std::vector<uint32_t>& ids, bool& beyond) {
  beyond = false;
  if (ids.size() >= cap) return true;
  const uint32_t covered = marks.Covered();
  return range.Each(range.begin(), range.end(), [&](const SuffixEntry& e) {
    if (!admit(e.nameId)) return true;
    if (e.nameId >= covered) {
      beyond = true;
      return false;
    }
    if (!marks.Has(e.nameId)) {
      ids.push_back(e.nameId);  // first: a failing push leaves no bit behind
      marks.Set(e.nameId);
    }
    return ids.size() < cap;
  });
}

}  // namespace Base
}  // namespace Internal
}  // namespace Query
