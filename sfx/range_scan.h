// Exact keypad answers from one keyword's range of a section's suffix
// array: the characters that follow the keyword in an admitted entry, and
// the distinct admitted name ids of the range.
//
// Entries of a keyword's range all begin with the keyword and are ordered
// by what follows it: first the entries whose suffix is the keyword itself
// (nothing follows), then one run of entries per following unit, in
// ascending unit order. The followers are found run by run, each run's end
// by a galloping then binary search, so a range costs a few text
// regenerations per distinct follower, not one per entry.
#ifndef VN_SFX_RANGE_SCAN_H_
#define VN_SFX_RANGE_SCAN_H_

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "sfx/suffix_query.h"

namespace Query {
namespace Internal {
namespace Base {

// Whether a name id is admitted (allowed ranges, then the filter), with the
// filter's answers remembered: a filter that keeps state across a run (the
// crossroad filter lets each crossing through once) is asked once per id,
// so every pass over the ranges sees the same admissions.
class Admission {
 public:
  explicit Admission(const SuffixQuery::FilterContext& filter) : filter_(filter) {}
  bool operator()(uint32_t nameId);

 private:
  SuffixQuery::FilterContext filter_;
  std::unordered_map<uint32_t, bool> asked_;
};

class RangeScan {
 public:
  // What follows the first `keyBytes` bytes of the suffix of entry i: the
  // 16-bit unit there, kEnd when the suffix is exactly that long, or
  // kError when the entry or its text cannot be read or is too short.
  static constexpr int32_t kEnd = -1;
  static constexpr int32_t kError = -2;
  static int32_t FollowerAt(SuffixQuery::SearchContext& context, uint32_t keyBytes, uint32_t i);

  // Appends to `next`, without repeats, every unit that follows the first
  // `keyBytes` bytes in an admitted entry of [begin, end) of
  // context.index; every entry there must begin with the same `keyBytes`
  // bytes (a keyword's range). Units come in ascending order of the range.
  // False when an entry or text cannot be read.
  static bool Followers(SuffixQuery::SearchContext& context, Admission& admit, uint32_t keyBytes,
                        uint32_t begin, uint32_t end, std::vector<char16_t>& next);

  // True when an entry of [begin, end) is admitted; false otherwise or
  // when a block cannot be read (`ok` then false).
  static bool AnyAdmitted(SuffixQuery::IndexData& index, Admission& admit, uint32_t begin,
                          uint32_t end, bool& ok);

  // Adds the admitted name ids of [begin, end) to `ids` until it holds
  // `cap` of them. False when a block cannot be read.
  static bool DistinctIds(SuffixQuery::IndexData& index, Admission& admit, uint32_t begin,
                          uint32_t end, uint32_t cap, std::unordered_set<uint32_t>& ids);
};

}  // namespace Base
}  // namespace Internal
}  // namespace Query

#endif  // VN_SFX_RANGE_SCAN_H_
