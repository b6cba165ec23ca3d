/*
 * Normalises id ranges once so that lookups stay cheap. AssignRanges sorts and merges the pairs,
 * then has MarkIds build a bitmap when the list qualifies; RangeOf searches the ranges themselves
 * and relies on their order and on their not overlapping.
 */
#include "mapdata/feature_range_list.h"

#include <algorithm>
#include <new>

namespace Query {
namespace Internal {

bool FeatureRangeList::AssignRanges(const FeatureRange* pairs, uint32_t n) {
  ranges_.clear();
  marks_.clear();
  if (n == 0 || pairs == nullptr) return true;
  try {
    std::vector<FeatureRange> sorted(pairs, pairs + n);
    std::sort(sorted.begin(), sorted.end(), [](const FeatureRange& a, const FeatureRange& b) {
      return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    ranges_.reserve(sorted.size());
    ranges_.push_back(sorted[0]);
    for (size_t i = 1; i < sorted.size(); ++i) {
      FeatureRange& current = ranges_.back();
      // Ends are exclusive, so only a gap starts a new range: [1,5) and [5,8) become [1,8), while
      // [1,5) and [6,8) stay apart.
      if (sorted[i].start > current.end) {
        ranges_.push_back(sorted[i]);
      } else if (sorted[i].end > current.end) {
        current.end = sorted[i].end;
      }
    }
    // Runs inside the try because the bitmap allocates too; a failure there empties the whole
    // list.
    MarkIds();
  } catch (const std::bad_alloc&) {
    ranges_.clear();
    marks_.clear();
    return false;
  }
  return true;
}

void FeatureRangeList::MarkIds() {
  if (ranges_.size() <= 10 || ranges_.back().end > kMaxMarkedIds || ranges_.back().end <= 0) return;
  // Rounds up to whole 64-bit words: an end of 130 takes 3.
  marks_.assign(static_cast<size_t>((ranges_.back().end + 63) / 64), 0);
  for (const FeatureRange& r : ranges_) {
    for (int64_t id = std::max<int64_t>(r.start, 0); id < r.end;) {
      // Fills a whole word when the range covers it: [60,130) sets 60 to 63 singly, 64 to 127 at
      // once, then 128 and 129.
      if ((id & 63) == 0 && id + 64 <= r.end) {
        marks_[static_cast<size_t>(id >> 6)] = ~uint64_t{0};
        id += 64;
      } else {
        marks_[static_cast<size_t>(id >> 6)] |= uint64_t{1} << (id & 63);
        ++id;
      }
    }
  }
}

int32_t FeatureRangeList::RangeOf(int64_t nameId) const {
  const size_t n = ranges_.size();
  if (n == 0) return -1;
  if (n > 10) {
    // Last range whose start is not greater than nameId.
    size_t lo = 0, hi = n;
    while (lo < hi) {
      size_t mid = lo + (hi - lo) / 2;
      if (ranges_[mid].start <= nameId)
        lo = mid + 1;
      else
        hi = mid;
    }
    // lo now counts the ranges starting at or before nameId, so only range lo - 1 can hold it; 0
    // means the id precedes them all.
    if (lo == 0) return -1;
    const FeatureRange& r = ranges_[lo - 1];
    return nameId < r.end ? static_cast<int32_t>(lo - 1) : -1;
  }
  for (size_t i = 0; i < n; ++i) {
    if (ranges_[i].start <= nameId && nameId < ranges_[i].end) return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace Internal
}  // namespace Query
