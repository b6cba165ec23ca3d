// The term followers file (IndexFile::kHanziTermNext,
// docs/formats/term_next.md), shared by the reader (sfx/term_next_file.h)
// and the writer (indexer/term_next_writer.h). Optional: for every short
// keyword that many names of the Chinese-character index's root section
// match, it holds the characters after the keyword's last term
// (sfx/term_followers.h) and the names they lead to, per span of name ids,
// so that such a keystroke reads one record instead of thousands of texts.
// Integers little-endian, offsets absolute.
//
//   header, 64 bytes at offset 0:
//     0   4  magic "VNNX"
//     4   4  version (1)
//     8   8  suffixIndexSize   size in bytes of the suffix index file the
//                              file was built with (IndexFile::kHanziSuffixIndex)
//    16   8  suffixIndexStamp  its stamp (sfx/suffix_index_stamp.h)
//    24   4  nameCount         name ids 0 .. nameCount - 1
//    28   4  threshold         a keyword is held when at least this many
//                              root names match it
//    32   4  maxLength         held keywords have 1 .. maxLength units (<= 8)
//    36   4  spanCount         spans of name ids, 1 .. kMaxSpans
//    40   4  keywordCount
//    44   4  spanTableOffset   64: right after the header
//    48   4  keywordTableOffset  right after the span table
//    52   4  recordsOffset     right after the keyword table; the records
//                              run to the end of the file
//    56   8  zero
//
//   span table: spanCount + 1 ascending name ids, the first 0 and the last
//   nameCount; span s is [table[s], table[s + 1]) (the builder's: one
//   column of the feature index each).
//
//   keyword table: keywordCount records of 24 bytes, ascending by units:
//     0 16  units   the keyword in index form, 8 units, unused ones zero
//    16  4  offset  of its record
//    20  4  length  of its record in bytes
//
//   keyword record: spanCount span entries of 12 bytes, then the followers:
//     0  4  names      root names of the span that match the keyword
//     4  4  followers  number of its follower entries
//     8  4  first      index of its first follower entry in the record's
//                      follower list (right after the span entries)
//   follower entry, 6 bytes: unit (2), names (4): the names of the span
//   whose matches the unit follows; a span's entries by names, most
//   first, ties by unit ascending, every follower of the span.
//
// Only keywords of Chinese characters (IsHeldUnit) are held: a Latin name
// holds too many frequent letter sequences. A keyword of 1 .. maxLength
// such units that the file does not hold is matched by fewer than
// `threshold` root names.
#ifndef VN_SFX_TERM_NEXT_FORMAT_H_
#define VN_SFX_TERM_NEXT_FORMAT_H_

#include <cstdint>

namespace Query {
namespace Internal {
namespace TermNextFormat {

constexpr char kMagic[4] = {'V', 'N', 'N', 'X'};
constexpr uint32_t kVersion = 1;

constexpr uint32_t kHeaderSize = 64;
constexpr uint32_t kMagicOffset = 0;
constexpr uint32_t kVersionOffset = 4;
constexpr uint32_t kSuffixIndexSizeOffset = 8;
constexpr uint32_t kSuffixIndexStampOffset = 16;
constexpr uint32_t kNameCountOffset = 24;
constexpr uint32_t kThresholdOffset = 28;
constexpr uint32_t kMaxLengthOffset = 32;
constexpr uint32_t kSpanCountOffset = 36;
constexpr uint32_t kKeywordCountOffset = 40;
constexpr uint32_t kSpanTableOffsetOffset = 44;
constexpr uint32_t kKeywordTableOffsetOffset = 48;
constexpr uint32_t kRecordsOffsetOffset = 52;
constexpr uint32_t kZeroOffset = 56;

constexpr uint32_t kMaxKeywordUnits = 8;
constexpr uint32_t kMaxSpans = 256;
constexpr uint32_t kKeywordEntrySize = 24;
constexpr uint32_t kKeywordRecordOffsetOffset = 16;
constexpr uint32_t kKeywordRecordLengthOffset = 20;
constexpr uint32_t kSpanEntrySize = 12;
constexpr uint32_t kSpanNamesOffset = 0;
constexpr uint32_t kSpanFollowersOffset = 4;
constexpr uint32_t kSpanFirstOffset = 8;
constexpr uint32_t kFollowerSize = 6;

// The units a held keyword is made of: the CJK unified ideographs, their
// extension A and the compatibility ideographs.
constexpr bool IsHeldUnit(char16_t u) {
  return (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x4E00 && u <= 0x9FFF) ||
         (u >= 0xF900 && u <= 0xFAFF);
}

}  // namespace TermNextFormat
}  // namespace Internal
}  // namespace Query

#endif  // VN_SFX_TERM_NEXT_FORMAT_H_
