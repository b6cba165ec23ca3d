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

  void Clear() { ranges_.clear(); }

  // Replaces the list with `n` pairs: sorted by start then end (signed) and
  // merged, so overlapping and touching ranges become one. False (and an
  // empty list) when memory runs out.
  bool AssignRanges(const FeatureRange* pairs, uint32_t n);

  // Index of the range holding `nameId`, or -1. Binary search over more
  // than 10 ranges, a scan otherwise.
  int32_t RangeOf(int64_t nameId) const;

 private:
  std::vector<FeatureRange> ranges_;
};

}  // namespace Internal
}  // namespace Query

#endif  // VN_MAPDATA_FEATURE_RANGE_LIST_H_
