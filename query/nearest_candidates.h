// Velnar::NearestCandidates: the `limit` objects nearest to a position
// among all those a position search lists, in delivery order (distance,
// then name in unsigned byte order, then feature number).
//
// A listing offers every object it reaches; Admits answers, before the
// costly checks of an object (its category, its attributes), whether it
// could still be among the kept ones. The kept set never holds more than
// twice the limit, so memory stays bounded whatever a box holds.
// Used by one thread (the worker of a position search).
#ifndef VN_QUERY_NEAREST_CANDIDATES_H_
#define VN_QUERY_NEAREST_CANDIDATES_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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

  // False when an object at `distance` named `name` cannot be among the
  // `limit` nearest of what was offered so far (ties go by name, then by
  // feature number, so an equal distance and name is still admitted).
  bool Admits(int32_t distance, const char* name) const {
    if (limit_ == 0) return false;
    if (!haveWorst_) return true;
    if (distance != worst_.distance) return distance < worst_.distance;
    return std::strcmp(name, worst_.name.c_str()) <= 0;
  }

  void Offer(Candidate c) {
    if (!Admits(c.distance, c.name.c_str())) return;
    kept_.push_back(std::move(c));
    if (kept_.size() >= 2 * limit_) {
      Trim();
    } else if (kept_.size() == limit_) {
      FindWorst();
    }
  }

  // True when `limit` objects are held and none is farther than `reach`
  // metres: an object beyond `reach` cannot displace any of them.
  bool FullWithin(int32_t reach) {
    if (kept_.size() < limit_ || limit_ == 0) return false;
    Trim();
    return haveWorst_ && worst_.distance <= reach;
  }

  // The nearest `limit`, in delivery order.
  const std::vector<Candidate>& Sorted() {
    Trim();
    std::sort(kept_.begin(), kept_.end(), Before);
    return kept_;
  }

  static bool Before(const Candidate& a, const Candidate& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    const int byName = std::strcmp(a.name.c_str(), b.name.c_str());
    if (byName != 0) return byName < 0;
    return std::lexicographical_compare(a.id.word, a.id.word + 4, b.id.word, b.id.word + 4);
  }

 private:
  // Keeps the `limit` nearest and notes the farthest of them.
  void Trim() {
    if (kept_.size() > limit_) {
      std::nth_element(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(limit_) - 1,
                       kept_.end(), Before);
      kept_.resize(limit_);
    }
    FindWorst();
  }

  // Between two trims more than `limit` may be held; the farthest of the
  // nearest `limit` is then at most the one noted, so Admits stays true
  // for every object that could still be kept.
  void FindWorst() {
    haveWorst_ = !kept_.empty() && kept_.size() >= limit_;
    if (haveWorst_) worst_ = *std::max_element(kept_.begin(), kept_.end(), Before);
  }

  size_t limit_;
  std::vector<Candidate> kept_;
  Candidate worst_{};  // the farthest of the nearest `limit`, when haveWorst_
  bool haveWorst_ = false;
};

}  // namespace Velnar

#endif  // VN_QUERY_NEAREST_CANDIDATES_H_
