// Geometry library stand-in: distances on the earth, in metres.
//
// Contract:
// - SegmentLength(a, b): the great-circle distance between a and b in
//   metres, on a sphere of radius kEarthRadiusMetres (haversine), from 0 to
//   about 20015087. When a coordinate is not finite it answers
//   kSegmentLengthInvalid (farther than any two points on the earth, and
//   still an exact 32-bit integer), so a caller truncating the answer to
//   an integer stays defined.
// - GetUnitDegree(p, lonUnit, latUnit): the degrees of longitude and of
//   latitude that one metre spans at p (along the parallel and the
//   meridian). True for a valid position (finite, -180 < lon < 180,
//   -90 < lat < 90); false, with both set to 0, otherwise.
// Plain functions of their arguments: any thread.
#ifndef VN_PLATFORM_GEOMETRY_H_
#define VN_PLATFORM_GEOMETRY_H_

#include "platform/lon_lat.h"
#include "platform/platform_api.h"

constexpr double kEarthRadiusMetres = 6371008.8;
constexpr double kSegmentLengthInvalid = 1.0e9;

VN_PLATFORM_API double SegmentLength(const tagLonLat& a, const tagLonLat& b);
VN_PLATFORM_API bool GetUnitDegree(const tagLonLat& p, double& lonUnit, double& latUnit);

#endif  // VN_PLATFORM_GEOMETRY_H_
