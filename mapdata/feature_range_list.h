// FeatureRangeList: the name ids allowed for an area and a category, as
// sorted, disjoint, non-touching half-open ranges [start, end).
#ifndef VN_MAPDATA_FEATURE_RANGE_LIST_H_
#define VN_MAPDATA_FEATURE_RANGE_LIST_H_

#include <cstdint>
#include <vector>

namespace Query {
namespace Internal {

struct FeatureRange {
  int32_t start;
  int32_t end;  // one past the last id
};

class FeatureRangeList {
 public:
  uint32_t count() const { return static_cast<uint32_t>(ranges_.size()); }
  const FeatureRange& operator[](uint32_t i) const { return ranges_[i]; }
  const FeatureRange* ranges() const { return ranges_.data(); }

  void Clear() {
    ranges_.clear();
    marks_.clear();
  }

  // Replaces the list with `n` pairs: sorted by start then end (signed) and
  // merged, so overlapping and touching ranges become one. False (and an
  // empty list) when memory runs out.
  bool AssignRanges(const FeatureRange* pairs, uint32_t n);

  // Index of the range holding `nameId`, or -1. Binary search over more
  // than 10 ranges, a scan otherwise.
  int32_t RangeOf(int64_t nameId) const;

  // Whether a range holds `nameId`: one bit per id for a list of more than
  // 10 ranges ending at most at kMaxMarkedIds (a count reads thousands of
  // entries against the same ranges), RangeOf otherwise.
  bool Contains(int64_t nameId) const {
    if (marks_.empty() || nameId < 0) return RangeOf(nameId) >= 0;
    const uint64_t id = static_cast<uint64_t>(nameId);
    return id < marks_.size() * 64 && (marks_[id >> 6] >> (id & 63) & 1) != 0;
  }
  // At most this many ids are marked (2 MB of bits).
  static constexpr int64_t kMaxMarkedIds = int64_t{1} << 24;

 private:
  void MarkIds();

  std::vector<FeatureRange> ranges_;
  std::vector<uint64_t> marks_;  // empty: Contains asks RangeOf
};

}  // namespace Internal
}  // namespace Query

#endif  // VN_MAPDATA_FEATURE_RANGE_LIST_H_
