// The page minima file beside a suffix index (FileFormat::kPageMinima,
// docs/formats/page_minima.md), shared by the reader (sfx/page_minima.h)
// and the writer. Optional: for every section of the index, a tree of the
// smallest page keys over runs of its entries, so that a result page (the
// best names of a keyword's range by class, rank and id) is found without
// reading the whole range. Integers little-endian, offsets absolute.
// Version 2 adds the columns of the name ids and, per key, the least key
// of the entries of other columns than its own, so that a walk restricted
// to some columns passes over runs of the others without opening them;
// version 1 files are read as before.
//
//   header, 72 bytes at offset 0:
//     0   4  magic "VNPM"
//     4   4  version (1 or 2)
//     8   8  suffixIndexSize   size in bytes of the suffix index file the
//                              minima were written for
//    16   8  suffixIndexStamp  CharPostingsFormat::Stamp of that file's
//                              header, then of its section table
//    24   8  rankFileSize      size of the rank file the keys hold ranks of
//                              (0 with no rank file)
//    32   8  rankFileStamp     CharPostingsFormat::Stamp of that file's
//                              whole content (0 with no rank file)
//    40  16  rankFileName      that file's name in the directory, NUL-padded
//                              (all zero with no rank file)
//    56   4  fanout            keys under one key of the level above (32)
//    60   4  sectionCount      the suffix index's section count
//    64   4  sectionTableOffset  72 as written
//    68   4  columnTableOffset  version 2: where the column table begins
//                              (right after the section table); 1: zero
//
//   section table: sectionCount records of 16 bytes:
//     0   4  entryCount        the section's entries (as the suffix index)
//     4   4  levelCount        levels of keys (0 for a section without
//                              entries)
//     8   4  levelsOffset      where level 1 begins; the levels follow each
//                              other, level 1 first
//    12   4  othersOffset      version 2: where the other-column keys
//                              begin (right after the section's levels,
//                              in the same levels); 1: zero
//
//   column table (version 2): columnCount (4 bytes), then columnCount
//   first name ids (4 bytes each): column c holds the ids from its first
//   up to the next column's first (the last: every id above); the first
//   is 0, each above the one before.
//
//   levels: level 1 holds ceil(entryCount / fanout) keys, key i the
//   smallest entry key of entries [i * fanout, (i + 1) * fanout); level
//   k + 1 holds ceil(keys of level k / fanout) keys, each the smallest of
//   the keys below it; the last level holds one key.
//
//   key, 8 bytes: bit 56 set when the entry's byte position is not 0;
//   bits 24-55 the rank of the entry's name (the rank file's, 0 past its
//   end or without one); bits 0-23 the name id. Compared as unsigned
//   integers.
//
//   other-column key (version 2), 8 bytes beside each key: the smallest
//   entry key below it whose name id is of another column than the key's
//   own; all ones when every entry below is of that column.
#ifndef VN_SFX_PAGE_MINIMA_FORMAT_H_
#define VN_SFX_PAGE_MINIMA_FORMAT_H_

#include <cstdint>

namespace Query {
namespace Internal {
namespace PageMinimaFormat {

constexpr char kMagic[4] = {'V', 'N', 'P', 'M'};
// Written; version 1 (no columns) is read too, and written for an index
// whose names are of one column.
constexpr uint32_t kVersion = 2;
constexpr uint32_t kVersionWithoutColumns = 1;

constexpr uint32_t kHeaderSize = 72;
constexpr uint32_t kMagicOffset = 0;
constexpr uint32_t kVersionOffset = 4;
constexpr uint32_t kSuffixIndexSizeOffset = 8;
constexpr uint32_t kSuffixIndexStampOffset = 16;
constexpr uint32_t kRankFileSizeOffset = 24;
constexpr uint32_t kRankFileStampOffset = 32;
constexpr uint32_t kRankFileNameOffset = 40;
constexpr uint32_t kRankFileNameSize = 16;
constexpr uint32_t kFanoutOffset = 56;
constexpr uint32_t kSectionCountOffset = 60;
constexpr uint32_t kSectionTableOffsetOffset = 64;
constexpr uint32_t kZeroOffset = 68;  // version 1
constexpr uint32_t kColumnTableOffsetOffset = 68;

constexpr uint32_t kFanout = 32;

constexpr uint32_t kSectionRecordSize = 16;
constexpr uint32_t kEntryCountOffset = 0;
constexpr uint32_t kLevelCountOffset = 4;
constexpr uint32_t kLevelsOffsetOffset = 8;
constexpr uint32_t kOthersOffsetOffset = 12;  // version 2; zero in 1

// Columns a column table may hold.
constexpr uint32_t kMaxColumns = 1024;
constexpr uint64_t kNoOtherKey = UINT64_MAX;

constexpr uint32_t kKeySize = 8;
constexpr uint32_t kIdBits = 24;
constexpr uint64_t kIdMask = (uint64_t{1} << kIdBits) - 1;
constexpr uint32_t kRankShift = kIdBits;
constexpr uint64_t kLaterPositionBit = uint64_t{1} << 56;

// The key of an entry of `nameId` (below 2^24) at `bytePos` whose name
// has `rank`.
constexpr uint64_t EntryKey(uint32_t nameId, uint32_t bytePos, uint32_t rank) {
  return (bytePos != 0 ? kLaterPositionBit : 0) | static_cast<uint64_t>(rank) << kRankShift |
         (nameId & kIdMask);
}
constexpr uint32_t KeyNameId(uint64_t key) { return static_cast<uint32_t>(key & kIdMask); }
constexpr uint32_t KeyRank(uint64_t key) { return static_cast<uint32_t>(key >> kRankShift); }
constexpr bool KeyAtLaterPosition(uint64_t key) { return (key & kLaterPositionBit) != 0; }

// The column of `nameId` among `count` columns (count >= 1) whose first
// ids are `firsts`, ascending from 0.
inline uint32_t ColumnOf(const uint32_t* firsts, uint32_t count, uint32_t nameId) {
  uint32_t lo = 1, hi = count;  // the first column whose first id is above
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (firsts[mid] <= nameId) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo - 1;
}

// The number of keys of the level above one of `keys` keys.
constexpr uint32_t KeysAbove(uint32_t keys) { return keys / kFanout + (keys % kFanout != 0); }

}  // namespace PageMinimaFormat
}  // namespace Internal
}  // namespace Query

#endif  // VN_SFX_PAGE_MINIMA_FORMAT_H_
