// The term followers file's quick check (sfx/term_next_format.h).
#include <string>

#include "indexer/check/check_files.h"
#include "sfx/area_term_next_format.h"
#include "sfx/term_next_format.h"

using VnBase::Status;

namespace Indexer {
namespace {

namespace tn = Query::Internal::TermNextFormat;
namespace an = Query::Internal::AreaTermNextFormat;

}  // namespace

// Checks the file front to back and returns the first fault. The header comes first, since the
// counts read there fix where each table must start and how many entries the loops read. The span
// table is then checked on its own, and one loop takes every keyword entry together with the
// record it points to.
Status CheckTermNext(const CheckedFile& f, const CheckedFile& index, uint32_t features) {
  const std::string& n = f.name;
  VN_RETURN_IF_FAILED(f.Need(0, tn::kHeaderSize, "header"));
  if (f.bytes.compare(0, sizeof tn::kMagic, tn::kMagic, sizeof tn::kMagic) != 0)
    return Fault(n, tn::kMagicOffset, "no term followers magic");
  uint32_t version = 0, names = 0, threshold = 0, length = 0, spans = 0, keywords = 0;
  uint32_t spanTable = 0, keywordTable = 0, records = 0;
  uint64_t reserved = 0;
  VN_RETURN_IF_FAILED(f.U32(tn::kVersionOffset, "header", version));
  if (version != tn::kVersion)
    return Fault(n, tn::kVersionOffset, "version " + std::to_string(version) + ", not 1");
  VN_RETURN_IF_FAILED(
      CheckBuiltFor(f, tn::kSuffixIndexSizeOffset, tn::kSuffixIndexStampOffset, index));
  VN_RETURN_IF_FAILED(f.U32(tn::kNameCountOffset, "header", names));
  VN_RETURN_IF_FAILED(f.U32(tn::kThresholdOffset, "header", threshold));
  VN_RETURN_IF_FAILED(f.U32(tn::kMaxLengthOffset, "header", length));
  VN_RETURN_IF_FAILED(f.U32(tn::kSpanCountOffset, "header", spans));
  VN_RETURN_IF_FAILED(f.U32(tn::kKeywordCountOffset, "header", keywords));
  VN_RETURN_IF_FAILED(f.U32(tn::kSpanTableOffsetOffset, "header", spanTable));
  VN_RETURN_IF_FAILED(f.U32(tn::kKeywordTableOffsetOffset, "header", keywordTable));
  VN_RETURN_IF_FAILED(f.U32(tn::kRecordsOffsetOffset, "header", records));
  VN_RETURN_IF_FAILED(f.U64(tn::kZeroOffset, "header", reserved));
  if (reserved != 0) return Fault(n, tn::kZeroOffset, "reserved header bytes are not zero");
  if (names != features)
    return Fault(n, tn::kNameCountOffset,
                 "name count " + std::to_string(names) + " is not the feature index's " +
                     std::to_string(features));
  if (threshold == 0) return Fault(n, tn::kThresholdOffset, "threshold 0");
  if (length < 1 || length > tn::kMaxKeywordUnits)
    return Fault(n, tn::kMaxLengthOffset, "keywords of " + std::to_string(length) + " units");
  if (spans < 1 || spans > tn::kMaxSpans)
    return Fault(n, tn::kSpanCountOffset, std::to_string(spans) + " spans");
  if (spanTable != tn::kHeaderSize)
    return Fault(n, tn::kSpanTableOffsetOffset, "span table not right after the header");
  // One bound more than there are spans, four bytes each: 3 spans take 4 bounds, so the keyword
  // table starts 16 bytes after the span table does.
  if (keywordTable != uint64_t{spanTable} + 4ull * (spans + 1))
    return Fault(n, tn::kKeywordTableOffsetOffset, "keyword table not after the span table");
  // Computed in 64 bits, so a keyword count whose table would pass 4 GiB cannot wrap round to
  // match the 32-bit `records`. The two equalities also put `records` after `spanTable`, so the
  // subtraction below cannot go negative.
  if (records != uint64_t{keywordTable} + uint64_t{tn::kKeywordEntrySize} * keywords)
    return Fault(n, tn::kRecordsOffsetOffset, "records not after the keyword table");
  VN_RETURN_IF_FAILED(f.Need(spanTable, records - spanTable, "tables"));
  // With 10 names and 2 spans, the bounds 0, 4, 10 pass, and so do 0, 0, 10 with an empty first
  // span, while 0, 12, 10 fails at the last bound, which is below the one before.
  for (uint32_t s = 0, before = 0; s <= spans; ++s) {
    uint32_t bound = 0;
    VN_RETURN_IF_FAILED(f.U32(spanTable + 4ull * s, "span table", bound));
    if ((s == 0 && bound != 0) || (s == spans && bound != names) || bound < before)
      return Fault(n, spanTable + 4ull * s, "span bounds do not ascend from 0 to the name count");
    before = bound;
  }
  // Keywords ascending, each of 1 .. length units and no space; records
  // one after another to the end, each its span entries and followers.
  std::u16string previous;
  // Where the next record must start. It moves on by each record's length, so gaps and overlaps
  // are refused; with no keywords the file must end at `records`.
  uint64_t expected = records;
  for (uint32_t k = 0; k < keywords; ++k) {
    const uint64_t at = keywordTable + uint64_t{tn::kKeywordEntrySize} * k;
    std::u16string key;
    bool ended = false;
    // Reads every unit slot of the entry instead of stopping at the first zero, so that nothing
    // can follow the padding: a held unit, a zero and another held unit is a fault at the third. A
    // key that fills all slots has no zero.
    for (uint32_t i = 0; i < tn::kMaxKeywordUnits; ++i) {
      uint16_t u = 0;
      VN_RETURN_IF_FAILED(f.U16(at + 2 * i, "keyword", u));
      if (u == 0) {
        ended = true;
      } else if (ended || !tn::IsHeldUnit(static_cast<char16_t>(u))) {
        return Fault(n, at, "keyword with a zero or a unit not a Chinese character inside");
      } else {
        key.push_back(static_cast<char16_t>(u));
      }
    }
    if (key.empty() || key.size() > length)
      return Fault(n, at, "keyword of " + std::to_string(key.size()) + " units");
    // The order is strict, so a duplicate keyword is refused too; a keyword sorts before a longer
    // one that begins with it.
    if (k > 0 && !(previous < key)) return Fault(n, at, "keywords not ascending");
    previous = key;
    uint32_t offset = 0, bytes = 0;
    VN_RETURN_IF_FAILED(f.U32(at + tn::kKeywordRecordOffsetOffset, "keyword", offset));
    VN_RETURN_IF_FAILED(f.U32(at + tn::kKeywordRecordLengthOffset, "keyword", bytes));
    if (offset != expected) return Fault(n, at, "record not right after the one before");
    VN_RETURN_IF_FAILED(f.Need(offset, bytes, "record"));
    const uint64_t heads = uint64_t{tn::kSpanEntrySize} * spans;
    uint64_t followers = 0, matched = 0;
    // Skipped when the record is too short for its span entries, so no entry is read past the
    // record's end. `followers` then stays 0 and the length comparison below reports the fault.
    for (uint32_t s = 0; s < spans && heads <= bytes; ++s) {
      const uint64_t e = offset + uint64_t{tn::kSpanEntrySize} * s;
      uint32_t spanNames = 0, count = 0, first = 0;
      VN_RETURN_IF_FAILED(f.U32(e + tn::kSpanNamesOffset, "record", spanNames));
      VN_RETURN_IF_FAILED(f.U32(e + tn::kSpanFollowersOffset, "record", count));
      VN_RETURN_IF_FAILED(f.U32(e + tn::kSpanFirstOffset, "record", first));
      // `first` counts followers within this record, not bytes: spans with 2, 0 and 3 followers
      // must hold 0, 2 and 2, and the record then has 5 followers after its span entries.
      if (first != followers) return Fault(n, e, "span's followers not after the span before");
      followers += count;
      matched += spanNames;
    }
    if (heads + followers * tn::kFollowerSize != bytes)
      return Fault(n, offset, "record length is not its span entries and followers");
    // The threshold applies to the sum over the spans, so a single span may have fewer names.
    if (matched < threshold)
      return Fault(n, offset, "keyword matched by fewer names than the threshold");
    expected = uint64_t{offset} + bytes;
  }
  if (expected != f.size()) return Fault(n, expected, "bytes after the last record");
  return Status();
}

// Checks the outer header and the area table, then hands each area's part to CheckTermNext as a
// file of its own. Every part is held to the same `index` and `features`, so its name count is
// that of the whole feature index, not of the area.
Status CheckAreaTermNext(const CheckedFile& f, const CheckedFile& index, uint32_t features,
                         uint32_t areas) {
  const std::string& n = f.name;
  VN_RETURN_IF_FAILED(f.Need(0, an::kHeaderSize, "header"));
  if (f.bytes.compare(0, sizeof an::kMagic, an::kMagic, sizeof an::kMagic) != 0)
    return Fault(n, an::kMagicOffset, "no area term followers magic");
  uint32_t version = 0, names = 0, count = 0, table = 0;
  VN_RETURN_IF_FAILED(f.U32(an::kVersionOffset, "header", version));
  if (version != an::kVersion)
    return Fault(n, an::kVersionOffset, "version " + std::to_string(version) + ", not 1");
  VN_RETURN_IF_FAILED(
      CheckBuiltFor(f, an::kSuffixIndexSizeOffset, an::kSuffixIndexStampOffset, index));
  VN_RETURN_IF_FAILED(f.U32(an::kNameCountOffset, "header", names));
  VN_RETURN_IF_FAILED(f.U32(an::kAreaCountOffset, "header", count));
  VN_RETURN_IF_FAILED(f.U32(an::kAreaTableOffsetOffset, "header", table));
  for (uint32_t i = 0; i < an::kZeroSize; ++i)
    if (f.bytes[an::kZeroOffset + i] != 0)
      return Fault(n, an::kZeroOffset, "reserved header bytes are not zero");
  if (names != features)
    return Fault(n, an::kNameCountOffset,
                 "name count " + std::to_string(names) + " is not the feature index's " +
                     std::to_string(features));
  if (table != an::kHeaderSize)
    return Fault(n, an::kAreaTableOffsetOffset, "area table not right after the header");
  const uint64_t tableEnd = table + uint64_t{an::kAreaEntrySize} * count;
  VN_RETURN_IF_FAILED(f.Need(table, tableEnd - table, "area table"));
  // Areas ascending below the area count, not the root; each part right
  // after the one before, a whole term followers file of the same index.
  uint64_t expected = tableEnd;
  for (uint32_t i = 0, before = 0; i < count; ++i) {
    const uint64_t at = table + uint64_t{an::kAreaEntrySize} * i;
    uint32_t area = 0, offset = 0, length = 0;
    VN_RETURN_IF_FAILED(f.U32(at + an::kAreaOffset, "area table", area));
    VN_RETURN_IF_FAILED(f.U32(at + an::kAreaFileOffset, "area table", offset));
    VN_RETURN_IF_FAILED(f.U32(at + an::kAreaFileLengthOffset, "area table", length));
    // With 5 areas, the entries 1, 3, 4 pass; 3, 3 fails as a repeat and 5 as out of range. Areas
    // may be left out of the table.
    if (area == 0 || area >= areas || (i > 0 && area <= before))
      return Fault(n, at,
                   "area " + std::to_string(area) + " not ascending below the " +
                       std::to_string(areas) + " areas past the root");
    before = area;
    if (offset != expected) return Fault(n, at, "area's part not right after the one before");
    VN_RETURN_IF_FAILED(f.Need(offset, length, "area's part"));
    // The part is a copy whose offsets start at 0, as CheckTermNext needs for its table offsets.
    // Its faults therefore count from the part's start, and the name gives that start: byte 40 of
    // a part at 1000 is byte 1040 of the file.
    CheckedFile part;
    part.name = n + " (area " + std::to_string(area) + "'s part at " + std::to_string(offset) + ")";
    part.bytes = f.bytes.substr(offset, length);
    VN_RETURN_IF_FAILED(CheckTermNext(part, index, features));
    expected = uint64_t{offset} + length;
  }
  if (expected != f.size()) return Fault(n, expected, "bytes after the last area's part");
  return Status();
}

}  // namespace Indexer
