/*
 * Checks the conversion between degrees and metres on a sphere in both directions. SegmentLength
 * turns two longitude/latitude points into metres, and GetUnitDegree gives the degrees that one
 * metre spans at a point. Both are held against kMetresPerDegree, and one round trip feeds the
 * degrees from the second back into the first. Bad input shows up as a sentinel length from one
 * and as false with zeroed outputs from the other.
 */
#include "platform/geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const double kMetresPerDegree = kEarthRadiusMetres * M_PI / 180.0;

TEST(Geometry, SegmentLengthIsTheGreatCircleDistance) {
  struct Case {
    tagLonLat a, b;
    double metres;
  };
  const Case cases[] = {
      {{0, 0}, {1, 0}, kMetresPerDegree},
      {{0, 0}, {0, 1}, kMetresPerDegree},
      {{116.4, 39.9}, {116.4, 39.9}, 0},
      {{0, 60}, {1, 60}, 55597.0},                  // a degree of longitude at 60 degrees north
      {{-179.5, 0}, {179.5, 0}, kMetresPerDegree},  // across the 180th meridian
      {{0, 0}, {180, 0}, M_PI * kEarthRadiusMetres},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(SegmentLength(c.a, c.b), c.metres, 1.0);
    EXPECT_NEAR(SegmentLength(c.b, c.a), c.metres, 1.0);
  }
}

TEST(Geometry, NonFiniteCoordinatesGiveTheInvalidLength) {
  const tagLonLat good{116, 39};
  for (tagLonLat bad : {tagLonLat{NAN, 0}, tagLonLat{0, INFINITY}, tagLonLat{-INFINITY, 1}}) {
    EXPECT_EQ(SegmentLength(good, bad), kSegmentLengthInvalid);
    EXPECT_EQ(SegmentLength(bad, good), kSegmentLengthInvalid);
  }
  EXPECT_EQ(static_cast<int>(kSegmentLengthInvalid), 1000000000);
}

TEST(Geometry, UnitDegreeIsTheDegreesOfOneMetre) {
  double lon = 0, lat = 0;
  ASSERT_TRUE(GetUnitDegree({116, 0}, lon, lat));
  EXPECT_NEAR(lat * kMetresPerDegree, 1.0, 1e-12);
  EXPECT_NEAR(lon * kMetresPerDegree, 1.0, 1e-12);
  ASSERT_TRUE(GetUnitDegree({-10, 60}, lon, lat));
  // Parallels shrink with the cosine of the latitude: cos 60 is 0.5, so a metre spans twice as
  // many degrees eastward as northward.
  EXPECT_NEAR(lon / lat, 2.0, 1e-9);
  // 1000 metres east along the parallel, measured back.
  ASSERT_TRUE(GetUnitDegree({10, 45}, lon, lat));
  EXPECT_NEAR(SegmentLength({10, 45}, {10 + 1000 * lon, 45}), 1000.0, 0.01);

  for (tagLonLat bad : {tagLonLat{180, 0}, tagLonLat{0, 90}, tagLonLat{0, -90}, tagLonLat{-180, 0},
                        tagLonLat{NAN, 0}}) {
    // Preset to non-zero, so the zeros below must come from the failing call.
    lon = lat = 5;
    EXPECT_FALSE(GetUnitDegree(bad, lon, lat));
    EXPECT_EQ(lon, 0);
    EXPECT_EQ(lat, 0);
  }
}

}  // namespace
