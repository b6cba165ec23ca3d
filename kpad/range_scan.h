// Exact keypad answers from one keyword's range of a section's suffix
// array: the characters that follow the keyword in an admitted entry, and
// the distinct admitted name ids of the range.
//
// Entries of a keyword's range all begin with the keyword and are ordered
// by what follows it: first the entries whose suffix is the keyword itself
// (nothing follows), then one run of entries per following unit, in
// ascending unit order. Because the follower only grows along the range,
// a part of it whose two ends have the same follower is one run; the runs
// are found by halving the parts whose ends differ, so a range costs a few
// text regenerations per distinct follower, not one per entry.
#ifndef VN_KPAD_RANGE_SCAN_H_
#define VN_KPAD_RANGE_SCAN_H_

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "sfx/section_search.h"

namespace Query {
namespace Internal {
namespace Base {

// Whether a name id is admitted (allowed ranges, then the filter), with the
// filter's answers remembered: a filter that keeps state across a run (the
// crossroad filter lets each crossing through once) is asked once per id,
// so every pass over the ranges sees the same admissions.
class Admission {
 public:
  explicit Admission(const SectionSearch::FilterContext& filter) : filter_(filter) {}
  bool operator()(uint32_t nameId) {
    if (!filter_.ranges->Contains(nameId)) return false;
    return filter_.filter == nullptr || AskFilter(nameId);
  }

 private:
  bool AskFilter(uint32_t nameId);

  SectionSearch::FilterContext filter_;
  std::unordered_map<uint32_t, bool> asked_;
};

// One bit per name id: the ids a count has met, so that the distinct ids
// of a keyword's ranges are counted without sorting them. Every bit is
// clear between counts: a count clears the bits of the ids it set. So no
// count, and no search, clears the whole array: a new IdMarks takes a
// clear array left by one destroyed before (a search instance makes new
// marks at each start, and zeroing the array of a 12 M-name map was a
// third of a telephone search's work), and only words never held before
// are zeroed. The owner must leave every bit clear when it destroys the
// marks. The shelf keeps at most kShelved arrays (2 MB each at most).
class IdMarks {
 public:
  // At most this many ids are marked (2 MB): a larger name count, true or
  // read from a damaged file, is counted by sorting.
  static constexpr uint32_t kMaxIds = 1u << 24;
  // Clear arrays kept for later marks once theirs are destroyed: as many
  // as search instances run at once, typically.
  static constexpr size_t kShelved = 4;

  IdMarks() = default;
  ~IdMarks();  // shelves the (clear) array
  IdMarks(const IdMarks&) = delete;
  IdMarks& operator=(const IdMarks&) = delete;

  // Marks for the ids below `count` (one bit each: 106 KB for 848,609
  // names). False for more than kMaxIds or when memory runs out.
  bool Cover(uint32_t count);
  uint32_t Covered() const { return static_cast<uint32_t>(words_.size() * 64); }
  // The bit of `id` (below Covered()).
  bool Has(uint32_t id) const { return (words_[id >> 6] >> (id & 63) & 1) != 0; }
  void Set(uint32_t id) { words_[id >> 6] |= uint64_t{1} << (id & 63); }
  // Clears the bits of `ids` (each below Covered()).
  void Clear(const std::vector<uint32_t>& ids) {
    for (uint32_t id : ids) words_[id >> 6] &= ~(uint64_t{1} << (id & 63));
  }

 private:
  std::vector<uint64_t> words_;
};

// The entries [begin, end) of one section: read into memory in one pass
// when there are at most kLoadedEntries of them (64 KB, not cleared before
// the read fills them), else read from the file when asked for.
class RangeEntries {
 public:
  static constexpr uint32_t kLoadedEntries = 1u << 13;

  RangeEntries(SectionSearch::IndexData& index, uint32_t begin, uint32_t end)
      : index_(index), begin_(begin), end_(end) {}
  // Reads the entries when few enough. False when a block cannot be read
  // or memory runs out.
  bool Load();

  uint32_t begin() const { return begin_; }
  uint32_t end() const { return end_; }
  SectionSearch::IndexData& index() { return index_; }
  // Entry i (begin <= i < end). False when it cannot be read.
  bool Get(uint32_t i, SuffixEntry& out);
  // Calls visit(entry) for the entries [from, to) in order until it answers
  // false. False when a block cannot be read.
  template <typename Visit>
  bool Each(uint32_t from, uint32_t to, Visit visit);

 private:
  SectionSearch::IndexData& index_;
  uint32_t begin_;
  uint32_t end_;
  std::unique_ptr<SuffixEntry[]> loaded_;  // null: not loaded
};

// A stretch [first, last] of a range's entries with one follower, both
// ends looked at. The stretches of a range, in order, hold every follower
// there is; between two of them lies the boundary of their followers.
struct Run {
  uint32_t first;
  uint32_t last;
  int32_t unit;
};

class RangeScan {
 public:
  // What follows the first `keyBytes` bytes of the suffix of `entry`: the
  // 16-bit unit there, kEnd when the suffix is exactly that long, or
  // kError when its text cannot be read or is too short.
  static constexpr int32_t kEnd = -1;
  static constexpr int32_t kError = -2;
  static int32_t FollowerOf(SectionSearch::NameData& names, uint32_t keyBytes,
                            const SuffixEntry& entry);

  // Appends to `next`, without repeats, every unit that follows the first
  // `keyBytes` bytes in an admitted entry of `range`; every entry there
  // must begin with the same `keyBytes` bytes (a keyword's range). Units
  // come in ascending order of the range. False when an entry or text
  // cannot be read.
  // With `runs`, also the stretches looked at, for RangeOfFollower.
  static bool Followers(SectionSearch::NameData& names, RangeEntries& range, Admission& admit,
                        uint32_t keyBytes, std::vector<char16_t>& next,
                        std::vector<Run>* runs = nullptr);

  // The entries [first, last) of the range [begin, end) (whose stretches
  // are `runs`, found with `keyBytes`) that `unit` follows: the range of the
  // keyword one unit longer. Its bounds lie between the stretch of `unit`
  // and its neighbours, and are found by halving those gaps only. An empty
  // range when no entry is followed by `unit`; false when a text cannot be
  // read.
  static bool RangeOfFollower(SectionSearch::NameData& names, SectionSearch::IndexData& index,
                              uint32_t keyBytes, const std::vector<Run>& runs, uint32_t begin,
                              uint32_t end, int32_t unit, uint32_t& first, uint32_t& last);

  // Adds the admitted name ids of `range` to `ids` (kept sorted and without
  // repeats) until it holds `cap` of them. False when a block cannot be
  // read.
  static bool DistinctIds(RangeEntries& range, Admission& admit, uint32_t cap,
                          std::vector<uint32_t>& ids);

  // The same count as DistinctIds, the ids marked in `marks` instead of
  // sorted: adds each admitted id of `range` not marked yet to `ids` (in
  // the order met) and marks it, until `ids` holds `cap`. Stops with
  // `beyond` set at an admitted id that `marks` does not cover (a damaged
  // index), for the caller to count by DistinctIds. False when a block
  // cannot be read.
  static bool MarkDistinctIds(RangeEntries& range, Admission& admit, uint32_t cap, IdMarks& marks,
                              std::vector<uint32_t>& ids, bool& beyond);
};

template <typename Visit>
bool RangeEntries::Each(uint32_t from, uint32_t to, Visit visit) {
  if (loaded_ != nullptr) {
    for (uint32_t i = from; i < to; ++i)
      if (!visit(loaded_[i - begin_])) return true;
    return true;
  }
  SuffixEntry block[SectionSearch::kBlockEntries];
  // A short first block: a visit that stops early (an admitted entry
  // found) reads little.
  uint32_t want = 16;
  for (uint32_t at = from; at < to;) {
    const uint32_t k = std::min(to - at, want);
    if (!index_.Read(at, k, block)) return false;
    for (uint32_t j = 0; j < k; ++j)
      if (!visit(block[j])) return true;
    at += k;
    want = SectionSearch::kBlockEntries;
  }
  return true;
}

}  // namespace Base
}  // namespace Internal
}  // namespace Query

#endif  // VN_KPAD_RANGE_SCAN_H_
