// Velnar::NearestCandidates: the `limit` objects nearest to a position
// among all those a position search lists, in delivery order: by distance
// (whole metres), ties by feature ID, its words compared in order as
// signed integers. Word 0 is the feature number in the map data file,
// which is also the object's name id in the feature index; the IDs of one
// map data file differ only there, so equal distances go by feature
// number, smallest first.
//
// A listing offers every object it reaches; Admits answers, before the
// costly checks of an object (its category, its attributes), whether it
// could still be among the kept ones. An object offered twice (listed by
// two boxes that share a border) is kept once. The kept set never holds
// more than twice the limit, so memory stays bounded whatever a box holds.
// Used by one thread (the worker of a position search).
#ifndef VN_QUERY_NEAREST_CANDIDATES_H_
#define VN_QUERY_NEAREST_CANDIDATES_H_

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/lon_lat.h"
#include "platform/qdx_types.h"

namespace Velnar {

class NearestCandidates {
 public:
  struct Candidate {
    int32_t distance;
    std::string name;  // in the map data's code page
    tagLonLat position;
    _QDX_FEATURE_ID id;
    size_t ownTelBytes;  // how much of the owner and telephone is delivered
  };

  explicit NearestCandidates(size_t limit) : limit_(limit) {}

  void Clear() {
    kept_.clear();
    haveWorst_ = false;
  }

  // False when an object at `distance` with feature ID `id` cannot be
  // among the `limit` nearest of what was offered so far. One equal to the
  // farthest kept is admitted: it may be that very object offered again.
  bool Admits(int32_t distance, const _QDX_FEATURE_ID& id) const {
    if (limit_ == 0) return false;
    if (!haveWorst_) return true;
    if (distance != worst_.distance) return distance < worst_.distance;
    return !IdBefore(worst_.id, id);
  }

  void Offer(Candidate c) {
    if (!Admits(c.distance, c.id)) return;
    kept_.push_back(std::move(c));
    // Until `limit` distinct objects are held every offer is kept; the
    // farthest of them is known only once duplicates are gone.
    if (kept_.size() >= 2 * limit_ || (!haveWorst_ && kept_.size() >= limit_)) Trim();
  }

  // True when `limit` objects are held and none is farther than `reach`
  // metres: when every object not yet offered lies farther than `reach`,
  // none of them can displace a kept one, whatever its feature ID.
  bool FullWithin(int32_t reach) {
    if (limit_ == 0) return false;
    Trim();
    return haveWorst_ && worst_.distance <= reach;
  }

  // The reach to give FullWithin once every object in the box from
  // `southWest` to `northEast` around `position` has been offered: the
  // greatest distance in whole metres (truncated, as the searches measure)
  // within which every object lies in the box, or -1. Beyond a parallel
  // side an object is at least its latitude difference away; beyond a
  // meridian side at least the distance to that meridian's great circle
  // (or to the nearer pole, when the side is a quarter of the earth away or
  // more). Two metres are given up for the truncation and rounding.
  static int32_t ReachOfBox(const tagLonLat& position, const tagLonLat& southWest,
                            const tagLonLat& northEast) {
    const double radian = std::acos(-1.0) / 180.0;
    const double lat = position.lat * radian;
    const double toPole = (90.0 - std::fabs(position.lat)) * radian;
    auto acrossMeridian = [&](double degrees) {
      const double d = degrees * radian;
      if (d >= 90.0 * radian) return toPole;
      return std::asin(std::min(1.0, std::cos(lat) * std::sin(d)));
    };
    // Never beyond the nearer pole, where the meridians meet.
    double least = std::min(acrossMeridian(northEast.lon - position.lon),
                            acrossMeridian(position.lon - southWest.lon));
    if (northEast.lat < 90.0) least = std::min(least, (northEast.lat - position.lat) * radian);
    if (southWest.lat > -90.0) least = std::min(least, (position.lat - southWest.lat) * radian);
    const double metres = least * kEarthRadiusMetres;
    if (!(metres >= 2.0)) return -1;
    if (metres >= 2147483647.0) return 2147483645;
    return static_cast<int32_t>(std::floor(metres)) - 2;
  }

  // The nearest `limit`, in delivery order.
  const std::vector<Candidate>& Sorted() {
    Trim();
    return kept_;
  }

  static bool Before(const Candidate& a, const Candidate& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return IdBefore(a.id, b.id);
  }

  static bool IdBefore(const _QDX_FEATURE_ID& a, const _QDX_FEATURE_ID& b) {
    return std::lexicographical_compare(a.word, a.word + 4, b.word, b.word + 4);
  }

 private:
  static bool SameObject(const Candidate& a, const Candidate& b) {
    return !IdBefore(a.id, b.id) && !IdBefore(b.id, a.id);
  }

  // Sorts, drops repeated objects (one feature, one distance: neighbours
  // once sorted), keeps the `limit` nearest and notes the farthest of them.
  void Trim() {
    std::sort(kept_.begin(), kept_.end(), Before);
    kept_.erase(std::unique(kept_.begin(), kept_.end(), SameObject), kept_.end());
    if (kept_.size() > limit_) kept_.resize(limit_);
    haveWorst_ = limit_ > 0 && kept_.size() == limit_;
    if (haveWorst_) worst_ = kept_.back();
  }

  size_t limit_;
  std::vector<Candidate> kept_;
  Candidate worst_{};  // the farthest of the nearest `limit`, when haveWorst_
  bool haveWorst_ = false;
};

}  // namespace Velnar

#endif  // VN_QUERY_NEAREST_CANDIDATES_H_
