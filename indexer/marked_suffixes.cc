/*
 * Gathers the search texts of many names in one pool, then orders their marked positions by
 * comparing the pooled text. Each collecting call discards what the last one held, so a batch must
 * be sorted and used before the next starts from `next`. Sorting moves entries alone.
 */
#include "indexer/marked_suffixes.h"

#include <algorithm>
#include <cstdint>

#include "keyword/keyword.h"

using VnBase::ParallelSort;
using VnBase::ThreadBudget;

namespace Indexer {

bool MarkedSuffixes::Collect(std::vector<uint32_t> ids,
                             Query::Internal::KeywordGenerator& generator,
                             Query::Internal::AttributeSource& source, uint64_t& skipped) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  size_t next = 0;
  return CollectSorted(ids, 0, generator, source, skipped, UINT64_MAX, next);
}

bool MarkedSuffixes::CollectSorted(const std::vector<uint32_t>& ids, size_t from,
                                   Query::Internal::KeywordGenerator& generator,
                                   Query::Internal::AttributeSource& source, uint64_t& skipped,
                                   uint64_t memoryLimit, size_t& next) {
  ids_.clear();
  // The leading 0 lets Length() read start_[i + 1] even for the last name.
  start_.assign(1, 0);
  pool_.clear();
  entries_.clear();
  Query::Internal::Keyword keyword;
  for (next = from; next < ids.size();) {
    const uint32_t id = ids[next++];
    if (generator.Generate(source, id, keyword, true) != 0) {
      // Adds to the caller's count, which is not reset here.
      ++skipped;
      continue;
    }
    const uint32_t length = std::min(keyword.length, Query::Internal::kKeywordCapacity);
    // Local indexes must fit the entry's upper 24 bits.
    if (ids_.size() >= (1u << 24) || pool_.size() + length > UINT32_MAX ||
        entries_.size() + length > UINT32_MAX / 4) {
      // `next` is already past the name that did not fit; earlier names stay held.
      return false;
    }
    const uint32_t local = static_cast<uint32_t>(ids_.size());
    ids_.push_back(id);
    pool_.insert(pool_.end(), keyword.text, keyword.text + length);
    start_.push_back(static_cast<uint32_t>(pool_.size()));
    for (uint32_t p = 0; p < length; ++p) {
      // Name 3, position 5 gives 3 * 256 + 5 = 773.
      if (keyword.suffixStart[p] != 0) entries_.push_back(local << 8 | p);
    }
    // Tested after appending, so even a limit of 0 takes one name and batches advance.
    if (MemoryBytes() > memoryLimit) break;
  }
  return true;
}

bool MarkedSuffixes::Less(uint32_t a, uint32_t b) const {
  const char16_t* pa = Suffix(a);
  const char16_t* pb = Suffix(b);
  const uint32_t la = Length(a);
  const uint32_t lb = Length(b);
  const uint32_t n = std::min(la, lb);
  for (uint32_t i = 0; i < n; ++i) {
    if (pa[i] != pb[i]) return pa[i] < pb[i];
  }
  if (la != lb) return la < lb;
  return a < b;  // local indexes ascend with the ids
}

void MarkedSuffixes::Sort(ThreadBudget* threads) {
  // Distinct entries never tie in Less, so the order does not depend on how threads split the
  // work.
  ParallelSort(threads, entries_, [this](uint32_t a, uint32_t b) { return Less(a, b); });
}

}  // namespace Indexer
