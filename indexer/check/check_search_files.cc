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

namespace Indexer {
namespace {

namespace sx = Query::Internal::SuffixIndexFormat;
namespace pf = Query::Internal::PadFormat;
namespace cp = Query::Internal::CharPostingsFormat;
namespace nt = Query::Internal::NameTextsFormat;

using Text = CheckedText;

// The first `bytes` bytes of a suffix, units high byte first.
std::string SuffixBytes(const std::u16string& units, uint32_t from, size_t bytes) {
  std::string out;
  for (uint32_t i = from; i < units.size() && out.size() < bytes; ++i) {
    out += static_cast<char>(units[i] >> 8);
    out += static_cast<char>(units[i] & 0xFF);
  }
  return out.substr(0, bytes);
}

void CheckSection(const CheckedFile& f, TextSource& texts, uint32_t area,
                  const sx::SectionRecord& s, uint32_t features) {
  const std::string& n = f.name;
  std::string where = "section of area " + std::to_string(area);
  if (s.saLength % sx::kEntrySize != 0) {
    Fail(n, s.saOffset, where + ": array length is no multiple of 4");
  }
  f.Need(s.saOffset, s.saLength, where + " suffix array");
  uint32_t count = s.saLength / sx::kEntrySize;
  std::vector<std::pair<uint32_t, uint32_t>> entries(count);
  std::u16string previous;
  for (uint32_t e = 0; e < count; ++e) {
    uint64_t at = s.saOffset + uint64_t{e} * sx::kEntrySize;
    uint32_t v = f.U32(at, "entry");
    uint32_t id = sx::EntryNameId(v), pos = sx::EntryCharPos(v);
    if (id >= features) Fail(n, at, where + ": entry names no name id");
    const Text& t = texts.Of(id);
    if (pos >= t.units.size() || !t.marks[pos]) {
      Fail(n, at,
           where + ": entry is no marked position of name " + std::to_string(id) + "'s text");
    }
    std::u16string suffix = t.units.substr(pos);
    if (e > 0 && suffix < previous) {
      Fail(n, at, where + ": entry " + std::to_string(e) + " is out of order");
    }
    previous = suffix;
    entries[e] = {id, pos};
  }
  if (s.dirLength == 0) return;
  auto starts = [&](uint32_t e, const std::string& key) {
    return SuffixBytes(texts.Of(entries[e].first).units, entries[e].second, key.size()) == key;
  };
  WalkKeyDirectory(
      f, s.dirOffset, s.dirLength, [&](const std::string& key, uint64_t at, uint32_t len) {
        if (len != sx::kDirectoryValueSize) {
          Fail(n, at, where + ": directory value of " + std::to_string(len) + " bytes");
        }
        uint32_t b = f.U32(at, "value"), e = f.U32(at + 4, "value");
        bool exact = b <= e && e <= count && (b == e || (starts(b, key) && starts(e - 1, key))) &&
                     (b == 0 || !starts(b - 1, key)) && (e == count || !starts(e, key));
        if (!exact) {
          Fail(n, at,
               where + ": directory range [" + std::to_string(b) + ", " + std::to_string(e) +
                   ") is not the entries that begin with its key");
        }
      });
}

// The size and stamp `f` records at `sizeAt` and `stampAt` are those of the
// suffix index `index` as it is: its size, and the stamp of its header and
// section table (sfx/char_postings.h).
void CheckBuiltFor(const CheckedFile& f, uint64_t sizeAt, uint64_t stampAt,
                   const CheckedFile& index) {
  const std::string& n = f.name;
  const uint32_t sections = sx::SectionCountOf(index.U32(0, "header"));
  const uint32_t sectionTable = index.U32(sx::kSectionTableOffsetOffset, "header");
  const uint64_t sectionBytes = uint64_t{sections} * sx::kSectionRecordSize;
  index.Need(sectionTable, sectionBytes, "section table");
  const uint8_t* ib = reinterpret_cast<const uint8_t*>(index.bytes.data());
  const uint64_t stamp = cp::Stamp(ib + sectionTable, static_cast<size_t>(sectionBytes),
                                   cp::Stamp(ib, sx::kHeaderSize));
  const uint64_t builtSize = f.U64(sizeAt, "header");
  if (builtSize != index.size()) {
    Fail(n, sizeAt,
         "built for a suffix index of " + std::to_string(builtSize) + " bytes; " + index.name +
             " has " + std::to_string(index.size()));
  }
  if (f.U64(stampAt, "header") != stamp) {
    Fail(n, stampAt,
         "built for another " + index.name + ": the stamp of its header and section table differs");
  }
}

}  // namespace

void CheckSuffixIndex(const CheckedFile& f, const std::string& dir, const std::string& qdxName,
                      const std::string& fidName, const CheckedAreas& areas, uint32_t features) {
  const std::string& n = f.name;
  f.Need(0, sx::kHeaderSize, "header");
  uint32_t sections = sx::SectionCountOf(f.U32(0, "header"));
  uint32_t table = f.U32(sx::kSectionTableOffsetOffset, "header");
  if (sections != areas.parent.size()) {
    Fail(n, 0,
         "section count " + std::to_string(sections) + " is not the area count " +
             std::to_string(areas.parent.size()));
  }
  if (table == 0) Fail(n, sx::kSectionTableOffsetOffset, "no section table");
  f.Need(table, uint64_t{sections} * sx::kSectionRecordSize, "section table");
  TextSource texts(f, dir, qdxName, fidName);
  for (uint32_t a = 0; a < sections; ++a) {
    uint64_t at = table + uint64_t{a} * sx::kSectionRecordSize;
    sx::SectionRecord s =
        sx::DecodeSectionRecord(reinterpret_cast<const uint8_t*>(f.bytes.data()) + at);
    if (s.saOffset == 0) {
      if (s.saLength != 0 || s.dirLength != 0) {
        Fail(n, at, "area " + std::to_string(a) + " has no section but a length");
      }
      continue;
    }
    CheckSection(f, texts, a, s, features);
  }
}

void CheckPad(const CheckedFile& f, const CheckedAreas& areas, uint32_t categories) {
  const std::string& n = f.name;
  f.Need(0, pf::kHeaderSize, "header");
  uint32_t areaCount = f.U32(pf::kAreaCountOffset, "header");
  uint32_t categoryCount = f.U32(pf::kCategoryCountOffset, "header");
  uint32_t alphabet = f.U32(pf::kAlphabetSizeOffset, "header");
  uint32_t cells = f.U32(pf::kCellTableOffsetOffset, "header");
  if (areaCount != areas.parent.size() || categoryCount != categories) {
    Fail(n, 0,
         "cell table of " + std::to_string(areaCount) + " x " + std::to_string(categoryCount) +
             " is not areas x categories");
  }
  if (alphabet > pf::kMaxAlphabetSize) Fail(n, pf::kAlphabetSizeOffset, "alphabet too large");
  f.Need(pf::kAlphabetOffset, uint64_t{alphabet} * 2, "alphabet");
  for (uint32_t j = 1; j < alphabet; ++j) {
    uint64_t at = pf::kAlphabetOffset + uint64_t{j} * 2;
    uint32_t prev = f.U8(at - 2) | f.U8(at - 1) << 8, cur = f.U8(at) | f.U8(at + 1) << 8;
    if (cur <= prev) Fail(n, at, "alphabet is not strictly ascending");
  }
  f.Need(cells, uint64_t{areaCount} * categoryCount * pf::kCellSize, "cell table");
  uint32_t valueSize = pf::ValueSize(alphabet);
  for (uint64_t cell = 0; cell < uint64_t{areaCount} * categoryCount; ++cell) {
    uint64_t at = cells + cell * pf::kCellSize;
    uint32_t offset = f.U32(at, "cell"), length = f.U32(at + 4, "cell");
    if (length == 0) continue;
    std::string where =
        "cell " + std::to_string(cell / categoryCount) + "/" + std::to_string(cell % categoryCount);
    if (offset > f.size() || length > f.size() - offset) {
      Fail(n, at, where + ": directory passes the end of the file");
    }
    bool root = false;
    WalkKeyDirectory(f, offset, length, [&](const std::string& key, uint64_t v, uint32_t len) {
      if (key.empty()) root = true;
      if (len != valueSize) {
        Fail(n, v,
             where + ": value of " + std::to_string(len) + " bytes, not " +
                 std::to_string(valueSize));
      }
      for (char c : key) {
        if (static_cast<uint8_t>(c) >= alphabet) {
          Fail(n, v, where + ": key outside the alphabet");
        }
      }
      for (uint32_t bit = pf::kFirstFlagBit + alphabet; bit < len * 8; ++bit) {
        if ((f.U8(v + bit / 8) >> (bit % 8)) & 1) {
          Fail(n, v + bit / 8, where + ": flag beyond the alphabet");
        }
      }
    });
    if (!root) Fail(n, offset, where + ": the empty keyword has no value");
  }
}

void CheckCharPostings(const CheckedFile& f, const CheckedFile& index, uint32_t features) {
  const std::string& n = f.name;
  f.Need(0, cp::kHeaderSize, "header");
  if (f.bytes.compare(0, sizeof cp::kMagic, cp::kMagic, sizeof cp::kMagic) != 0) {
    Fail(n, cp::kMagicOffset, "no postings magic");
  }
  const uint32_t version = f.U32(cp::kVersionOffset, "header");
  if (version != cp::kVersion) {
    Fail(n, cp::kVersionOffset, "version " + std::to_string(version) + ", not 1");
  }
  CheckBuiltFor(f, cp::kSuffixIndexSizeOffset, cp::kSuffixIndexStampOffset, index);
  const uint32_t names = f.U32(cp::kNameCountOffset, "header");
  if (names != features) {
    Fail(n, cp::kNameCountOffset,
         "name count " + std::to_string(names) + " is not the feature index's " +
             std::to_string(features));
  }
  const uint32_t characters = f.U32(cp::kCharacterCountOffset, "header");
  const uint32_t table = f.U32(cp::kCharacterTableOffsetOffset, "header");
  const uint32_t postings = f.U32(cp::kPostingsOffsetOffset, "header");
  if (f.U64(cp::kPostingsOffsetOffset + 4, "header") != 0) {
    Fail(n, cp::kPostingsOffsetOffset + 4, "reserved header bytes are not zero");
  }
  if (table < cp::kHeaderSize) Fail(n, cp::kCharacterTableOffsetOffset, "table inside the header");
  const uint64_t tableBytes = uint64_t{characters} * cp::kCharacterRecordSize;
  f.Need(table, tableBytes, "character table");
  if (postings < table + tableBytes) {
    Fail(n, cp::kPostingsOffsetOffset, "postings begin inside the character table");
  }
  f.Need(postings, 0, "postings");
  if ((f.size() - postings) % cp::kPostingSize != 0) {
    Fail(n, postings,
         "postings of " + std::to_string(f.size() - postings) + " bytes, no multiple of 4");
  }
  const uint64_t count = (f.size() - postings) / cp::kPostingSize;
  uint64_t covered = 0;  // the runs before a record end there
  for (uint32_t c = 0; c < characters; ++c) {
    const uint64_t at = table + uint64_t{c} * cp::kCharacterRecordSize;
    const char16_t unit = f.U16(at + cp::kRecordUnitOffset, "record");
    const uint32_t first = f.U32(at + cp::kRecordFirstOffset, "record");
    const uint32_t length = f.U32(at + cp::kRecordCountOffset, "record");
    const std::string where = "unit " + UnitName(unit);
    if (c > 0 && unit <= f.U16(at - cp::kCharacterRecordSize + cp::kRecordUnitOffset, "record")) {
      Fail(n, at, where + ": the character table is not strictly ascending");
    }
    if (f.U16(at + 2, "record") != 0) Fail(n, at + 2, where + ": padding is not zero");
    if (length == 0) Fail(n, at + cp::kRecordCountOffset, where + ": no postings");
    if (first != covered) {
      Fail(n, at + cp::kRecordFirstOffset,
           where + ": its run begins at posting " + std::to_string(first) +
               "; the runs before it end at " + std::to_string(covered));
    }
    if (length > count - first) {
      Fail(n, at + cp::kRecordCountOffset, where + ": its run passes the end of the postings");
    }
    for (uint32_t i = 0; i < length; ++i) {
      const uint64_t p = postings + (uint64_t{first} + i) * cp::kPostingSize;
      const uint32_t v = f.U32(p, "posting");
      if (sx::EntryNameId(v) >= names) {
        Fail(n, p,
             where + ": posting names id " + std::to_string(sx::EntryNameId(v)) +
                 ", not below the name count " + std::to_string(names));
      }
      if (i > 0 && v <= f.U32(p - cp::kPostingSize, "posting")) {
        Fail(n, p, where + ": posting " + std::to_string(i) + " of its run is out of order");
      }
    }
    covered = uint64_t{first} + length;
  }
  if (covered != count) {
    Fail(n, postings + covered * cp::kPostingSize,
         "the postings from " + std::to_string(covered) + " on belong to no unit's run");
  }
}

void CheckNameTexts(const CheckedFile& f, const CheckedFile& index, uint32_t features,
                    const std::string& fidName) {
  const std::string& n = f.name;
  f.Need(0, nt::kHeaderSize, "header");
  if (f.bytes.compare(0, sizeof nt::kMagic, nt::kMagic, sizeof nt::kMagic) != 0) {
    Fail(n, nt::kMagicOffset, "no name text magic");
  }
  const uint32_t version = f.U32(nt::kVersionOffset, "header");
  if (version != nt::kVersion) {
    Fail(n, nt::kVersionOffset, "version " + std::to_string(version) + ", not 1");
  }
  CheckBuiltFor(f, nt::kSuffixIndexSizeOffset, nt::kSuffixIndexStampOffset, index);
  const uint32_t names = f.U32(nt::kNameCountOffset, "header");
  if (names != features) {
    Fail(n, nt::kNameCountOffset,
         "name count " + std::to_string(names) + " is not the " + std::to_string(features) +
             " names of " + fidName);
  }
  const uint32_t unitBytes = f.U32(nt::kUnitBytesOffset, "header");
  if (unitBytes != 1 && unitBytes != 2) {
    Fail(n, nt::kUnitBytesOffset, "units of " + std::to_string(unitBytes) + " bytes, not 1 or 2");
  }
  const uint32_t table = f.U32(nt::kOffsetTableOffsetOffset, "header");
  if (table != nt::kHeaderSize) {
    Fail(n, nt::kOffsetTableOffsetOffset,
         "offset table at " + std::to_string(table) + ", not right after the header at " +
             std::to_string(nt::kHeaderSize));
  }
  const uint64_t tableEnd = table + uint64_t{nt::kOffsetSize} * (uint64_t{names} + 1);
  const uint32_t texts = f.U32(nt::kTextsOffsetOffset, "header");
  if (texts != tableEnd) {
    Fail(n, nt::kTextsOffsetOffset,
         "texts begin at " + std::to_string(texts) + "; the offset table of " +
             std::to_string(uint64_t{names} + 1) + " entries ends at " + std::to_string(tableEnd));
  }
  const uint32_t textsSize = f.U32(nt::kTextsSizeOffset, "header");
  if (f.U32(nt::kTextsSizeOffset + 4, "header") != 0) {
    Fail(n, nt::kTextsSizeOffset + 4, "reserved header bytes are not zero");
  }
  if (textsSize > nt::kMaxTextsSize) {
    Fail(n, nt::kTextsSizeOffset, "texts of " + std::to_string(textsSize) + " bytes, 2^31 or more");
  }
  if (uint64_t{texts} + textsSize != f.size()) {
    Fail(n, nt::kTextsSizeOffset,
         "texts of " + std::to_string(textsSize) + " bytes from offset " + std::to_string(texts) +
             " end at " + std::to_string(uint64_t{texts} + textsSize) + "; the file has " +
             std::to_string(f.size()) + " bytes");
  }
  const uint64_t lastAt = table + uint64_t{nt::kOffsetSize} * names;
  const uint32_t last = f.U32(lastAt, "offset table");
  if ((last & nt::kNoTextFlag) != 0) {
    Fail(n, lastAt, "the offset table's last entry carries the no-text flag");
  }
  if (last != textsSize) {
    Fail(n, lastAt,
         "the offset table's last entry is " + std::to_string(last) + ", not the texts' size " +
             std::to_string(textsSize));
  }
  // Name i's text runs from its start to name i + 1's; the last entry
  // (textsSize, checked above) ends the last one.
  uint32_t start = f.U32(table, "offset table");
  for (uint32_t i = 0; i < names; ++i) {
    const uint64_t at = table + uint64_t{nt::kOffsetSize} * i;
    const uint32_t next = f.U32(at + nt::kOffsetSize, "offset table");
    const uint32_t begin = start & nt::kStartMask, end = next & nt::kStartMask;
    // Spelt out only for a fault: the loop runs once per name.
    auto who = [i] { return "name " + std::to_string(i); };
    if (end < begin) {
      Fail(n, at + nt::kOffsetSize,
           "name " + std::to_string(i + 1) + "'s text begins at byte " + std::to_string(end) +
               " of the texts, before " + who() + "'s at " + std::to_string(begin));
    }
    const uint32_t bytes = end - begin;
    if ((start & nt::kNoTextFlag) != 0 && bytes != 0) {
      Fail(n, at,
           who() + " is marked as having no text, but its text has " + std::to_string(bytes) +
               " bytes");
    }
    if (bytes % unitBytes != 0) {
      Fail(n, at,
           who() + "'s text has " + std::to_string(bytes) + " bytes, no multiple of the " +
               std::to_string(unitBytes) + " bytes a unit");
    }
    if (bytes / unitBytes > nt::kMaxUnits) {
      Fail(n, at,
           who() + "'s text has " + std::to_string(bytes / unitBytes) + " units, more than the " +
               std::to_string(nt::kMaxUnits) + " a search reads");
    }
    start = next;
  }
}

}  // namespace Indexer
