// Position searches end to end: the nearest search and the nearby search
// run on the worker thread, post event 2050 once, and deliver the objects
// of the fixture around the position sorted by distance (no two of them
// tie; position_scan_test.cc checks the ties, by feature ID).
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/geometry.h"
#include "tests/query/engine_fixture.h"
#include "tests/support/recording_query.h"

namespace {

using namespace Velnar;
using Indexer::SourceFeature;

const tagLonLat kWangfujing{116.41, 39.91};

class EnginePosition : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { index_ = new vntest::EngineIndex(); }
  static void TearDownTestSuite() { delete index_; }
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so no test searches an index that
    // failed to build.
    ASSERT_TRUE(index_->summary.ok) << index_->summary.error;
    h = VNSearchCreate();
    VNSearchSetSetting(h, vntest::SettingsFor(index_->Directory(), 0, 20));
    VNSearchSetPos(h, kWangfujing);
  }
  void TearDown() override { VNSearchDestroy(h); }

  // Points of interest whose category code starts with `prefix`, within
  // `radius` metres, by distance (names as delivered, in GBK). Two at one
  // distance would go by feature ID, which the fixture does not give here:
  // they fail the test instead.
  std::vector<std::string> Expected(const std::string& prefix, int radius,
                                    const std::string& nameHolds = "") {
    struct Hit {
      int32_t d;
      std::string name;
    };
    std::vector<Hit> hits;
    for (const SourceFeature& f : index_->source.features) {
      if (f.layer != Indexer::SourceLayer::kPoi ||
          f.category.compare(0, prefix.size(), prefix) != 0)
        continue;
      if (!nameHolds.empty() && f.name.find(nameHolds) == std::string::npos) continue;
      const int32_t d = static_cast<int32_t>(SegmentLength(kWangfujing, f.points[0]));
      if (d <= radius) hits.push_back({d, vntest::Gbk(f.name)});
    }
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.d < b.d; });
    for (size_t i = 1; i < hits.size(); ++i) {
      EXPECT_NE(hits[i - 1].d, hits[i].d) << "a tie in the fixture: " << hits[i].name;
    }
    std::vector<std::string> names;
    for (const Hit& x : hits) names.push_back(x.name);
    return names;
  }

  std::vector<std::string> Delivered(short* count = nullptr) {
    SearchResult r[20] = {};
    short n = VNSearchGetResult(h, r);
    if (count != nullptr) *count = n;
    std::vector<std::string> names;
    // Starting at -1 lets a first distance of 0 pass; equal neighbours pass too.
    int32_t last = -1;
    // The second bound keeps the loop inside the array even if the reported count exceeds 20.
    for (short i = 0; i < n && i < 20; ++i) {
      EXPECT_GE(r[i].distance, last) << "sorted by distance";
      last = r[i].distance;
      names.push_back(r[i].name);
    }
    return names;
  }

  static vntest::EngineIndex* index_;
  void* h = nullptr;
};

vntest::EngineIndex* EnginePosition::index_ = nullptr;

TEST_F(EnginePosition, NearestListsTheCategoryWithinTheRadius) {
  vntest::DoneEventCounter events;
  VNSearchSetType(h, VN_SEARCH_NEAREST);
  VNSearchSetPOICategory(h, 1);
  for (int radius : {600, 2000, 50000}) {
    SCOPED_TRACE(radius);
    // One counter serves all three radii, so each round waits for one event more than it started
    // with.
    const int before = events.count();
    ASSERT_TRUE(VNSearchLonlatNearestInfo(h, '0', radius, 20));
    ASSERT_TRUE(events.WaitFor(before + 1, 10000));
    const std::vector<std::string> expected = Expected("P1", radius);
    // Fixing the sizes at 1, 2 and 3 keeps two empty lists from passing as a match.
    EXPECT_EQ(radius == 600 ? 1u : radius == 2000 ? 2u : 3u, expected.size());
    EXPECT_EQ(expected, Delivered());
    EXPECT_EQ(before + 1, events.count()) << "one event per search";
  }
}

TEST_F(EnginePosition, NearestMaxCountLowersLaterSearches) {
  vntest::DoneEventCounter events;
  VNSearchSetType(h, VN_SEARCH_NEAREST);
  VNSearchSetPOICategory(h, -1);
  ASSERT_TRUE(VNSearchLonlatNearestInfo(h, '2', 50000, 2));  // every object
  ASSERT_TRUE(events.WaitFor(1, 10000));
  short n = 0;
  EXPECT_EQ(2u, Delivered(&n).size());
  EXPECT_EQ(2, n);
  SearchResult one{};
  // Record numbers start at 0, so 1 is the second and last record of this search.
  EXPECT_NE(0, VNSearchGetSingleResult(h, one, 1));
  EXPECT_EQ(0, VNSearchGetSingleResult(h, one, 2)) << "no third record, no wait";
}

TEST_F(EnginePosition, NearbyRingsAndNamePasses) {
  vntest::DoneEventCounter events;
  VNSearchSetType(h, VN_SEARCH_NEARBY);
  VNSearchSetPOICategory(h, 5);
  // Both start at 9 so that the 0 expected in rc must have been written by the call.
  unsigned rc = 9, nc = 9;
  EXPECT_EQ(nullptr, VNSearchStartAdvanced(h, rc, nc));  // the ring listing
  EXPECT_EQ(0u, rc);
  ASSERT_TRUE(events.WaitFor(1, 10000));
  SearchResult r[20] = {};
  ASSERT_EQ(1, VNSearchGetResult(h, r));
  EXPECT_EQ(vntest::Gbk("北京站"), r[0].name);
  EXPECT_EQ(1, r[0].classDigit);  // "P501"
  EXPECT_STREQ("P501", r[0].code);
  EXPECT_STREQ("010-51019999", r[0].phone);

  // A keyword runs the name passes over every category.
  VNSearchSetPOICategory(h, -1);
  VNSearchStartAdvanced(h, rc, nc);
  // Events add up over the test: the ring listing was the first, this restart with the new
  // category is the second, and the keyword step is the third.
  ASSERT_TRUE(events.WaitFor(2, 10000));
  std::u16string key = vntest::Utf16("北京");
  EXPECT_EQ(nullptr, VNSearchStep(h, &key[0], rc, nc));
  ASSERT_TRUE(events.WaitFor(3, 10000));
  // Every name holding the keyword, nearest first.
  const std::vector<std::string> expected = Expected("P", 200000, "北京");
  ASSERT_EQ(3u, expected.size());
  EXPECT_EQ(expected, Delivered());
}

TEST_F(EnginePosition, DestroyingDuringASearchIsSafe) {
  vntest::DoneEventCounter events;
  for (int i = 0; i < 5; ++i) {
    void* s = VNSearchCreate();
    VNSearchSetSetting(s, vntest::SettingsFor(index_->Directory(), 0, 20));
    VNSearchSetPos(s, kWangfujing);
    VNSearchSetType(s, VN_SEARCH_NEAREST);
    VNSearchLonlatNearestInfo(s, '2', 20000, 20);
    VNSearchDestroy(s);  // waits for the worker
  }
  // There is no WaitFor here: all five events must already be counted when the last destroy
  // returns, even though no result was read.
  EXPECT_EQ(5, events.count());
}

TEST_F(EnginePosition, InvalidPositionAndNoMapData) {
  VNSearchSetType(h, VN_SEARCH_NEAREST);
  VNSearchSetPos(h, tagLonLat{180.0, 0.0});
  EXPECT_FALSE(VNSearchLonlatNearestInfo(h, '2', 1000, 5));
  SearchResult r{};
  EXPECT_EQ(0, VNSearchGetSingleResult(h, r, 0));

  // Created after the refused search, so the one event awaited below belongs to the search over
  // the missing directory.
  vntest::DoneEventCounter events;
  vntest::TempDir empty;
  VNSearchSetSetting(h, vntest::SettingsFor(empty.File("none"), 0, 20));
  // The handle still holds the refused position, which would make the next search fail at its
  // start.
  VNSearchSetPos(h, kWangfujing);
  // Missing map data does not refuse the search: it starts, posts its event and delivers no
  // records.
  ASSERT_TRUE(VNSearchLonlatNearestInfo(h, '2', 1000, 5));
  ASSERT_TRUE(events.WaitFor(1, 10000));
  SearchResult rs[20] = {};
  EXPECT_EQ(0, VNSearchGetResult(h, rs));
}

}  // namespace
