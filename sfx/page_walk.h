// Query::Internal::PageWalk: the best names of keyword ranges in page
// order (sfx/page_order.h) from the page minima of their sections, without
// reading the ranges whole. A priority queue holds runs of entries by the
// smallest key under them (a key of the minima tree) and single entries by
// their own; taking the smallest opens a run into what it covers, so an
// entry leaves the queue only when nothing left can come before it.
//
// Classes follow from a key: an entry at a later position is kInside;
// one at position 0 is kWhole in the part of a range whose suffixes are
// the keyword itself, kStart in the rest. The entries of an opened run are
// queued under the least rank their run allows and ranked only when they
// leave the queue, so an entry that cannot reach the page (most of those
// at a later position, when the start matches fill it) is never ranked.
// With minima that know the columns of the names (version 2), a run whose
// least key is of a column the search admits no name of is queued under
// its other-column key instead, or not at all when it has none: a search
// of one category passes over the runs of the others without opening them.
// Used from one thread.
#ifndef VN_SFX_PAGE_WALK_H_
#define VN_SFX_PAGE_WALK_H_

#include <cstdint>
#include <vector>

#include "mapdata/feature_range_list.h"
#include "sfx/page_minima.h"
#include "sfx/page_order.h"
#include "sfx/section_search.h"

namespace Query {
namespace Internal {

// The columns of the minima's names (their first ids) that allowed id
// ranges reach: a column no range meets holds no name a search admits.
class AdmittedColumns {
 public:
  // False when memory runs out (then nothing is excluded).
  bool Assign(const std::vector<uint32_t>& firsts, const FeatureRangeList& allowed);
  // Whether some column holds no allowed id.
  bool ExcludesAny() const { return excludesAny_; }
  // Whether the column of `nameId` holds no allowed id.
  bool Excludes(uint32_t nameId) const;

 private:
  std::vector<uint32_t> firsts_;
  std::vector<uint8_t> admitted_;
  bool excludesAny_ = false;
};

class PageWalk {
 public:
  // `ranks` are those the minima were written with (null: none); `filter`
  // admits the names of the page and `columns` (null: none) tells the
  // columns it admits none of (both borrowed, as what they point at).
  PageWalk(MinimaKeys& minima, NameRanks* ranks, const Base::SectionSearch::FilterContext& filter,
           const AdmittedColumns* columns = nullptr)
      : minima_(minima),
        ranks_(ranks),
        filter_(filter),
        columns_(columns != nullptr && columns->ExcludesAny() ? columns : nullptr) {}

  // Adds the entries [begin, end) of a section (its suffix array `index`
  // and minima `tree`); those of [begin, whole) whose suffix is the
  // keyword. False when a read fails or memory runs out.
  bool AddRange(Base::SectionSearch::IndexData* index, const PageMinima::Tree& tree, uint32_t begin,
                uint32_t whole, uint32_t end);

  enum class Outcome { kDone, kFailed, kTooManyPassed };
  // Offers the first `limit` admitted names, each once, in page order to
  // `names`, or all of them when fewer. An entry the filter does not admit
  // is passed over when its run is opened, before its rank is read:
  // kTooManyPassed when more than `passLimit` were (what was offered then
  // stays); kFailed when a read fails or memory runs out.
  Outcome Take(uint32_t limit, uint32_t passLimit, ClassedNames& names);

 private:
  struct Part {
    Base::SectionSearch::IndexData* index;
    PageMinima::Tree tree;
    MatchClass atStart;  // the class of an entry at position 0
  };
  struct Item {
    uint64_t order;  // class, rank, id: the page order of what it covers
    uint32_t index;  // an entry, or a key of `level`
    uint16_t part;
    uint8_t level;   // 0: an entry, or a group of a run's entries
    uint8_t ranked;  // what `order` holds of an entry (below)
  };
  // kRanked: an entry, with its rank; kBucket: the next name of bucket
  // `index` under its run's least rank (its own is read when it leaves the
  // queue, and the bucket's next name takes its place); kStartGroup /
  // kLaterGroup: the entries of the run beginning at `index` at position 0
  // / a later position, under rank 0.
  static constexpr uint8_t kRanked = 0, kBucket = 1, kStartGroup = 2, kLaterGroup = 3;
  // The admitted names of an opened run beside its least key (same side of
  // position 0), ascending in `bucketIds_`: they leave the queue in that
  // order under the run's rank, one queued at a time.
  struct Bucket {
    uint64_t order;  // class and rank; a name's id completes it
    uint32_t next, end;
    uint16_t part;
  };
  static bool After(const Item& a, const Item& b) { return a.order > b.order; }

  uint64_t OrderOf(const Part& part, uint64_t key) const;
  // Queues the admitted entries [first, first + count) of a part (`only`
  // 0 or 1: those at position 0 or at a later one; -1: all). `run`: the
  // smallest key of the run they fill, whose class's entries wait under its
  // rank and the others in one group; null: their ranks are read now.
  bool PushEntries(uint16_t part, uint32_t first, uint32_t count, const uint64_t* run, int only);
  bool PushKeys(uint16_t part, uint8_t level, uint32_t first, uint32_t count);
  bool Push(const Item& item);
  bool AddPart(uint16_t part, uint32_t begin, uint32_t end);

  MinimaKeys& minima_;
  NameRanks* ranks_;
  const Base::SectionSearch::FilterContext filter_;
  const AdmittedColumns* columns_;
  const ClassedNames* taken_ = nullptr;  // during Take: names already on the page
  uint32_t passed_ = 0;
  std::vector<Part> parts_;
  std::vector<Item> heap_;
  std::vector<Bucket> buckets_;
  std::vector<uint32_t> bucketIds_;
};

}  // namespace Internal
}  // namespace Query

#endif  // VN_SFX_PAGE_WALK_H_
