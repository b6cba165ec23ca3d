/*
 * Finds the best names of keyword ranges without ranking all their entries. AddRange splits a
 * range by class and queues the tree keys and loose entries that cover it; Take then pops the
 * least item, opens a key into the run below it, or offers the name of a single entry. An item's
 * order is a lower bound for what it covers, which is why a name popped under its exact rank is
 * next on the page. Add every range before Take, since names already offered are not reordered by
 * the walk.
 */
#include "sfx/page_walk.h"

#include <algorithm>
#include <new>

#include "sfx/page_minima_format.h"

namespace Query {
namespace Internal {
namespace {

namespace fmt = PageMinimaFormat;
constexpr uint32_t kFanout = fmt::kFanout;
// The class sits above the 32 rank bits, so plain integer comparison orders by class, then rank,
// then id.
constexpr uint32_t kClassShift = 57;

}  // namespace

bool AdmittedColumns::Assign(const std::vector<uint32_t>& firsts, const FeatureRangeList& allowed) {
  firsts_.clear();
  admitted_.clear();
  excludesAny_ = false;
  if (firsts.empty()) return true;
  try {
    firsts_ = firsts;
    admitted_.assign(firsts.size(), 0);
  } catch (const std::bad_alloc&) {
    firsts_.clear();
    admitted_.clear();
    return false;
  }
  const uint32_t n = static_cast<uint32_t>(firsts_.size());
  for (uint32_t r = 0; r < allowed.count(); ++r) {
    if (allowed[r].end <= 0 || allowed[r].end <= allowed[r].start) continue;
    // A column runs from its first id up to the next column's. With firsts 0, 100, 200 and the
    // range [150, 200), `last` is 199: column 1 is marked and the loop stops at 200, so columns 0
    // and 2 stay excluded.
    const uint32_t start = static_cast<uint32_t>(std::max(allowed[r].start, 0));
    const uint32_t last = static_cast<uint32_t>(allowed[r].end) - 1;
    for (uint32_t c = fmt::ColumnOf(firsts_.data(), n, start); c < n && firsts_[c] <= last; ++c)
      admitted_[c] = 1;
  }
  excludesAny_ = std::find(admitted_.begin(), admitted_.end(), 0) != admitted_.end();
  return true;
}

// Speaks for whole columns only: a name in an admitted column may still fail the filter. With no
// columns known, nothing is excluded.
bool AdmittedColumns::Excludes(uint32_t nameId) const {
  return !firsts_.empty() &&
         admitted_[fmt::ColumnOf(firsts_.data(), static_cast<uint32_t>(firsts_.size()), nameId)] ==
             0;
}

uint64_t PageWalk::OrderOf(const Part& part, uint64_t key) const {
  const MatchClass cls = fmt::KeyAtLaterPosition(key) ? MatchClass::kInside : part.atStart;
  return static_cast<uint64_t>(cls) << kClassShift |
         static_cast<uint64_t>(fmt::KeyRank(key)) << fmt::kRankShift | fmt::KeyNameId(key);
}

bool PageWalk::Push(const Item& item) {
  try {
    heap_.push_back(item);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // After compares the other way round, so the heap's front is the least order.
  std::push_heap(heap_.begin(), heap_.end(), After);
  return true;
}

bool PageWalk::PushEntries(uint16_t part, uint32_t first, uint32_t count, const uint64_t* run,
                           int only) {
  Base::SuffixEntry entries[kFanout];
  const Part& p = parts_[part];
  const uint32_t runFirst = first;
  const size_t bucketBegin = bucketIds_.size();
  bool others = false;  // entries on the other side of position 0 than the run's least
  while (count > 0) {
    const uint32_t n = std::min(count, kFanout);
    if (!p.index->Read(first, n, entries)) return false;
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t bytePos = entries[i].bytePos;
      const int later = bytePos != 0 ? 1 : 0;
      if (only >= 0 && later != only) continue;
      // Tested before the filter, so an entry left to a group is counted in `passed_` only when
      // that group is opened.
      if (run != nullptr && (fmt::KeyAtLaterPosition(*run) ? 1 : 0) != later) {
        others = true;  // queued together below
        continue;
      }
      const uint32_t id = entries[i].nameId;
      if (taken_ != nullptr && taken_->Holds(id)) continue;  // on the page, as well placed
      if (!Base::SectionSearch::Admitted(filter_, id)) {
        ++passed_;
        continue;
      }
      if (id > fmt::kIdMask) return false;  // no name id of an index is that large
      if (run != nullptr) {
        // The run's least key bounds the ranks of the entries beside it.
        try {
          bucketIds_.push_back(id);
        } catch (const std::bad_alloc&) {
          return false;
        }
        continue;
      }
      const uint32_t rank = ranks_ != nullptr ? ranks_->RankOf(id) : 0;
      if (!Push({OrderOf(p, fmt::EntryKey(id, bytePos, rank)), first + i, part, 0, kRanked}))
        return false;
    }
    first += n;
    count -= n;
  }
  if (run != nullptr && bucketIds_.size() > bucketBegin) {
    std::sort(bucketIds_.begin() + static_cast<std::ptrdiff_t>(bucketBegin), bucketIds_.end());
    // The order keeps class and rank with the id bits zero, so OR-ing in an id completes it. The
    // ids being sorted, the one queued is the least left in the bucket.
    const Bucket b{OrderOf(p, *run & ~fmt::kIdMask), static_cast<uint32_t>(bucketBegin),
                   static_cast<uint32_t>(bucketIds_.size()), part};
    try {
      buckets_.push_back(b);
    } catch (const std::bad_alloc&) {
      return false;
    }
    if (!Push({b.order | bucketIds_[b.next], static_cast<uint32_t>(buckets_.size() - 1), part, 0,
               kBucket}))
      return false;
  }
  if (!others) return true;
  // The others' ranks are bounded by 0 only: one item holds them all until
  // nothing else comes before it (most often never: at a later position,
  // behind every start match).
  const bool laterOthers = !fmt::KeyAtLaterPosition(*run);
  // The item points at the start of the run because Take reads the run again to open the group.
  // Rank 0 and id 0 give the least order of that class.
  return Push({OrderOf(p, fmt::EntryKey(0, laterOthers ? 2 : 0, 0)), runFirst, part, 0,
               laterOthers ? kLaterGroup : kStartGroup});
}

bool PageWalk::PushKeys(uint16_t part, uint8_t level, uint32_t first, uint32_t count) {
  uint64_t keys[kFanout], others[kFanout];
  const Part& p = parts_[part];
  // The constructor drops `columns_` when no column is excluded, so the second read is made only
  // where it can rule something out.
  const bool byColumn = columns_ != nullptr && p.tree.HasOthers();
  while (count > 0) {
    const uint32_t n = std::min(count, kFanout);
    if (!minima_.ReadKeys(p.tree, level, first, n, keys)) return false;
    if (byColumn && !minima_.ReadOthers(p.tree, level, first, n, others)) return false;
    for (uint32_t i = 0; i < n; ++i) {
      uint64_t key = keys[i];
      // Every admitted entry below is of another column than the least
      // key's: none comes before the other-column key.
      if (byColumn && columns_->Excludes(fmt::KeyNameId(key))) {
        if (others[i] == fmt::kNoOtherKey) continue;  // no name below is admitted
        key = others[i];
      }
      if (!Push({OrderOf(p, key), first + i, part, level, kRanked})) return false;
    }
    first += n;
    count -= n;
  }
  return true;
}

// The range as the fewest runs of the tree: the entries and keys at its
// ends that do not fill a run of the level above, level by level.
bool PageWalk::AddPart(uint16_t part, uint32_t begin, uint32_t end) {
  const PageMinima::Tree& tree = parts_[part].tree;
  uint32_t l = begin, r = end;
  for (uint8_t level = 0; l < r; ++level) {
    auto push = [&](uint32_t first, uint32_t count) {
      return count == 0 || (level == 0 ? PushEntries(part, first, count, nullptr, -1)
                                       : PushKeys(part, level, first, count));
    };
    if (level == tree.levels) return push(l, r - l);
    // With a fanout of 4, [3, 18) queues entry 3, then entries 16 and 17, then on level 1 the keys
    // 1 to 3, which cover 4 to 15. The min and max serve ranges inside one run: [1, 3) is queued
    // whole at the left and nothing remains.
    const uint32_t left = std::min(r, (l + kFanout - 1) / kFanout * kFanout);
    if (!push(l, left - l)) return false;
    l = left;
    const uint32_t right = std::max(l, r / kFanout * kFanout);
    if (!push(right, r - right)) return false;
    r = right;
    l /= kFanout;
    r /= kFanout;
  }
  return true;
}

bool PageWalk::AddRange(Base::SectionSearch::IndexData* index, const PageMinima::Tree& tree,
                        uint32_t begin, uint32_t whole, uint32_t end) {
  if (begin > whole || whole > end || end > tree.keys[0]) return false;
  try {
    // Split so that one class per part holds for its entries at position 0. With `whole` equal to
    // `begin` the first span is skipped and the second also starts at `begin`, hence the extra
    // test for kWhole.
    for (const auto& span : {std::make_pair(begin, whole), std::make_pair(whole, end)}) {
      if (span.first == span.second) continue;
      // Items store the part in 16 bits, so the last usable index is 65535.
      if (parts_.size() > UINT16_MAX) return false;
      parts_.push_back(
          {index, tree,
           span.first == begin && whole > begin ? MatchClass::kWhole : MatchClass::kStart});
      if (!AddPart(static_cast<uint16_t>(parts_.size() - 1), span.first, span.second)) return false;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

PageWalk::Outcome PageWalk::Take(uint32_t limit, uint32_t passLimit, ClassedNames& names) {
  taken_ = &names;
  Outcome outcome = Outcome::kDone;
  uint32_t taken = 0;
  while (!heap_.empty() && taken < limit) {
    // Entries passed over in AddRange count too. The test precedes each opening, so one run can
    // still push the count past the limit.
    if (passed_ > passLimit) {
      outcome = Outcome::kTooManyPassed;
      break;
    }
    std::pop_heap(heap_.begin(), heap_.end(), After);
    const Item item = heap_.back();
    heap_.pop_back();
    if (item.level == 0 && item.ranked >= kStartGroup) {
      const uint32_t count = std::min(kFanout, parts_[item.part].tree.keys[0] - item.index);
      if (!PushEntries(item.part, item.index, count, nullptr, item.ranked == kLaterGroup ? 1 : 0)) {
        outcome = Outcome::kFailed;
        break;
      }
      continue;
    }
    if (item.level == 0) {
      // Admitted when pushed; a name leaves the queue first at its best.
      const uint32_t id = static_cast<uint32_t>(item.order & fmt::kIdMask);
      if (item.ranked == kBucket) {
        // The bucket's next name waits in its place.
        Bucket& b = buckets_[item.index];
        // Queued before this name is judged, so that a name skipped below does not strand the rest
        // of its bucket.
        if (++b.next < b.end &&
            !Push({b.order | bucketIds_[b.next], item.index, item.part, 0, kBucket})) {
          outcome = Outcome::kFailed;
          break;
        }
      }
      if (names.Holds(id)) continue;
      if (item.ranked == kBucket) {
        const uint32_t rank = ranks_ != nullptr ? ranks_->RankOf(id) : 0;
        // The name was queued under its run's least rank. With a bound of 3 and a rank of 9 it
        // goes back under 9, so names of rank 4 to 8 come first; when the two agree it is offered
        // at once.
        const uint64_t exact = (item.order & ~(uint64_t{0xFFFFFFFF} << fmt::kRankShift)) |
                               static_cast<uint64_t>(rank) << fmt::kRankShift;
        if (exact != item.order) {
          if (!Push({exact, item.index, item.part, 0, kRanked})) {
            outcome = Outcome::kFailed;
            break;
          }
          continue;
        }
      }
      if (!names.Offer(id, static_cast<MatchClass>(item.order >> kClassShift))) {
        outcome = Outcome::kFailed;
        break;
      }
      ++taken;
      continue;
    }
    const PageMinima::Tree& tree = parts_[item.part].tree;
    // Key i of a level covers up to kFanout items of the level below, from i * kFanout on; the
    // size of that level cuts the last run short.
    const uint32_t below = tree.keys[item.level - 1];
    const uint32_t first = item.index * kFanout;
    const uint32_t count = std::min(kFanout, below - first);
    const uint8_t level = static_cast<uint8_t>(item.level - 1);
    // The opened key, from its order: an entry key of its class and rank.
    const bool later = static_cast<MatchClass>(item.order >> kClassShift) == MatchClass::kInside;
    // The 32-bit cast cuts off the class above the rank, and position 2 merely marks the key as a
    // later one. Only a run of entries uses this key, for its bucket's order.
    const uint64_t run =
        fmt::EntryKey(static_cast<uint32_t>(item.order & fmt::kIdMask), later ? 2 : 0,
                      static_cast<uint32_t>(item.order >> fmt::kRankShift));
    if (!(level == 0 ? PushEntries(item.part, first, count, &run, -1)
                     : PushKeys(item.part, level, first, count))) {
      outcome = Outcome::kFailed;
      break;
    }
  }
  // Every way out of the loop passes here, so the pointer to the caller's object does not outlive
  // the call.
  taken_ = nullptr;
  return outcome;
}

}  // namespace Internal
}  // namespace Query
