// The character postings file (IndexFile::kHanziCharPostings,
// docs/formats/char_postings.md), shared by the reader (sfx/char_postings.h)
// and the writer (indexer/char_postings_writer.h). Optional: it lets a keyword
// of several terms in the Chinese-character index be counted by merging each
// character's names in name order instead of reading the terms' suffix ranges.
// Integers little-endian, offsets absolute.
//
//   header, 48 bytes at offset 0:
//     0   4  magic "VNCP"
//     4   4  version (1)
//     8   8  suffixIndexSize   size in bytes of the suffix index file the
//                              postings were built with (IndexFile::kHanziSuffixIndex)
//    16   8  suffixIndexStamp  Stamp (below) of that file's header, then of
//                              its section table (296, then 16 x
//                              sectionCount bytes)
//    24   4  nameCount         name ids 0 .. nameCount - 1
//    28   4  characterCount    at most 65536
//    32   4  characterTableOffset  48: right after the header
//    36   4  postingsOffset    right after the table; the postings run to
//                              the end of the file
//    40   8  zero
//
//   character table: characterCount records of 12 bytes, ascending by unit:
//     0  2  unit    a 16-bit unit of the search texts
//     2  2  zero
//     4  4  first   index of the unit's first posting
//     8  4  count   number of its postings (non-zero)
//
//   postings: 4 bytes each, nameId * 256 + charPos (as a suffix array entry):
//   every position charPos (0-255) of a name's search text holding the
//   unit, the runs of the units in table order, each ascending.
//
// Written only for an index whose generator marks every position of every
// text as a suffix start, so that a unit's postings are exactly the
// suffix array entries of the root section that begin with it.
#ifndef VN_SFX_CHAR_POSTINGS_FORMAT_H_
#define VN_SFX_CHAR_POSTINGS_FORMAT_H_

#include <cstddef>
#include <cstdint>

namespace Query {
namespace Internal {
namespace CharPostingsFormat {

constexpr char kMagic[4] = {'V', 'N', 'C', 'P'};
constexpr uint32_t kVersion = 1;

constexpr uint32_t kHeaderSize = 48;
constexpr uint32_t kMagicOffset = 0;
constexpr uint32_t kVersionOffset = 4;
constexpr uint32_t kSuffixIndexSizeOffset = 8;
constexpr uint32_t kSuffixIndexStampOffset = 16;
constexpr uint32_t kNameCountOffset = 24;
constexpr uint32_t kCharacterCountOffset = 28;
constexpr uint32_t kCharacterTableOffsetOffset = 32;
constexpr uint32_t kPostingsOffsetOffset = 36;
constexpr uint32_t kZeroOffset = 40;

constexpr uint32_t kCharacterRecordSize = 12;
constexpr uint32_t kRecordUnitOffset = 0;
constexpr uint32_t kRecordFirstOffset = 4;
constexpr uint32_t kRecordCountOffset = 8;
// One record per 16-bit unit at most: the units ascend strictly.
constexpr uint32_t kMaxCharacterCount = 0x10000;

constexpr uint32_t kPostingSize = 4;
constexpr uint32_t kCharPosBits = 8;

// FNV-1a over `length` bytes taken as 64-bit little-endian words (the last
// one padded with zero bytes), continuing from `hash`: a word at a time, so
// that stamping a table of thousands of sections at each open is cheap.
inline uint64_t Stamp(const uint8_t* bytes, size_t length, uint64_t hash = 0xcbf29ce484222325ull) {
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    const uint8_t* b = bytes + i;
    hash ^= uint64_t{b[0]} | uint64_t{b[1]} << 8 | uint64_t{b[2]} << 16 | uint64_t{b[3]} << 24 |
            uint64_t{b[4]} << 32 | uint64_t{b[5]} << 40 | uint64_t{b[6]} << 48 |
            uint64_t{b[7]} << 56;
    hash *= 0x100000001b3ull;
  }
  if (i < length) {
    uint64_t word = 0;
    for (size_t j = 0; i + j < length; ++j) word |= uint64_t{bytes[i + j]} << (8 * j);
    hash ^= word;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// Stamp of bytes handed over in pieces of any size: the same as Stamp of
// all of them at once.
class StampStream {
 public:
  explicit StampStream(uint64_t hash = 0xcbf29ce484222325ull) : hash_(hash) {}
  void Add(const uint8_t* bytes, size_t length) {
    while (length > 0 && pending_ > 0 && pending_ < 8) {
      buffer_[pending_++] = *bytes++;
      --length;
    }
    if (pending_ == 8) {
      hash_ = Stamp(buffer_, 8, hash_);
      pending_ = 0;
    }
    const size_t whole = length / 8 * 8;
    hash_ = Stamp(bytes, whole, hash_);
    for (size_t i = whole; i < length; ++i) buffer_[pending_++] = bytes[i];
  }
  uint64_t Finish() const { return Stamp(buffer_, pending_, hash_); }

 private:
  uint64_t hash_;
  uint8_t buffer_[8] = {};
  size_t pending_ = 0;
};

}  // namespace CharPostingsFormat
}  // namespace Internal
}  // namespace Query

#endif  // VN_SFX_CHAR_POSTINGS_FORMAT_H_
