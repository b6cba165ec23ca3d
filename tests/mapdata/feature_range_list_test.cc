// The membership test of an id range list, with and without its bits,
// against the ranges themselves.
#include "mapdata/feature_range_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Query::Internal::FeatureRange;
using Query::Internal::FeatureRangeList;

bool InAny(const std::vector<FeatureRange>& ranges, int64_t id) {
  for (const FeatureRange& r : ranges)
    if (r.start <= id && id < r.end) return true;
  return false;
}

// Ten one-id ranges, then `last`.
std::vector<FeatureRange> TenPairsAnd(FeatureRange last) {
  std::vector<FeatureRange> r;
  for (int32_t i = 1; i < 20; i += 2) r.push_back({i, i + 1});
  r.push_back(last);
  return r;
}

TEST(FeatureRangeListTest, ContainsAgreesWithTheRangesWithAndWithoutBits) {
  const int32_t top = static_cast<int32_t>(FeatureRangeList::kMaxMarkedIds);
  const std::vector<std::vector<FeatureRange>> lists = {
      {{0, 5}, {7, 8}},  // few ranges: no bits
      {{-9, 3},
       {5, 5},
       {10, 70},
       {64, 130},
       {200, 201},
       {300, 400},
       {401, 402},
       {500, 564},
       {600, 601},
       {700, 710},
       {800, 900},
       {1000, 1001}},
      // more than 10, the last ending at the limit (bits) and one past it
      TenPairsAnd({top - 3, top}),
      TenPairsAnd({top - 3, top + 1}),
  };
  for (size_t l = 0; l < lists.size(); ++l) {
    FeatureRangeList list;
    ASSERT_TRUE(list.AssignRanges(lists[l].data(), static_cast<uint32_t>(lists[l].size())));
    std::vector<int64_t> ids = {-10, -1, int64_t{top} - 4, int64_t{top} - 1, top, int64_t{top} + 1};
    for (int64_t id = 0; id < 1100; ++id) ids.push_back(id);
    for (int64_t id : ids) {
      EXPECT_EQ(list.Contains(id), InAny(lists[l], id)) << "list " << l << " id " << id;
      EXPECT_EQ(list.Contains(id), list.RangeOf(id) >= 0) << "list " << l << " id " << id;
    }
  }
}

}  // namespace
