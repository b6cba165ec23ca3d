// The area term followers file (IndexFile::kHanziAreaTermNext,
// docs/formats/term_next.md "Areas"), shared by the reader
// (sfx/area_term_next_file.h) and the writer
// (indexer/area_term_next_writer.h). Optional: for the areas below the root
// that have a section of their own in the Chinese-character index, a term
// followers file (sfx/term_next_format.h) of that section's names and terms,
// whose spans make the area's allowed ranges whole spans, so that a
// keystroke restricted to such an area reads one record too. Integers
// little-endian, offsets absolute.
//
//   header, 48 bytes at offset 0:
//     0   4  magic "VNNA"
//     4   4  version (1)
//     8   8  suffixIndexSize   as the term followers file's
//    16   8  suffixIndexStamp
//    24   4  nameCount         name ids 0 .. nameCount - 1
//    28   4  areaCount         entries of the area table
//    32   4  areaTableOffset   48: right after the header
//    36  12  zero
//
//   area table: areaCount entries of 12 bytes, ascending by area:
//     0  4  area    index of the area (its record in the area data)
//     4  4  offset  of its term followers file
//     8  4  length  of that file in bytes
//   The files follow the table one after another in its order; the last
//   ends with the file. Each is a whole term followers file (its own
//   header, version 1, the same suffix index size and stamp and name count),
//   its offsets counted from its own start. An area the table lacks is not
//   served (its keystrokes read their matches' texts).
#ifndef VN_SFX_AREA_TERM_NEXT_FORMAT_H_
#define VN_SFX_AREA_TERM_NEXT_FORMAT_H_

#include <cstdint>

namespace Query {
namespace Internal {
namespace AreaTermNextFormat {

constexpr char kMagic[4] = {'V', 'N', 'N', 'A'};
constexpr uint32_t kVersion = 1;

constexpr uint32_t kHeaderSize = 48;
constexpr uint32_t kMagicOffset = 0;
constexpr uint32_t kVersionOffset = 4;
constexpr uint32_t kSuffixIndexSizeOffset = 8;
constexpr uint32_t kSuffixIndexStampOffset = 16;
constexpr uint32_t kNameCountOffset = 24;
constexpr uint32_t kAreaCountOffset = 28;
constexpr uint32_t kAreaTableOffsetOffset = 32;
constexpr uint32_t kZeroOffset = 36;
constexpr uint32_t kZeroSize = 12;

constexpr uint32_t kAreaEntrySize = 12;
constexpr uint32_t kAreaOffset = 0;
constexpr uint32_t kAreaFileOffset = 4;
constexpr uint32_t kAreaFileLengthOffset = 8;
// Areas of the area data: an index below 2^16.
constexpr uint32_t kMaxAreas = 65535;

}  // namespace AreaTermNextFormat
}  // namespace Internal
}  // namespace Query

#endif  // VN_SFX_AREA_TERM_NEXT_FORMAT_H_
