// Checks of the suffix index and pad files.
#include <unordered_map>

#include "indexer/check/check_files.h"
#include "indexer/check/check_texts.h"
#include "keyword/keyword_generator_config.h"
#include "mapdata/map_file_set.h"
#include "mapdata/query_data_reader.h"
#include "sfx/pad_format.h"
#include "sfx/suffix_index_format.h"

namespace Indexer {
namespace {

namespace sx = Query::Internal::SuffixIndexFormat;
namespace pf = Query::Internal::PadFormat;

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

}  // namespace Indexer
