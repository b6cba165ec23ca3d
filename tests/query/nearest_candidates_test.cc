// NearestCandidates keeps the N nearest of every object offered, ties by
// feature ID, against a sort of all of them.
#include "query/nearest_candidates.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/geometry.h"

namespace {

using Velnar::NearestCandidates;
using Candidate = NearestCandidates::Candidate;

_QDX_FEATURE_ID Id(int32_t feature) { return _QDX_FEATURE_ID{{feature, 1, 0, 0}}; }

Candidate Make(int32_t distance, const std::string& name, int32_t feature) {
  return Candidate{distance, name, tagLonLat{0, 0}, Id(feature), 0};
}

std::vector<int32_t> Features(const std::vector<Candidate>& list) {
  std::vector<int32_t> out;
  for (const Candidate& c : list) out.push_back(c.id.word[0]);
  return out;
}

// The first `limit` of `all` by distance, then feature number, each object
// once: the answer written out without the class.
std::vector<int32_t> Scan(std::vector<Candidate> all, size_t limit) {
  std::sort(all.begin(), all.end(), [](const Candidate& a, const Candidate& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.id.word[0] < b.id.word[0];
  });
  std::vector<int32_t> out;
  for (const Candidate& c : all) {
    if (out.size() == limit) break;
    if (std::find(out.begin(), out.end(), c.id.word[0]) == out.end()) out.push_back(c.id.word[0]);
  }
  return out;
}

TEST(NearestCandidates, KeepsTheNearestOfEverythingOfferedTiesByFeature) {
  std::mt19937 random(7);
  // Few distances, so that many objects tie; names in an order unrelated
  // to the feature numbers, so that a tie by name would show; features in
  // shuffled order, some offered twice (two boxes sharing a border).
  std::vector<Candidate> all;
  std::vector<int32_t> features(500);
  for (int32_t i = 0; i < 500; ++i) features[static_cast<size_t>(i)] = i;
  std::shuffle(features.begin(), features.end(), random);
  for (int32_t f : features) {
    const int32_t d = static_cast<int32_t>(random() % 40);
    all.push_back(Make(d, std::string(1, static_cast<char>('z' - f % 26)), f));
    if (random() % 5 == 0) all.push_back(all.back());
  }
  for (size_t limit : {0u, 1u, 2u, 7u, 64u, 499u, 500u, 501u, 2000u}) {
    SCOPED_TRACE(limit);
    const std::vector<int32_t> expected = Scan(all, limit);
    NearestCandidates kept(limit);
    for (const Candidate& c : all) {
      if (std::find(expected.begin(), expected.end(), c.id.word[0]) != expected.end()) {
        EXPECT_TRUE(kept.Admits(c.distance, c.id)) << "feature " << c.id.word[0];
      }
      kept.Offer(c);
    }
    EXPECT_EQ(expected, Features(kept.Sorted()));
  }
}

TEST(NearestCandidates, ARepeatedObjectTakesOnePlace) {
  NearestCandidates kept(2);
  kept.Offer(Make(10, "a", 4));
  kept.Offer(Make(10, "a", 4));
  EXPECT_FALSE(kept.FullWithin(1000)) << "one object, offered twice";
  EXPECT_TRUE(kept.Admits(500, Id(9)));
  kept.Offer(Make(500, "b", 9));
  kept.Offer(Make(10, "a", 4));
  EXPECT_EQ((std::vector<int32_t>{4, 9}), Features(kept.Sorted()));
}

TEST(NearestCandidates, FullWithinTellsWhenNothingFartherCanEnter) {
  NearestCandidates kept(2);
  EXPECT_FALSE(kept.FullWithin(1000)) << "empty";
  kept.Offer(Make(300, "b", 5));
  EXPECT_FALSE(kept.FullWithin(1000)) << "one of two";
  kept.Offer(Make(900, "a", 2));
  EXPECT_TRUE(kept.FullWithin(900)) << "at the reach";
  EXPECT_FALSE(kept.FullWithin(899)) << "one past it";
  kept.Offer(Make(100, "c", 3));
  EXPECT_TRUE(kept.FullWithin(300));
  EXPECT_FALSE(kept.Admits(301, Id(0)));
  EXPECT_TRUE(kept.Admits(300, Id(4))) << "an equal distance ties by feature";
  EXPECT_TRUE(kept.Admits(300, Id(5))) << "the farthest kept, offered again";
  EXPECT_FALSE(kept.Admits(300, Id(6)));
  kept.Clear();
  EXPECT_FALSE(kept.FullWithin(1000));
  EXPECT_TRUE(kept.Admits(5000, Id(99)));
}

TEST(NearestCandidates, FeatureIdsCompareWordByWord) {
  EXPECT_TRUE(NearestCandidates::IdBefore(_QDX_FEATURE_ID{{1, 9, 9, 9}}, Id(2)));
  EXPECT_TRUE(NearestCandidates::IdBefore(_QDX_FEATURE_ID{{3, 0, 0, 0}}, Id(3)));
  EXPECT_FALSE(NearestCandidates::IdBefore(Id(3), Id(3)));
}

// Every point outside a box lies farther than the box's reach, and the
// reach is near the box's nearest side: boxes of the searches' sizes
// around positions from the equator to near the poles, points on and just
// beyond every side and corner, measured as the searches measure.
TEST(NearestCandidates, ReachOfBoxHoldsForEveryPointOutside) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (double lat : {0.0, 23.5, 39.91, -45.0, 60.0, 75.0, 84.0, -88.0}) {
    for (double metres : {200.0, 700.0, 20200.0}) {
      SCOPED_TRACE(std::to_string(lat) + " " + std::to_string(metres));
      const tagLonLat at{116.41, lat};
      double uLon = 0, uLat = 0;
      ASSERT_TRUE(GetUnitDegree(at, uLon, uLat));
      const double halfLon = metres * uLon, halfLat = metres * uLat;
      const tagLonLat sw{at.lon - halfLon, at.lat - halfLat};
      const tagLonLat ne{at.lon + halfLon, at.lat + halfLat};
      const int32_t reach = NearestCandidates::ReachOfBox(at, sw, ne);
      // Near the poles a meridian side is a little nearer than the half-size.
      EXPECT_GE(reach, static_cast<int32_t>(metres * 0.998) - 3) << "close to the sides";
      EXPECT_LE(reach, static_cast<int32_t>(metres));
      for (int i = 0; i < 4000; ++i) {
        // Just outside a side, anywhere along it (corners included).
        const double along = 2.0 * unit(random) - 1.0;
        const double out = 1.0 + 1e-9 + 0.02 * unit(random) * unit(random);
        tagLonLat p = at;
        switch (i % 4) {
          case 0:
            p = {at.lon + out * halfLon, at.lat + along * halfLat};
            break;
          case 1:
            p = {at.lon - out * halfLon, at.lat + along * halfLat};
            break;
          case 2:
            p = {at.lon + along * halfLon, at.lat + out * halfLat};
            break;
          default:
            p = {at.lon + along * halfLon, at.lat - out * halfLat};
            break;
        }
        if (!(p.lat < 90.0 && p.lat > -90.0)) continue;
        const int32_t d = static_cast<int32_t>(SegmentLength(at, p));
        ASSERT_GT(d, reach) << p.lon << ", " << p.lat;
      }
    }
  }
}

TEST(NearestCandidates, ReachOfABoxNotAroundThePositionIsNone) {
  EXPECT_EQ(-1, NearestCandidates::ReachOfBox({10, 10}, {10.5, 9}, {11, 11}));
  EXPECT_EQ(-1, NearestCandidates::ReachOfBox({10, 10}, {10, 10}, {10, 10}));
}

}  // namespace
