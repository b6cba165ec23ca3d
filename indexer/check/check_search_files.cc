// Checks of the suffix index, pad, character postings and name text files.
#include <unordered_map>

#include "indexer/check/check_files.h"
#include "indexer/check/check_texts.h"
#include "keyword/keyword_generator_config.h"
#include "kpad/pad_format.h"
#include "mapdata/map_file_set.h"
#include "mapdata/query_data_reader.h"
#include "sfx/char_postings_format.h"
#include "sfx/name_texts_format.h"
#include "sfx/suffix_index_format.h"

using VnBase::Status;

namespace Indexer {
namespace {

namespace sx = Query::Internal::SuffixIndexFormat;
namespace pf = Query::Internal::PadFormat;
namespace cp = Query::Internal::CharPostingsFormat;
namespace nt = Query::Internal::NameTextsFormat;

using Text = CheckedText;

// The first `bytes` bytes of a suffix, units high byte first.
std::string SuffixBytes(const std::u16string& units, uint32_t from, size_t bytes) {
  // Gives the suffix in the byte form of directory keys, so the two can be compared directly. A
  // suffix with fewer bytes than asked for comes back short and therefore never equals a longer
  // key.
  std::string out;
  for (uint32_t i = from; i < units.size() && out.size() < bytes; ++i) {
    out += static_cast<char>(units[i] >> 8);
    out += static_cast<char>(units[i] & 0xFF);
  }
  // Units add two bytes at a time, so an odd `bytes` overshoots by one, which is cut off here.
  return out.substr(0, bytes);
}

// Works in two passes. The first proves that each entry is a marked position and that the suffixes
// are in order; the second relies on that order to judge each directory range by its ends alone.
Status CheckSection(const CheckedFile& f, TextSource& texts, uint32_t area,
                    const sx::SectionRecord& s, uint32_t features) {
  const std::string& n = f.name;
  std::string where = "section of area " + std::to_string(area);
  if (s.saLength % sx::kEntrySize != 0) {
    return Fault(n, s.saOffset, where + ": array length is no multiple of 4");
  }
  VN_RETURN_IF_FAILED(f.Need(s.saOffset, s.saLength, where + " suffix array"));
  uint32_t count = s.saLength / sx::kEntrySize;
  // The decoded entries are kept for the directory pass, which looks them up by index.
  std::vector<std::pair<uint32_t, uint32_t>> entries(count);
  std::u16string previous;
  for (uint32_t e = 0; e < count; ++e) {
    uint64_t at = s.saOffset + uint64_t{e} * sx::kEntrySize;
    uint32_t v = 0;
    VN_RETURN_IF_FAILED(f.U32(at, "entry", v));
    uint32_t id = sx::EntryNameId(v), pos = sx::EntryCharPos(v);
    // Tested before the text is fetched, because the id is what selects it.
    if (id >= features) return Fault(n, at, where + ": entry names no name id");
    const Text& t = texts.Of(id);
    // The length test must come first, since it keeps pos inside the marks.
    if (pos >= t.units.size() || !t.marks[pos]) {
      return Fault(
          n, at, where + ": entry is no marked position of name " + std::to_string(id) + "'s text");
    }
    std::u16string suffix = t.units.substr(pos);
    // Units compare as unsigned 16-bit values, and a suffix sorts before any longer one it begins.
    // Equal suffixes are accepted, as different names may end alike.
    if (e > 0 && suffix < previous) {
      return Fault(n, at, where + ": entry " + std::to_string(e) + " is out of order");
    }
    previous = suffix;
    entries[e] = {id, pos};
  }
  // A section may do without a directory. Its array has been fully checked by now.
  if (s.dirLength == 0) return Status();
  // Must be called with e below count, as it indexes the entries without a test.
  auto starts = [&](uint32_t e, const std::string& key) {
    return SuffixBytes(texts.Of(entries[e].first).units, entries[e].second, key.size()) == key;
  };
  return WalkKeyDirectory(
      f, s.dirOffset, s.dirLength, [&](const std::string& key, uint64_t at, uint32_t len) {
        if (len != sx::kDirectoryValueSize) {
          return Fault(n, at, where + ": directory value of " + std::to_string(len) + " bytes");
        }
        uint32_t b = 0, e = 0;
        VN_RETURN_IF_FAILED(f.U32(at, "value", b));
        VN_RETURN_IF_FAILED(f.U32(at + 4, "value", e));
        // For [3, 7) of 10 entries this looks at 3 and 6, which must begin with the key, and at 2
        // and 7, which must not. The bounds come first so that short-circuiting keeps every index
        // inside the array. An empty range [3, 3) skips the inner pair and tests only 2 and 3.
        bool exact = b <= e && e <= count && (b == e || (starts(b, key) && starts(e - 1, key))) &&
                     (b == 0 || !starts(b - 1, key)) && (e == count || !starts(e, key));
        if (!exact) {
          return Fault(n, at,
                       where + ": directory range [" + std::to_string(b) + ", " +
                           std::to_string(e) + ") is not the entries that begin with its key");
        }
        return Status();
      });
}

}  // namespace

// Shared by the files that are derived from a suffix index. Each records the index's size and a
// stamp, and the caller passes the offsets of the two because their headers differ.
Status CheckBuiltFor(const CheckedFile& f, uint64_t sizeAt, uint64_t stampAt,
                     const CheckedFile& index) {
  const std::string& n = f.name;
  uint32_t first = 0, sectionTable = 0;
  VN_RETURN_IF_FAILED(index.U32(0, "header", first));
  const uint32_t sections = sx::SectionCountOf(first);
  VN_RETURN_IF_FAILED(index.U32(sx::kSectionTableOffsetOffset, "header", sectionTable));
  const uint64_t sectionBytes = uint64_t{sections} * sx::kSectionRecordSize;
  // The stamp below reads the section table through a raw pointer, so the whole table must be
  // known to lie in the file first.
  VN_RETURN_IF_FAILED(index.Need(sectionTable, sectionBytes, "section table"));
  const uint8_t* ib = reinterpret_cast<const uint8_t*>(index.bytes.data());
  // The stamp of the header is fed into the stamp of the section table, so a single value covers
  // both. The suffix arrays and directories are not read for it.
  const uint64_t stamp = cp::Stamp(ib + sectionTable, static_cast<size_t>(sectionBytes),
                                   cp::Stamp(ib, sx::kHeaderSize));
  uint64_t builtSize = 0, builtStamp = 0;
  VN_RETURN_IF_FAILED(f.U64(sizeAt, "header", builtSize));
  // Size goes before stamp because its message can say how the two files differ, while a stamp
  // only shows that they do.
  if (builtSize != index.size()) {
    return Fault(n, sizeAt,
                 "built for a suffix index of " + std::to_string(builtSize) + " bytes; " +
                     index.name + " has " + std::to_string(index.size()));
  }
  VN_RETURN_IF_FAILED(f.U64(stampAt, "header", builtStamp));
  if (builtStamp != stamp) {
    return Fault(
        n, stampAt,
        "built for another " + index.name + ": the stamp of its header and section table differs");
  }
  return Status();
}

Status CheckSuffixIndex(const CheckedFile& f, const std::string& dir, const std::string& qdxName,
                        const std::string& fidName, const CheckedAreas& areas, uint32_t features) {
  const std::string& n = f.name;
  VN_RETURN_IF_FAILED(f.Need(0, sx::kHeaderSize, "header"));
  uint32_t first = 0, table = 0;
  VN_RETURN_IF_FAILED(f.U32(0, "header", first));
  uint32_t sections = sx::SectionCountOf(first);
  VN_RETURN_IF_FAILED(f.U32(sx::kSectionTableOffsetOffset, "header", table));
  // There is one record per area, with or without a section, so a record's place in the table is
  // its area number.
  if (sections != areas.parent.size()) {
    return Fault(n, 0,
                 "section count " + std::to_string(sections) + " is not the area count " +
                     std::to_string(areas.parent.size()));
  }
  if (table == 0) return Fault(n, sx::kSectionTableOffsetOffset, "no section table");
  // Covers all records at once. The decoding in the loop below takes a raw pointer and depends on
  // this.
  VN_RETURN_IF_FAILED(f.Need(table, uint64_t{sections} * sx::kSectionRecordSize, "section table"));
  TextSource texts;
  VN_RETURN_IF_FAILED(texts.Open(f, dir, qdxName, fidName));
  for (uint32_t a = 0; a < sections; ++a) {
    uint64_t at = table + uint64_t{a} * sx::kSectionRecordSize;
    sx::SectionRecord s =
        sx::DecodeSectionRecord(reinterpret_cast<const uint8_t*>(f.bytes.data()) + at);
    // An array offset of 0 marks an area without a section. Both lengths must then be 0 as well,
    // so that no reader takes the record for a real one.
    if (s.saOffset == 0) {
      if (s.saLength != 0 || s.dirLength != 0) {
        return Fault(n, at, "area " + std::to_string(a) + " has no section but a length");
      }
      continue;
    }
    VN_RETURN_IF_FAILED(CheckSection(f, texts, a, s, features));
  }
  return Status();
}

// Goes through the file in the order in which its parts depend on each other: the alphabet size
// fixes where the deep block may be and how long each value is, and the counts fix the size of the
// cell table.
Status CheckPad(const CheckedFile& f, const CheckedAreas& areas, uint32_t categories) {
  const std::string& n = f.name;
  VN_RETURN_IF_FAILED(f.Need(0, pf::kHeaderSize, "header"));
  uint32_t areaCount = 0, categoryCount = 0, alphabet = 0, cells = 0;
  VN_RETURN_IF_FAILED(f.U32(pf::kAreaCountOffset, "header", areaCount));
  VN_RETURN_IF_FAILED(f.U32(pf::kCategoryCountOffset, "header", categoryCount));
  VN_RETURN_IF_FAILED(f.U32(pf::kAlphabetSizeOffset, "header", alphabet));
  VN_RETURN_IF_FAILED(f.U32(pf::kCellTableOffsetOffset, "header", cells));
  // The table has a cell for every pair of area and category, so both counts must match the other
  // files for a cell number to mean the same pair.
  if (areaCount != areas.parent.size() || categoryCount != categories) {
    return Fault(n, 0,
                 "cell table of " + std::to_string(areaCount) + " x " +
                     std::to_string(categoryCount) + " is not areas x categories");
  }
  if (alphabet > pf::kMaxAlphabetSize) {
    return Fault(n, pf::kAlphabetSizeOffset, "alphabet too large");
  }
  VN_RETURN_IF_FAILED(f.Need(pf::kAlphabetOffset, uint64_t{alphabet} * 2, "alphabet"));
  // Starts at the second letter, so an alphabet of none or one passes without a comparison.
  for (uint32_t j = 1; j < alphabet; ++j) {
    uint64_t at = pf::kAlphabetOffset + uint64_t{j} * 2;
    // Letters are stored low byte first, unlike the units in directory keys: bytes 0x41, 0x01 are
    // 0x0141.
    uint32_t prev = f.U8(at - 2) | f.U8(at - 1) << 8, cur = f.U8(at) | f.U8(at + 1) << 8;
    if (cur <= prev) return Fault(n, at, "alphabet is not strictly ascending");
  }
  // The deep block, when the pad has one before its cell table.
  const uint64_t deepAt = pf::kAlphabetOffset + uint64_t{alphabet} * 2;
  uint32_t tag = 0;
  // The block is optional. It counts as present only if it fits between the alphabet and the cell
  // table and carries the tag; otherwise the pad is taken as one without it, and that is no fault.
  if (cells >= deepAt + pf::kDeepBlockSize &&
      f.U32(deepAt + pf::kDeepTagOffset, "deep block", tag).ok() && tag == pf::kDeepTag) {
    uint32_t depth = 0, threshold = 0, ranges = 0;
    VN_RETURN_IF_FAILED(f.U32(deepAt + pf::kDeepDepthOffset, "deep block", depth));
    VN_RETURN_IF_FAILED(f.U32(deepAt + pf::kDeepThresholdOffset, "deep block", threshold));
    VN_RETURN_IF_FAILED(f.U32(deepAt + pf::kDeepRangesOffset, "deep block", ranges));
    // A threshold of 0 is refused, and ranges is a switch that holds 0 or 1.
    if (depth > pf::kMaxKeywordLength || threshold == 0 || ranges > pf::kRangesOfSection) {
      return Fault(n, deepAt,
                   "deep block of depth " + std::to_string(depth) + ", threshold " +
                       std::to_string(threshold) + " and ranges " + std::to_string(ranges) +
                       " (depth at most " + std::to_string(pf::kMaxKeywordLength) +
                       ", threshold at least 1, ranges 0 or 1)");
    }
  }
  // The product is formed in 64 bits, so two large counts cannot wrap to a small table.
  VN_RETURN_IF_FAILED(
      f.Need(cells, uint64_t{areaCount} * categoryCount * pf::kCellSize, "cell table"));
  // Values have one flag per letter, so their size follows from the alphabet and is the same in
  // every cell.
  uint32_t valueSize = pf::ValueSize(alphabet);
  for (uint64_t cell = 0; cell < uint64_t{areaCount} * categoryCount; ++cell) {
    uint64_t at = cells + cell * pf::kCellSize;
    uint32_t offset = 0, length = 0;
    VN_RETURN_IF_FAILED(f.U32(at, "cell", offset));
    VN_RETURN_IF_FAILED(f.U32(at + 4, "cell", length));
    // An empty cell has no directory, and therefore does not need the empty keyword either.
    if (length == 0) continue;
    // Cells lie area by area: with 10 categories, cell 23 is area 2, category 3. A category count
    // of 0 never gets here, since the loop then has no rounds.
    std::string where =
        "cell " + std::to_string(cell / categoryCount) + "/" + std::to_string(cell % categoryCount);
    // Written as a subtraction after the offset test, so that neither a sum nor the difference can
    // wrap.
    if (offset > f.size() || length > f.size() - offset) {
      return Fault(n, at, where + ": directory passes the end of the file");
    }
    // Set by the visitor when it meets the empty key and read only after the walk has ended, as
    // the key may be missing altogether.
    bool root = false;
    VN_RETURN_IF_FAILED(
        WalkKeyDirectory(f, offset, length, [&](const std::string& key, uint64_t v, uint32_t len) {
          if (key.empty()) root = true;
          if (len != valueSize) {
            return Fault(n, v,
                         where + ": value of " + std::to_string(len) + " bytes, not " +
                             std::to_string(valueSize));
          }
          for (char c : key) {
            // Key bytes are indexes into the alphabet, not characters. The cast matters where char
            // is signed: 0x80 would otherwise be negative and pass.
            if (static_cast<uint8_t>(c) >= alphabet) {
              return Fault(n, v, where + ": key outside the alphabet");
            }
          }
          // Looks at the bits left over after the last letter's flag, up to the end of the value.
          // Bits count from the low end of each byte, so bit 13 is bit 5 of byte 1.
          for (uint32_t bit = pf::kFirstFlagBit + alphabet; bit < len * 8; ++bit) {
            if ((f.U8(v + bit / 8) >> (bit % 8)) & 1) {
              return Fault(n, v + bit / 8, where + ": flag beyond the alphabet");
            }
          }
          return Status();
        }));
    // A cell that has a directory must hold a value for the empty key, the state before anything
    // is typed.
    if (!root) return Fault(n, offset, where + ": the empty keyword has no value");
  }
  return Status();
}

// Proves that the character runs tile the postings exactly: they start at posting 0, follow each
// other without gap or overlap, and end at the last one.
Status CheckCharPostings(const CheckedFile& f, const CheckedFile& index, uint32_t features) {
  const std::string& n = f.name;
  VN_RETURN_IF_FAILED(f.Need(0, cp::kHeaderSize, "header"));
  if (f.bytes.compare(0, sizeof cp::kMagic, cp::kMagic, sizeof cp::kMagic) != 0) {
    return Fault(n, cp::kMagicOffset, "no postings magic");
  }
  uint32_t version = 0;
  VN_RETURN_IF_FAILED(f.U32(cp::kVersionOffset, "header", version));
  if (version != cp::kVersion) {
    return Fault(n, cp::kVersionOffset, "version " + std::to_string(version) + ", not 1");
  }
  // Comes before the name count and the postings, so that a file made for another index is
  // reported as such and not as a damaged one.
  VN_RETURN_IF_FAILED(
      CheckBuiltFor(f, cp::kSuffixIndexSizeOffset, cp::kSuffixIndexStampOffset, index));
  uint32_t names = 0;
  VN_RETURN_IF_FAILED(f.U32(cp::kNameCountOffset, "header", names));
  if (names != features) {
    return Fault(n, cp::kNameCountOffset,
                 "name count " + std::to_string(names) + " is not the feature index's " +
                     std::to_string(features));
  }
  uint32_t characters = 0, table = 0, postings = 0;
  uint64_t reserved = 0;
  VN_RETURN_IF_FAILED(f.U32(cp::kCharacterCountOffset, "header", characters));
  VN_RETURN_IF_FAILED(f.U32(cp::kCharacterTableOffsetOffset, "header", table));
  VN_RETURN_IF_FAILED(f.U32(cp::kPostingsOffsetOffset, "header", postings));
  VN_RETURN_IF_FAILED(f.U64(cp::kPostingsOffsetOffset + 4, "header", reserved));
  if (reserved != 0) {
    return Fault(n, cp::kPostingsOffsetOffset + 4, "reserved header bytes are not zero");
  }
  // The layout is fixed, with header, character table and postings back to back. The offsets are
  // stored but may hold only these values.
  if (table != cp::kHeaderSize) {
    return Fault(n, cp::kCharacterTableOffsetOffset,
                 "character table at " + std::to_string(table) +
                     ", not right after the header at " + std::to_string(cp::kHeaderSize));
  }
  const uint64_t tableBytes = uint64_t{characters} * cp::kCharacterRecordSize;
  VN_RETURN_IF_FAILED(f.Need(table, tableBytes, "character table"));
  // tableBytes is 64 bits wide, so the sum is compared in full and cannot match by wrapping.
  if (postings != table + tableBytes) {
    return Fault(n, cp::kPostingsOffsetOffset,
                 "postings at " + std::to_string(postings) +
                     ", not right after the character table at " +
                     std::to_string(table + tableBytes));
  }
  // Asks for no bytes, only that the offset is not beyond the end of the file, which the unsigned
  // subtraction below needs.
  VN_RETURN_IF_FAILED(f.Need(postings, 0, "postings"));
  if ((f.size() - postings) % cp::kPostingSize != 0) {
    return Fault(n, postings,
                 "postings of " + std::to_string(f.size() - postings) + " bytes, no multiple of 4");
  }
  const uint64_t count = (f.size() - postings) / cp::kPostingSize;
  uint64_t covered = 0;  // the runs before a record end there
  for (uint32_t c = 0; c < characters; ++c) {
    const uint64_t at = table + uint64_t{c} * cp::kCharacterRecordSize;
    uint16_t unit = 0, padding = 0;
    uint32_t first = 0, length = 0;
    VN_RETURN_IF_FAILED(f.U16(at + cp::kRecordUnitOffset, "record", unit));
    VN_RETURN_IF_FAILED(f.U32(at + cp::kRecordFirstOffset, "record", first));
    VN_RETURN_IF_FAILED(f.U32(at + cp::kRecordCountOffset, "record", length));
    const std::string where = "unit " + UnitName(unit);
    if (c > 0) {
      // The previous unit is read from the record before. Strict order also rules out two records
      // for the same unit.
      uint16_t before = 0;
      VN_RETURN_IF_FAILED(
          f.U16(at - cp::kCharacterRecordSize + cp::kRecordUnitOffset, "record", before));
      if (unit <= before) {
        return Fault(n, at, where + ": the character table is not strictly ascending");
      }
    }
    // These two bytes lie between the 16-bit unit and the fields after it.
    VN_RETURN_IF_FAILED(f.U16(at + 2, "record", padding));
    if (padding != 0) return Fault(n, at + 2, where + ": padding is not zero");
    // A unit without postings should have no record, so an empty run is a fault rather than
    // something to skip.
    if (length == 0) return Fault(n, at + cp::kRecordCountOffset, where + ": no postings");
    // For runs of 4 and 6 postings, the records must say first 0 and first 4, and a third would
    // have to begin at 10.
    if (first != covered) {
      return Fault(n, at + cp::kRecordFirstOffset,
                   where + ": its run begins at posting " + std::to_string(first) +
                       "; the runs before it end at " + std::to_string(covered));
    }
    // first equals covered here, which is at most count, so the subtraction cannot wrap. With 10
    // postings and first 6, a length of 4 fits and 5 does not.
    if (length > count - first) {
      return Fault(n, at + cp::kRecordCountOffset,
                   where + ": its run passes the end of the postings");
    }
    // Starts afresh for each record, since order is required inside a run and not from one run to
    // the next.
    uint32_t last = 0;
    for (uint32_t i = 0; i < length; ++i) {
      const uint64_t p = postings + (uint64_t{first} + i) * cp::kPostingSize;
      uint32_t v = 0;
      VN_RETURN_IF_FAILED(f.U32(p, "posting", v));
      // Postings are packed like suffix index entries, so the same decoder gives the name id.
      if (sx::EntryNameId(v) >= names) {
        return Fault(n, p,
                     where + ": posting names id " + std::to_string(sx::EntryNameId(v)) +
                         ", not below the name count " + std::to_string(names));
      }
      // The packed values are compared whole. The name id is in the high bits, so this orders by
      // name and then by position, and a repeated posting fails.
      if (i > 0 && v <= last) {
        return Fault(n, p,
                     where + ": posting " + std::to_string(i) + " of its run is out of order");
      }
      last = v;
    }
    covered = uint64_t{first} + length;
  }
  // Catches postings left over after the last run. With no characters at all, covered is 0 and the
  // file may hold no postings.
  if (covered != count) {
    return Fault(n, postings + covered * cp::kPostingSize,
                 "the postings from " + std::to_string(covered) + " on belong to no unit's run");
  }
  return Status();
}

// Checks the header fields first, each from those already proved, and then the offset table. Once
// the table's last entry is known to equal the texts' size, offsets that never descend are enough
// to keep every text inside the file.
Status CheckNameTexts(const CheckedFile& f, const CheckedFile& index, uint32_t features,
                      const std::string& fidName) {
  const std::string& n = f.name;
  VN_RETURN_IF_FAILED(f.Need(0, nt::kHeaderSize, "header"));
  if (f.bytes.compare(0, sizeof nt::kMagic, nt::kMagic, sizeof nt::kMagic) != 0) {
    return Fault(n, nt::kMagicOffset, "no name text magic");
  }
  uint32_t version = 0;
  VN_RETURN_IF_FAILED(f.U32(nt::kVersionOffset, "header", version));
  if (version != nt::kVersion) {
    return Fault(n, nt::kVersionOffset, "version " + std::to_string(version) + ", not 1");
  }
  VN_RETURN_IF_FAILED(
      CheckBuiltFor(f, nt::kSuffixIndexSizeOffset, nt::kSuffixIndexStampOffset, index));
  uint32_t names = 0;
  VN_RETURN_IF_FAILED(f.U32(nt::kNameCountOffset, "header", names));
  if (names != features) {
    return Fault(n, nt::kNameCountOffset,
                 "name count " + std::to_string(names) + " is not the " + std::to_string(features) +
                     " names of " + fidName);
  }
  uint32_t unitBytes = 0;
  VN_RETURN_IF_FAILED(f.U32(nt::kUnitBytesOffset, "header", unitBytes));
  // The unit size holds for the whole file and divides the byte lengths below, so 0 must not get
  // through.
  if (unitBytes != 1 && unitBytes != 2) {
    return Fault(n, nt::kUnitBytesOffset,
                 "units of " + std::to_string(unitBytes) + " bytes, not 1 or 2");
  }
  uint32_t table = 0;
  VN_RETURN_IF_FAILED(f.U32(nt::kOffsetTableOffsetOffset, "header", table));
  if (table != nt::kHeaderSize) {
    return Fault(n, nt::kOffsetTableOffsetOffset,
                 "offset table at " + std::to_string(table) + ", not right after the header at " +
                     std::to_string(nt::kHeaderSize));
  }
  // The table has one entry more than there are names: 3 names need 4 entries. The count is
  // widened before the 1 is added, so the largest 32-bit count does not become 0.
  const uint64_t tableEnd = table + uint64_t{nt::kOffsetSize} * (uint64_t{names} + 1);
  uint32_t texts = 0;
  VN_RETURN_IF_FAILED(f.U32(nt::kTextsOffsetOffset, "header", texts));
  if (texts != tableEnd) {
    return Fault(n, nt::kTextsOffsetOffset,
                 "texts begin at " + std::to_string(texts) + "; the offset table of " +
                     std::to_string(uint64_t{names} + 1) + " entries ends at " +
                     std::to_string(tableEnd));
  }
  uint32_t textsSize = 0, reserved = 0;
  VN_RETURN_IF_FAILED(f.U32(nt::kTextsSizeOffset, "header", textsSize));
  VN_RETURN_IF_FAILED(f.U32(nt::kTextsSizeOffset + 4, "header", reserved));
  if (reserved != 0) {
    return Fault(n, nt::kTextsSizeOffset + 4, "reserved header bytes are not zero");
  }
  // Offsets share their word with the no-text flag, so the texts must be small enough to leave
  // that bit free.
  if (textsSize > nt::kMaxTextsSize) {
    return Fault(n, nt::kTextsSizeOffset,
                 "texts of " + std::to_string(textsSize) + " bytes, 2^31 or more");
  }
  // The texts must end exactly at the end of the file, so trailing bytes are a fault just as
  // missing ones are.
  if (uint64_t{texts} + textsSize != f.size()) {
    return Fault(n, nt::kTextsSizeOffset,
                 "texts of " + std::to_string(textsSize) + " bytes from offset " +
                     std::to_string(texts) + " end at " +
                     std::to_string(uint64_t{texts} + textsSize) + "; the file has " +
                     std::to_string(f.size()) + " bytes");
  }
  const uint64_t lastAt = table + uint64_t{nt::kOffsetSize} * names;
  uint32_t last = 0;
  VN_RETURN_IF_FAILED(f.U32(lastAt, "offset table", last));
  // The last entry only marks where the texts end. It belongs to no name, so a flag on it would
  // have no meaning.
  if ((last & nt::kNoTextFlag) != 0) {
    return Fault(n, lastAt, "the offset table's last entry carries the no-text flag");
  }
  if (last != textsSize) {
    return Fault(n, lastAt,
                 "the offset table's last entry is " + std::to_string(last) +
                     ", not the texts' size " + std::to_string(textsSize));
  }
  // Name i's text runs from its start to name i + 1's; the last entry
  // (textsSize, checked above) ends the last one.
  uint32_t start = 0;
  // Read even when there are no names, since the table then still has its closing entry.
  VN_RETURN_IF_FAILED(f.U32(table, "offset table", start));
  for (uint32_t i = 0; i < names; ++i) {
    const uint64_t at = table + uint64_t{nt::kOffsetSize} * i;
    uint32_t next = 0;
    VN_RETURN_IF_FAILED(f.U32(at + nt::kOffsetSize, "offset table", next));
    // Each entry's flag speaks only of its own name. It is masked off on both sides, so a flag on
    // name i + 1 does not disturb the end of name i.
    const uint32_t begin = start & nt::kStartMask, end = next & nt::kStartMask;
    // Spelt out only for a fault: the loop runs once per name.
    auto who = [i] { return "name " + std::to_string(i); };
    // Equal offsets are fine and mean an empty text. A smaller one would make the unsigned length
    // below wrap.
    if (end < begin) {
      return Fault(n, at + nt::kOffsetSize,
                   "name " + std::to_string(i + 1) + "'s text begins at byte " +
                       std::to_string(end) + " of the texts, before " + who() + "'s at " +
                       std::to_string(begin));
    }
    const uint32_t bytes = end - begin;
    // Offsets 0, 5 with the flag, 5 and 9 give name 0 five bytes, name 1 none as its flag says,
    // and name 2 four. The reverse is allowed: an empty text need not carry the flag.
    if ((start & nt::kNoTextFlag) != 0 && bytes != 0) {
      return Fault(n, at,
                   who() + " is marked as having no text, but its text has " +
                       std::to_string(bytes) + " bytes");
    }
    if (bytes % unitBytes != 0) {
      return Fault(n, at,
                   who() + "'s text has " + std::to_string(bytes) + " bytes, no multiple of the " +
                       std::to_string(unitBytes) + " bytes a unit");
    }
    // The limit is in units, not bytes, so with two-byte units a text may take twice as many
    // bytes.
    if (bytes / unitBytes > nt::kMaxUnits) {
      return Fault(n, at,
                   who() + "'s text has " + std::to_string(bytes / unitBytes) +
                       " units, more than the " + std::to_string(nt::kMaxUnits) +
                       " a search reads");
    }
    // Carried over with its flag still set, because the next round tests that flag for the name it
    // belongs to.
    start = next;
  }
  return Status();
}

}  // namespace Indexer
