// The range keys file ("X_rng.idx", FileFormat::kRangeKeys,
// docs/formats/range_keys.md), shared by the reader (sfx/range_keys.h) and
// the writer (indexer/range_keys_writer.h). Optional, one beside each suffix
// index that has a pad: per section, a key directory of the prefixes past
// the section's own directory whose entry ranges the keypad looks up just
// past a pad answer, so that the range is read, not searched for.
// Integers little-endian, offsets absolute.
//
//   header, 48 bytes at offset 0:
//     0   4  magic "VNRK"
//     4   4  version (1)
//     8   8  suffixIndexSize   size in bytes of the suffix index file
//    16   8  suffixIndexStamp  its stamp (sfx/suffix_index_stamp.h)
//    24   4  sectionCount      the suffix index's section records
//    28   4  depth             every prefix of up to this many units is
//                              held (its children are keys when it has
//                              more than the writer's minParentEntries)
//    32   4  threshold         so is every longer one of more than this
//                              many entries
//    36   4  tableOffset       48: right after the header
//    40   8  zero
//
//   section table: sectionCount records of 8 bytes, record r for the
//   suffix index's section record r:
//     0  4  offset  of its key directory (docs/formats/key_directory.md)
//     4  4  length  of it; 0: none
//
//   key directory: keys are the leading units of suffixes, high byte first
//   (as the section directories of the suffix index); a value is 8 bytes,
//   b and e (uint32 each): the entries [b, e) of the section's array
//   that begin with the key, exactly (e in bits 0-30; bit 31 of that word,
//   kRunsFlag, set when the runs are recorded); then, with the flag (a key
//   whose children are not held), its runs: up to kMaxRuns of 4 bytes,
//   unit (uint16) and count (uint16, at least 1), units ascending, every
//   unit that follows the key and its number of entries, the stretches of
//   the range after the entries whose suffix is the key itself ((e - b)
//   minus their counts; no run when nothing follows the key).
#ifndef VN_SFX_RANGE_KEYS_FORMAT_H_
#define VN_SFX_RANGE_KEYS_FORMAT_H_

#include <cstdint>

namespace Query {
namespace Internal {
namespace RangeKeysFormat {

constexpr char kMagic[4] = {'V', 'N', 'R', 'K'};
constexpr uint32_t kVersion = 1;

constexpr uint32_t kHeaderSize = 48;
constexpr uint32_t kSectionCountOffset = 24;
constexpr uint32_t kDepthOffset = 28;
constexpr uint32_t kThresholdOffset = 32;
constexpr uint32_t kTableOffsetOffset = 36;
constexpr uint32_t kZeroOffset = 40;

constexpr uint32_t kRecordSize = 8;
constexpr uint32_t kRecordOffsetOffset = 0;
constexpr uint32_t kRecordLengthOffset = 4;
constexpr uint32_t kValueSize = 8;
constexpr uint32_t kRunSize = 4;
// Runs of one value: a value holds at most 254 bytes.
constexpr uint32_t kMaxRuns = 61;
constexpr uint32_t kMaxRunCount = 0xFFFF;
constexpr uint32_t kRunsFlag = 0x80000000u;

// The longest key, in units: the pad's longest keyword.
constexpr uint32_t kMaxKeyUnits = 126;

}  // namespace RangeKeysFormat
}  // namespace Internal
}  // namespace Query

#endif  // VN_SFX_RANGE_KEYS_FORMAT_H_
