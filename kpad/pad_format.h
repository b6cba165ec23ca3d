// The pad file (FileFormat::kPad, docs/formats/pad_file.md), shared by the
// keypad reader in sfx/ and the writer (indexer/pad_writer.h). Integers
// little-endian, offsets absolute.
//
//   header, 16 bytes at offset 0:
//     0  4  areaCount        area rows (area indexes 0 .. areaCount - 1)
//     4  4  categoryCount    category columns
//     8  4  alphabetSize     at most 256
//    12  4  cellTableOffset
//    16  2 * alphabetSize    alphabet, 16-bit characters (little-endian)
//
//   deep block, 16 bytes right after the alphabet, only in a pad that holds
//   keywords past its depth (an older pad's cell table starts there):
//     0  4  tag              kDeepTag
//     4  4  depth            every keyword up to this many characters
//     8  4  threshold        a longer one only when it has more occurrences
//    12  4  ranges           whose names the occurrences are counted in:
//                            0 the cell's, 1 those of its area's section
//
//   cell table at cellTableOffset: areaCount * categoryCount cells of 8
//   bytes, row by row; cell (a, c) at cellTableOffset + 8 * (a *
//   categoryCount + c):
//     0  4  offset  of the cell's key directory
//     4  4  length  of it; 0: no name of that area and category
//
//   cell key directory (mapdata/key_directory_format.h): keys are keywords,
//   one byte per character (its index in the alphabet); values are
//   ValueSize(alphabetSize) bytes, bits least significant first:
//     bits 0-11           names matching the keyword (capped at 4095)
//     bit 12 + j          alphabet character j may follow the keyword
//   The root (empty keyword) always holds a value.
#ifndef VN_KPAD_PAD_FORMAT_H_
#define VN_KPAD_PAD_FORMAT_H_

#include <cstdint>

#include "mapdata/little_endian.h"

namespace Query {
namespace Internal {
namespace PadFormat {

constexpr uint32_t kHeaderSize = 16;
constexpr uint32_t kAreaCountOffset = 0;
constexpr uint32_t kCategoryCountOffset = 4;
constexpr uint32_t kAlphabetSizeOffset = 8;
constexpr uint32_t kCellTableOffsetOffset = 12;
constexpr uint32_t kAlphabetOffset = 16;
constexpr uint32_t kAlphabetCharSize = 2;
constexpr uint32_t kMaxAlphabetSize = 256;

// The deep block (at kAlphabetOffset + 2 * alphabetSize, before the cell
// table): "DEEP", the depth, the threshold and where the occurrences are
// counted.
constexpr uint32_t kDeepTag = 0x50454544u;
constexpr uint32_t kDeepBlockSize = 16;
constexpr uint32_t kDeepTagOffset = 0;
constexpr uint32_t kDeepDepthOffset = 4;
constexpr uint32_t kDeepThresholdOffset = 8;
constexpr uint32_t kDeepRangesOffset = 12;
constexpr uint32_t kRangesOfCell = 0;
constexpr uint32_t kRangesOfSection = 1;

constexpr uint32_t kCellSize = 8;
constexpr uint32_t kCellDirOffsetOffset = 0;
constexpr uint32_t kCellDirLengthOffset = 4;

constexpr uint32_t kCountBits = 12;
constexpr uint32_t kMaxCount = 4095;
constexpr uint32_t kFirstFlagBit = kCountBits;
// The reader asks for a value of at most this many bytes.
constexpr uint32_t kValueCapacity = 64;
// The longest keyword the keypad takes, so the deepest a pad holds.
constexpr uint32_t kMaxKeywordLength = 126;
// Keywords longer than this are never looked up in a pad.
constexpr uint32_t kMaxLookupLength = 256;

// Bytes of a cell directory value for an alphabet of `alphabetSize`
// characters (at most 34).
constexpr uint32_t ValueSize(uint32_t alphabetSize) { return (kCountBits + alphabetSize + 7) / 8; }
constexpr uint32_t kMaxValueSize = ValueSize(kMaxAlphabetSize);

// Byte offset of cell (area, category), or false when it does not fit 32
// bits or lies outside the table.
inline bool CellPosition(uint32_t cellTableOffset, uint32_t areaCount, uint32_t categoryCount,
                         uint32_t area, uint32_t category, uint32_t& out) {
  if (area >= areaCount || category >= categoryCount) return false;
  uint64_t pos =
      uint64_t{cellTableOffset} + uint64_t{kCellSize} * (uint64_t{area} * categoryCount + category);
  if (pos + kCellSize > 0xFFFFFFFFull) return false;
  out = static_cast<uint32_t>(pos);
  return true;
}

inline uint32_t ValueCount(const uint8_t* v) {
  return (v[0] | static_cast<uint32_t>(v[1]) << 8) & kMaxCount;
}
inline bool ValueFlag(const uint8_t* v, uint32_t j) {
  uint32_t bit = kFirstFlagBit + j;
  return (v[bit / 8] >> (bit % 8)) & 1u;
}
// Writes the count (capped) into a zeroed value of ValueSize bytes.
inline void SetValueCount(uint8_t* v, uint32_t count) {
  if (count > kMaxCount) count = kMaxCount;
  v[0] = static_cast<uint8_t>(count);
  v[1] = static_cast<uint8_t>((v[1] & 0xF0u) | (count >> 8));
}
inline void SetValueFlag(uint8_t* v, uint32_t j) {
  uint32_t bit = kFirstFlagBit + j;
  v[bit / 8] = static_cast<uint8_t>(v[bit / 8] | 1u << (bit % 8));
}

}  // namespace PadFormat
}  // namespace Internal
}  // namespace Query

#endif  // VN_KPAD_PAD_FORMAT_H_
