// The marked suffixes of a set of names, for the index writers: each
// name's search text regenerated once (with its suffix-start marks) into
// one pool of 16-bit units, and one 4-byte entry per marked position,
// sortable in the suffix index order without copying any suffix.
#ifndef VN_INDEXER_MARKED_SUFFIXES_H_
#define VN_INDEXER_MARKED_SUFFIXES_H_

#include <cstdint>
#include <vector>

#include "base/parallel_tasks.h"
#include "keyword/keyword_generator.h"
#include "mapdata/attribute_source.h"

namespace Indexer {

class MarkedSuffixes {
 public:
  // Regenerates the texts of `ids` (sorted and freed of repeats first).
  // Names whose generator answers "no keyword" are left out and counted in
  // `skipped`. False when the pool or the entries would pass 32 bits.
  bool Collect(std::vector<uint32_t> ids, Query::Internal::KeywordGenerator& generator,
               Query::Internal::AttributeSource& source, uint64_t& skipped);

  // The same for the ascending, repeat-free ids[from ..], stopping after
  // the name that makes MemoryBytes() pass `memoryLimit` (at least one
  // name is taken); `next` is the first id left. False as Collect.
  bool CollectSorted(const std::vector<uint32_t>& ids, size_t from,
                     Query::Internal::KeywordGenerator& generator,
                     Query::Internal::AttributeSource& source, uint64_t& skipped,
                     uint64_t memoryLimit, size_t& next);

  // Bytes held by texts, entries and ids.
  uint64_t MemoryBytes() const {
    return uint64_t{pool_.size()} * 2 + uint64_t{entries_.size()} * 4 + uint64_t{ids_.size()} * 8;
  }

  // Orders the entries by suffix: 16-bit units compared as unsigned values
  // (the byte order of big-endian units), a proper prefix first, equal
  // suffixes by name id and position.
  // With `threads`, parts are sorted on its spare threads.
  void Sort(VnBase::ThreadBudget* threads = nullptr);

  // Entry e is local name index * 256 + character position.
  const std::vector<uint32_t>& entries() const { return entries_; }
  uint32_t NameCount() const { return static_cast<uint32_t>(ids_.size()); }
  static uint32_t NameOf(uint32_t e) { return e >> 8; }
  static uint32_t PositionOf(uint32_t e) { return e & 0xFF; }
  // Name id of local name index i (ascending in i).
  uint32_t IdOf(uint32_t i) const { return ids_[i]; }

  // The text from the entry's position on, and its length.
  const char16_t* Suffix(uint32_t e) const {
    return pool_.data() + start_[NameOf(e)] + PositionOf(e);
  }
  uint32_t Length(uint32_t e) const {
    return start_[NameOf(e) + 1] - start_[NameOf(e)] - PositionOf(e);
  }
  bool Less(uint32_t a, uint32_t b) const;

 private:
  std::vector<uint32_t> ids_;
  std::vector<uint32_t> start_;  // name i holds pool_[start_[i], start_[i + 1])
  std::vector<char16_t> pool_;
  std::vector<uint32_t> entries_;
};

}  // namespace Indexer

#endif  // VN_INDEXER_MARKED_SUFFIXES_H_
