/*
 * Computes haversine distances and the degrees one metre spans at a position, both on the same
 * spherical earth and without shared state.
 */
#include "platform/geometry.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadiansPerDegree = kPi / 180.0;

}  // namespace

double SegmentLength(const tagLonLat& a, const tagLonLat& b) {
  if (!std::isfinite(a.lon) || !std::isfinite(a.lat) || !std::isfinite(b.lon) ||
      !std::isfinite(b.lat)) {
    return kSegmentLengthInvalid;
  }
  const double lat1 = a.lat * kRadiansPerDegree, lat2 = b.lat * kRadiansPerDegree;
  const double dLat = lat2 - lat1;
  const double dLon = (b.lon - a.lon) * kRadiansPerDegree;
  const double s = std::sin(dLat / 2), t = std::sin(dLon / 2);
  double h = s * s + std::cos(lat1) * std::cos(lat2) * t * t;
  // Rounding can lift h just above 1 for nearly opposite points, and asin would then give NaN.
  if (h > 1.0) h = 1.0;
  if (h < 0.0) h = 0.0;
  return 2.0 * kEarthRadiusMetres * std::asin(std::sqrt(h));
}

bool GetUnitDegree(const tagLonLat& p, double& lonUnit, double& latUnit) {
  if (!std::isfinite(p.lon) || !std::isfinite(p.lat) || !(p.lon > -180.0) || !(p.lon < 180.0) ||
      !(p.lat > -90.0) || !(p.lat < 90.0)) {
    lonUnit = 0;
    latUnit = 0;
    return false;
  }
  const double metresPerDegree = kEarthRadiusMetres * kRadiansPerDegree;
  latUnit = 1.0 / metresPerDegree;
  // Parallels shrink with the cosine of the latitude: at 60 degrees a metre spans twice the
  // longitude it does at the equator.
  lonUnit = 1.0 / (metresPerDegree * std::cos(p.lat * kRadiansPerDegree));
  return true;
}
