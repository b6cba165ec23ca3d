// The suffix index file (FileFormat::kSuffixIndex,
// docs/formats/suffix_index.md), shared by the reader
// (sfx/suffix_index_reader.h) and the writer (indexer/suffix_index_writer.h).
// Integers little-endian, offsets absolute.
//
//   header, 296 bytes at offset 0:
//     0    4  bits 0-23 sectionCount (non-zero), bits 24-31 listFlag byte
//             (0: an empty keyword may be answered from the id ranges)
//     4    4  sectionTableOffset (non-zero)
//     8   32  attributeNames, NUL-terminated (byte 39 read as NUL)
//    40  128  generatorName, NUL-terminated (byte 167 read as NUL)
//   168  128  generatorParameter, NUL-terminated (byte 295 read as NUL);
//             after its terminator, when it leaves them free, the content
//             identity (written by builds since the page order):
//   280    8    identity: Stamp of the section table, continued from the
//                 Stamp of every byte after it (sfx/char_postings_format.h)
//   288    4    "VNCI" when the identity is there (else zero)
//   292    4    zero
//   Readers take the parameter up to its terminator only, so an index with
//   an identity reads as one without. The identity enters the stamp of the
//   header that every optional file records, so that a file written for
//   another build of the same layout (a name renamed to one as long) no
//   longer matches.
//
//   section table: sectionCount records of 16 bytes, record of area a at
//   sectionTableOffset + 16 * a:
//     0  4  saLength   bytes of the suffix array (4 per entry)
//     4  4  saOffset   0: the area has no section of its own
//     8  4  dirLength  0: no key directory
//    12  4  dirOffset
//
//   suffix array entry, 4 bytes: nameId * 256 + charPos, entries ordered
//   by their suffixes (16-bit units high byte first, unsigned byte compare,
//   a proper prefix first).
//
//   key directory (mapdata/key_directory_format.h): keys are leading bytes of
//   search texts, values 8 bytes: entry numbers b, e (uint32 each) of the
//   section's own array; every entry in [b, e) begins with the key.
#ifndef VN_SFX_SUFFIX_INDEX_FORMAT_H_
#define VN_SFX_SUFFIX_INDEX_FORMAT_H_

#include <cstdint>

#include "mapdata/little_endian.h"

namespace Query {
namespace Internal {
namespace SuffixIndexFormat {

constexpr uint32_t kHeaderSize = 296;
constexpr uint32_t kFirstWordOffset = 0;
constexpr uint32_t kSectionTableOffsetOffset = 4;
constexpr uint32_t kAttributeNamesOffset = 8;
constexpr uint32_t kAttributeNamesSize = 32;
constexpr uint32_t kGeneratorNameOffset = 40;
constexpr uint32_t kGeneratorNameSize = 128;
constexpr uint32_t kGeneratorParameterOffset = 168;
constexpr uint32_t kGeneratorParameterSize = 128;

constexpr uint32_t kContentIdentityOffset = 280;
constexpr uint32_t kContentIdentityMarkerOffset = 288;
constexpr char kContentIdentityMarker[4] = {'V', 'N', 'C', 'I'};
// The longest parameter that leaves the identity its place.
constexpr uint32_t kMaxParameterWithIdentity =
    kContentIdentityOffset - kGeneratorParameterOffset - 1;

constexpr uint32_t kSectionCountMask = 0x00FFFFFFu;
constexpr uint32_t kMaxSectionCount = kSectionCountMask;
constexpr uint32_t kListFlagShift = 24;
// The listFlag byte the writer uses when the empty-keyword shortcut is
// off; any non-zero byte means the same to the reader.
constexpr uint32_t kListShortcutOffByte = 1;

constexpr uint32_t kSectionRecordSize = 16;
constexpr uint32_t kSaLengthOffset = 0;
constexpr uint32_t kSaOffsetOffset = 4;
constexpr uint32_t kDirLengthOffset = 8;
constexpr uint32_t kDirOffsetOffset = 12;

constexpr uint32_t kEntrySize = 4;
constexpr uint32_t kCharPosBits = 8;
constexpr uint32_t kCharPosMask = 0xFFu;
constexpr uint32_t kMaxNameId = 0x00FFFFFFu;
// Search texts hold at most 256 characters, so charPos 0-255 fits a byte.
constexpr uint32_t kMaxTextLength = 256;

constexpr uint32_t kDirectoryValueSize = 8;

// Bytes per character of a search text laid out for comparison.
constexpr uint32_t kBytesPerChar = 2;

inline uint32_t HeaderFirstWord(uint32_t sectionCount, bool listShortcut) {
  return (sectionCount & kSectionCountMask) | (listShortcut ? 0u : kListShortcutOffByte)
                                                  << kListFlagShift;
}
inline uint32_t SectionCountOf(uint32_t firstWord) { return firstWord & kSectionCountMask; }
// True when the empty-keyword shortcut is on (top byte 0).
inline bool ListShortcutOf(uint32_t firstWord) { return (firstWord >> kListFlagShift) == 0; }

struct SectionRecord {
  uint32_t saLength;
  uint32_t saOffset;
  uint32_t dirLength;
  uint32_t dirOffset;
};

inline SectionRecord DecodeSectionRecord(const uint8_t* b) {
  SectionRecord r;
  r.saLength = Utility::DecodeU32(b + kSaLengthOffset);
  r.saOffset = Utility::DecodeU32(b + kSaOffsetOffset);
  r.dirLength = Utility::DecodeU32(b + kDirLengthOffset);
  r.dirOffset = Utility::DecodeU32(b + kDirOffsetOffset);
  return r;
}

inline void EncodeSectionRecord(const SectionRecord& r, uint8_t* b) {
  Utility::EncodeU32(r.saLength, b + kSaLengthOffset);
  Utility::EncodeU32(r.saOffset, b + kSaOffsetOffset);
  Utility::EncodeU32(r.dirLength, b + kDirLengthOffset);
  Utility::EncodeU32(r.dirOffset, b + kDirOffsetOffset);
}

// Entry value; the caller guarantees nameId <= kMaxNameId, charPos <= 255.
inline uint32_t EntryValue(uint32_t nameId, uint32_t charPos) {
  return nameId << kCharPosBits | (charPos & kCharPosMask);
}
inline uint32_t EntryNameId(uint32_t value) { return value >> kCharPosBits; }
inline uint32_t EntryCharPos(uint32_t value) { return value & kCharPosMask; }

// Directory value: entry numbers [begin, end).
inline void EncodeDirectoryValue(uint32_t begin, uint32_t end, uint8_t* b) {
  Utility::EncodeU32(begin, b);
  Utility::EncodeU32(end, b + 4);
}

}  // namespace SuffixIndexFormat
}  // namespace Internal
}  // namespace Query

#endif  // VN_SFX_SUFFIX_INDEX_FORMAT_H_
