// Checks of the range keys files: their structure and the suffix index
// they were written for, and (deep) every key's range against the texts of
// the entries at and around its ends.
#include <vector>

#include "indexer/check/check_files.h"
#include "indexer/check/check_texts.h"
#include "indexset/index_set_manifest.h"
#include "sfx/range_keys_format.h"
#include "sfx/suffix_index_format.h"

using VnBase::Status;

namespace Indexer {
namespace {

namespace rk = Query::Internal::RangeKeysFormat;
namespace sx = Query::Internal::SuffixIndexFormat;

// A stretch of a key's range with one follower.
struct Run {
  // The 16-bit text unit that follows the key. Units strictly ascend within one value, so a
  // follower has at most one run.
  uint16_t unit;
  // Stored as 16 bits in the file and widened here, so sums and subtractions on entry indexes stay
  // in 32 bits.
  uint32_t count;
};

// One section of the suffix index: where its array is and its entries.
struct ArrayOf {
  // saOffset stays 0 for a record that has no section. count is in entries, not bytes.
  uint32_t saOffset = 0, count = 0;
};

// Fills one element per section record, including records without a section, so that out[s] always
// belongs to record s of the index.
Status Arrays(const CheckedFile& index, std::vector<ArrayOf>& out) {
  uint32_t first = 0, table = 0;
  VN_RETURN_IF_FAILED(index.U32(0, "header", first));
  VN_RETURN_IF_FAILED(index.U32(sx::kSectionTableOffsetOffset, "header", table));
  const uint32_t count = sx::SectionCountOf(first);
  out.assign(count, ArrayOf());
  for (uint32_t a = 0; a < count; ++a) {
    uint32_t length = 0, offset = 0;
    // Widened to 64 bits before the multiplication, so a large table offset or section number
    // cannot wrap round to a valid place.
    const uint64_t at = table + uint64_t{a} * sx::kSectionRecordSize;
    VN_RETURN_IF_FAILED(index.U32(at + sx::kSaLengthOffset, "section table", length));
    VN_RETURN_IF_FAILED(index.U32(at + sx::kSaOffsetOffset, "section table", offset));
    // The recorded length is in bytes. With 4-byte entries, a length of 40 gives a count of 10.
    if (offset != 0) out[a] = {offset, length / sx::kEntrySize};
  }
  return Status();
}

// Calls visit(section, key, begin, end, runs recorded, runs, value offset) for every key of
// every section's directory, after the structure of the header and table.
template <typename Visit>
Status WalkKeys(const CheckedFile& f, const CheckedFile& index, Visit visit) {
  const std::string& n = f.name;
  VN_RETURN_IF_FAILED(f.Need(0, rk::kHeaderSize, "header"));
  if (f.bytes.compare(0, sizeof rk::kMagic, rk::kMagic, sizeof rk::kMagic) != 0)
    return Fault(n, 0, "no range keys magic");
  uint32_t version = 0, sections = 0, table = 0, zero = 0, zero2 = 0;
  VN_RETURN_IF_FAILED(f.U32(4, "header", version));
  if (version != rk::kVersion)
    return Fault(n, 4,
                 "version " + std::to_string(version) + ", not " + std::to_string(rk::kVersion));
  // Compares the suffix index size at 8 and the stamp at 16. It comes before the section counts
  // and ranges are compared, so a file written for another index is reported as that and not as a
  // bad range.
  VN_RETURN_IF_FAILED(CheckBuiltFor(f, 8, 16, index));
  VN_RETURN_IF_FAILED(f.U32(rk::kSectionCountOffset, "header", sections));
  VN_RETURN_IF_FAILED(f.U32(rk::kTableOffsetOffset, "header", table));
  VN_RETURN_IF_FAILED(f.U32(rk::kZeroOffset, "header", zero));
  VN_RETURN_IF_FAILED(f.U32(rk::kZeroOffset + 4, "header", zero2));
  if (zero != 0 || zero2 != 0)
    return Fault(n, rk::kZeroOffset, "reserved header bytes are not zero");
  std::vector<ArrayOf> arrays;
  VN_RETURN_IF_FAILED(Arrays(index, arrays));
  if (sections != arrays.size())
    return Fault(n, rk::kSectionCountOffset,
                 "section count " + std::to_string(sections) + "; " + index.name + " has " +
                     std::to_string(arrays.size()));
  if (table != rk::kHeaderSize)
    return Fault(n, rk::kTableOffsetOffset, "section table does not follow the header");
  const uint64_t tableEnd = table + uint64_t{sections} * rk::kRecordSize;
  VN_RETURN_IF_FAILED(f.Need(table, tableEnd - table, "section table"));
  uint64_t after = tableEnd;  // directories follow the table, one after another
  for (uint32_t s = 0; s < sections; ++s) {
    const uint64_t at = table + uint64_t{s} * rk::kRecordSize;
    uint32_t offset = 0, length = 0;
    VN_RETURN_IF_FAILED(f.U32(at + rk::kRecordOffsetOffset, "section table", offset));
    VN_RETURN_IF_FAILED(f.U32(at + rk::kRecordLengthOffset, "section table", length));
    // Length 0 means the section has no directory. Its offset is not looked at and `after` stays
    // where it was.
    if (length == 0) continue;
    const std::string where = "section " + std::to_string(s);
    // Directories must come in section order, though gaps between them are accepted. If one begins
    // at 100 and has 40 bytes, the next may begin at 140 or later, but not at 139.
    if (offset < after)
      return Fault(n, at, where + ": directory overlaps the table or the one before");
    // Without a section there are no entries for the ranges below to be measured against.
    if (arrays[s].saOffset == 0)
      return Fault(n, at, where + ": a directory for a record without a section");
    VN_RETURN_IF_FAILED(f.Need(offset, length, where + " directory"));
    after = uint64_t{offset} + length;
    const uint32_t count = arrays[s].count;
    VN_RETURN_IF_FAILED(WalkKeyDirectory(
        f, offset, length, [&](const std::string& key, uint64_t valueAt, uint32_t size) -> Status {
          // A value is the two words of the range followed by whole runs. The size is compared
          // first because the subtraction is unsigned and would wrap for a value that is too
          // short.
          if (size < rk::kValueSize || (size - rk::kValueSize) % rk::kRunSize != 0)
            return Fault(n, valueAt, where + ": a value of " + std::to_string(size) + " bytes");
          // Each unit of a key takes two bytes, so an odd size cannot be a key. The deep check
          // halves this size to get the number of units.
          if (key.empty() || key.size() % 2 != 0 || key.size() > 2 * rk::kMaxKeyUnits)
            return Fault(n, valueAt, where + ": a key of " + std::to_string(key.size()) + " bytes");
          uint32_t b = 0, e = 0;
          VN_RETURN_IF_FAILED(f.U32(valueAt, "value", b));
          VN_RETURN_IF_FAILED(f.U32(valueAt + 4, "value", e));
          // The flag shares a word with the range's end, so it has to be cleared before e is
          // compared with anything. A flag with no runs is accepted: it says every entry of the
          // range ends with the key.
          const bool recorded = (e & rk::kRunsFlag) != 0;
          e &= ~rk::kRunsFlag;
          if (!recorded && size != rk::kValueSize)
            return Fault(n, valueAt + 4, where + ": runs without the flag that records them");
          // An empty range is refused too, so visitors may read entries b and e - 1 without a test
          // of their own.
          if (b >= e || e > count)
            return Fault(n, valueAt,
                         where + ": range [" + std::to_string(b) + ", " + std::to_string(e) +
                             ") not inside its " + std::to_string(count) + " entries");
          std::vector<Run> runs;
          uint64_t counted = 0;
          for (uint32_t k = rk::kValueSize; k < size; k += rk::kRunSize) {
            uint16_t unit = 0, entriesOf = 0;
            VN_RETURN_IF_FAILED(f.U16(valueAt + k, "run", unit));
            VN_RETURN_IF_FAILED(f.U16(valueAt + k + 2, "run", entriesOf));
            const Run r{unit, entriesOf};
            // Equal units fail as well as descending ones. A run of no entry would make the deep
            // check look at the entry before its start.
            if (r.count == 0 || (!runs.empty() && r.unit <= runs.back().unit))
              return Fault(n, valueAt + k, where + ": runs not ascending, or of no entry");
            counted += r.count;
            runs.push_back(r);
          }
          // The runs may add up to less than the range. The remaining entries are those whose
          // suffix is the key itself and so has no follower.
          if (counted > e - b)
            return Fault(n, valueAt, where + ": runs of more entries than the range");
          // Reached only when the value has passed every test above, so a visitor can count on b <
          // e <= count and on runs that fit the range.
          return visit(s, arrays[s], key, b, e, recorded, runs, valueAt);
        }));
  }
  return Status();
}

}  // namespace

// Swaps the suffix index ending for the range keys ending, or appends the latter when the name
// does not end that way. The size test comes first so that the subtraction in compare cannot wrap.
std::string RangeKeysName(const std::string& index) {
  const std::string from = Query::FormatEnding(Query::FileFormat::kSuffixIndex);
  const std::string to = Query::FormatEnding(Query::FileFormat::kRangeKeys);
  if (index.size() < from.size() ||
      index.compare(index.size() - from.size(), from.size(), from) != 0) {
    return index + to;
  }
  return index.substr(0, index.size() - from.size()) + to;
}

// The walk itself makes all the structural checks, so the visitor has nothing to add.
Status CheckRangeKeys(const CheckedFile& f, const CheckedFile& index) {
  return WalkKeys(f, index,
                  [](uint32_t, const ArrayOf&, const std::string&, uint32_t, uint32_t, bool,
                     const std::vector<Run>&, uint64_t) { return Status(); });
}

Status CheckRangeKeysAgainstTexts(const CheckedFile& f, const CheckedFile& index,
                                  TextSource& texts) {
  // Both are negative so that they cannot equal a unit, which lies in 0 to 65535.
  constexpr int32_t kEnd = -1, kOther = -2;
  // What follows the key in entry i of the section: its unit, kEnd when
  // the suffix is the key, kOther when the suffix does not begin with it.
  auto follower = [&](const ArrayOf& a, uint32_t i, const std::string& key,
                      int32_t& out) -> Status {
    uint32_t v = 0;
    // An entry packs the name id above an 8-bit position: 0x1203 is position 3 in the text of name
    // 0x12.
    VN_RETURN_IF_FAILED(index.U32(a.saOffset + uint64_t{i} * sx::kEntrySize, "entry", v));
    std::u16string units;
    // Set before the early returns, so a name without a text, a text that is too short and a
    // differing unit all give kOther with an OK status.
    out = kOther;
    if (!texts.SearchText(v >> 8, units)) return Status();
    const size_t pos = v & 0xFF, k = key.size() / 2;
    if (pos + k > units.size()) return Status();
    for (size_t u = 0; u < k; ++u) {
      // Key bytes are high byte first: 0x01, 0x41 is unit 0x0141. The casts to uint8_t keep a byte
      // of 0x80 or more from being sign-extended.
      const char16_t want = static_cast<char16_t>(static_cast<uint8_t>(key[2 * u]) << 8 |
                                                  static_cast<uint8_t>(key[2 * u + 1]));
      if (units[pos + u] != want) return Status();
    }
    out = pos + k == units.size() ? kEnd : units[pos + k];
    return Status();
  };
  // Entries are in suffix order (the suffix index's deep check), so a
  // range, and each stretch of it, is exact when its two ends are right
  // and the entries beside the range do not begin with the key.
  return WalkKeys(f, index,
                  [&](uint32_t s, const ArrayOf& a, const std::string& key, uint32_t b, uint32_t e,
                      bool recorded, const std::vector<Run>& runs, uint64_t valueAt) -> Status {
                    const std::string where = "section " + std::to_string(s);
                    int32_t first = kOther, last = kOther, before = kOther, after = kOther;
                    VN_RETURN_IF_FAILED(follower(a, b, key, first));
                    VN_RETURN_IF_FAILED(follower(a, e - 1, key, last));
                    // A range that touches an end of the section has no neighbour there. The
                    // kOther it was set to then stands for "does not begin with the key".
                    if (b > 0) VN_RETURN_IF_FAILED(follower(a, b - 1, key, before));
                    if (e < a.count) VN_RETURN_IF_FAILED(follower(a, e, key, after));
                    if (first == kOther || last == kOther || before != kOther || after != kOther)
                      return Fault(f.name, valueAt,
                                   where + ": range is not the entries that begin with its key");
                    if (!recorded) return Status();
                    uint32_t at = e;
                    // Steps back from e over all runs to the first entry that has a follower. The
                    // walk has checked that the runs fit, so this cannot pass b.
                    for (const Run& r : runs) at -= r.count;
                    std::vector<std::pair<uint32_t, int32_t>> ends;  // entry, its follower
                    // A suffix equal to the key sorts before longer ones, so those entries lead
                    // the range. For [10, 20) with runs of 3 and 4, at is 13: entries 10 and 12
                    // must end with the key, 13 and 15 must have the first unit, 16 and 19 the
                    // second.
                    if (at > b) ends.insert(ends.end(), {{b, kEnd}, {at - 1, kEnd}});
                    for (const Run& r : runs) {
                      ends.insert(ends.end(), {{at, r.unit}, {at + r.count - 1, r.unit}});
                      at += r.count;
                    }
                    for (const auto& end : ends) {
                      int32_t u = kOther;
                      VN_RETURN_IF_FAILED(follower(a, end.first, key, u));
                      if (u != end.second)
                        return Fault(f.name, valueAt,
                                     where + ": a run is not the entries its unit follows");
                    }
                    return Status();
                  });
}

}  // namespace Indexer
