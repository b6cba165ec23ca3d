// The name text file beside a suffix index (FileFormat::kNameTexts)
// (docs/formats/name_texts.md), shared by the reader (sfx/name_texts.h)
// and the writer (indexer/name_texts_writer.h). Optional: it holds the
// search text of every name as the index's generator produces it, so a
// search reads a text instead of regenerating it from the map data.
// Integers little-endian, offsets absolute unless said otherwise.
//
//   header, 48 bytes at offset 0:
//     0   4  magic "VNNT"
//     4   4  version (1)
//     8   8  suffixIndexSize   size in bytes of the suffix index file the
//                              texts were written for
//    16   8  suffixIndexStamp  CharPostingsFormat::Stamp of that file's
//                              header, then of its section table
//    24   4  nameCount         name ids 0 .. nameCount - 1 (at most 2^24)
//    28   4  unitBytes         1: every unit of every text is below 256 and
//                              takes one byte; 2: two bytes, high byte first
//    32   4  offsetTableOffset 48 as written
//    36   4  textsOffset       offsetTableOffset + 4 x (nameCount + 1)
//    40   4  textsSize         bytes of the texts; they end the file
//    44   4  zero
//
//   offset table: nameCount + 1 entries of 4 bytes. Entry i (i < nameCount)
//   is where name i's text begins, in bytes from textsOffset (bits 0-30);
//   bit 31 is set when the generator gives name i no text at all (its text
//   is then empty). Entry nameCount is textsSize. Name i's text runs to
//   where name i + 1's begins; the starts never decrease.
//
//   texts: every name's text in name order, at most 256 units each.
#ifndef VN_SFX_NAME_TEXTS_FORMAT_H_
#define VN_SFX_NAME_TEXTS_FORMAT_H_

#include <cstdint>

#include "indexset/index_set_manifest.h"

namespace Query {
namespace Internal {
namespace NameTextsFormat {

constexpr char kMagic[4] = {'V', 'N', 'N', 'T'};
constexpr uint32_t kVersion = 1;

constexpr uint32_t kHeaderSize = 48;
constexpr uint32_t kMagicOffset = 0;
constexpr uint32_t kVersionOffset = 4;
constexpr uint32_t kSuffixIndexSizeOffset = 8;
constexpr uint32_t kSuffixIndexStampOffset = 16;
constexpr uint32_t kNameCountOffset = 24;
constexpr uint32_t kUnitBytesOffset = 28;
constexpr uint32_t kOffsetTableOffsetOffset = 32;
constexpr uint32_t kTextsOffsetOffset = 36;
constexpr uint32_t kTextsSizeOffset = 40;
constexpr uint32_t kZeroOffset = 44;

constexpr uint32_t kOffsetSize = 4;
constexpr uint32_t kNoTextFlag = 0x80000000u;
constexpr uint32_t kStartMask = 0x7FFFFFFFu;
// The texts' bytes stay below the flag.
constexpr uint32_t kMaxTextsSize = kStartMask;
constexpr uint32_t kMaxUnits = 256;

// A suffix index's name texts: its name with the one ending for the other.
constexpr const char* kIndexSuffix = FormatEnding(FileFormat::kSuffixIndex);
constexpr const char* kFileSuffix = FormatEnding(FileFormat::kNameTexts);

}  // namespace NameTextsFormat
}  // namespace Internal
}  // namespace Query

#endif  // VN_SFX_NAME_TEXTS_FORMAT_H_
