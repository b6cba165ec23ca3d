// Checks of the page minima files: their structure and the files they were
// written for, and (deep) every key recomputed from the suffix index's
// entries and the rank file.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "indexer/check/check_files.h"
#include "kpad/rank_file_format.h"
#include "sfx/char_postings_format.h"
#include "sfx/page_minima_format.h"
#include "sfx/suffix_index_format.h"

using VnBase::Status;

namespace Indexer {
namespace {

namespace pm = Query::Internal::PageMinimaFormat;
namespace sx = Query::Internal::SuffixIndexFormat;

// The number of levels of a section of `entries` entries.
uint32_t LevelsOf(uint32_t entries) {
  // A section without entries has no levels at all, not one empty level.
  if (entries == 0) return 0;
  uint32_t levels = 1;
  // Each level has one key per 32 keys or entries below it, rounded up, and the topmost level is
  // the one with a single key. 20 entries give 1 key, so 1 level; 1000 entries give 32 keys and
  // then 1, so 2 levels.
  for (uint32_t keys = pm::KeysAbove(entries); keys > 1; keys = pm::KeysAbove(keys)) ++levels;
  return levels;
}

std::string Hex(uint64_t key) {
  // The text takes 19 bytes: "0x", 16 digits and the closing NUL.
  char b[24];
  std::snprintf(b, sizeof b, "0x%016llx", static_cast<unsigned long long>(key));
  return b;
}

// One section of the suffix index: where its array is and its entries.
struct IndexSection {
  // Both stay 0 for a section that has no array in the index.
  uint32_t saOffset = 0, count = 0;
};

Status IndexSections(const CheckedFile& index, std::vector<IndexSection>& out) {
  uint32_t first = 0, table = 0;
  VN_RETURN_IF_FAILED(index.U32(0, "header", first));
  VN_RETURN_IF_FAILED(index.U32(sx::kSectionTableOffsetOffset, "header", table));
  // The number of sections is not stored as such; it is derived from the first word of the index.
  const uint32_t count = sx::SectionCountOf(first);
  out.assign(count, IndexSection());
  for (uint32_t a = 0; a < count; ++a) {
    uint32_t length = 0, offset = 0;
    const uint64_t at = table + uint64_t{a} * sx::kSectionRecordSize;
    VN_RETURN_IF_FAILED(index.U32(at + sx::kSaLengthOffset, "section table", length));
    VN_RETURN_IF_FAILED(index.U32(at + sx::kSaOffsetOffset, "section table", offset));
    // An array offset of 0 marks a section without an array, whose length is then ignored. The
    // length is in bytes and is turned into a number of entries here.
    if (offset != 0) out[a] = {offset, length / sx::kEntrySize};
  }
  return Status();
}

// A section's record of the minima file, as the quick check found it.
struct MinimaSection {
  uint32_t entries = 0, levels = 0, offset = 0;
  uint32_t others = 0;  // version 2: where its other-column keys begin
};

// Only fetches the four fields; comparing them with the index and the file size is
// CheckPageMinima's work.
Status ReadSection(const CheckedFile& f, uint32_t table, uint32_t s, MinimaSection& out) {
  const uint64_t at = table + uint64_t{s} * pm::kSectionRecordSize;
  VN_RETURN_IF_FAILED(f.U32(at + pm::kEntryCountOffset, "section table", out.entries));
  VN_RETURN_IF_FAILED(f.U32(at + pm::kLevelCountOffset, "section table", out.levels));
  VN_RETURN_IF_FAILED(f.U32(at + pm::kLevelsOffsetOffset, "section table", out.offset));
  VN_RETURN_IF_FAILED(f.U32(at + pm::kOthersOffsetOffset, "section table", out.others));
  return Status();
}

// The column table of a file of version 2 at `at`: 2 to kMaxColumns first
// ids, ascending from 0, into `firsts`; `end` where it ends.
Status ReadColumns(const CheckedFile& f, uint64_t at, std::vector<uint32_t>& firsts,
                   uint64_t& end) {
  uint32_t count = 0;
  VN_RETURN_IF_FAILED(f.U32(at, "column table", count));
  // The count is limited before it sizes `firsts`, so a damaged value cannot ask for a huge
  // allocation.
  if (count < 2 || count > pm::kMaxColumns) {
    return Fault(
        f.name, at,
        "column count " + std::to_string(count) + ", not 2 to " + std::to_string(pm::kMaxColumns));
  }
  firsts.assign(count, 0);
  for (uint32_t c = 0; c < count; ++c) {
    const uint64_t where = at + 4 + uint64_t{4} * c;
    VN_RETURN_IF_FAILED(f.U32(where, "column table", firsts[c]));
    // Starting at 0 and strictly ascending, the columns leave no name id without a column and no
    // column empty before the next one begins. ColumnOfKey depends on this order.
    if (c == 0 ? firsts[c] != 0 : firsts[c] <= firsts[c - 1]) {
      return Fault(f.name, where,
                   "column " + std::to_string(c) + " begins at name id " +
                       std::to_string(firsts[c]) +
                       (c == 0 ? ", not 0" : ", not after the column before"));
    }
  }
  // The table is a 4-byte count followed by one 4-byte first id per column, so 3 columns end 16
  // bytes after `at`.
  end = at + 4 + uint64_t{4} * count;
  return Status();
}

// The column of a key's name.
uint32_t ColumnOfKey(const std::vector<uint32_t>& firsts, uint64_t key) {
  // A column runs from its first id up to the next column's: with first ids 0, 100 and 250, name
  // id 180 is in column 1. `firsts` must come from ReadColumns and not be empty.
  return pm::ColumnOf(firsts.data(), static_cast<uint32_t>(firsts.size()), pm::KeyNameId(key));
}

// Has no status to report a failed read, so callers first make sure that the key lies inside the
// file.
uint64_t KeyAt(const CheckedFile& f, uint64_t at) {
  uint64_t key = 0;
  // The lowest byte comes first: a key that begins with the bytes 02 01 and goes on with zeros is
  // 258.
  for (uint32_t b = 0; b < pm::kKeySize; ++b) key |= uint64_t{f.U8(at + b)} << (8 * b);
  return key;
}

// The rank file's name as the header holds it (NUL-padded); a fault when
// a byte follows the first NUL.
Status RankFileName(const CheckedFile& f, std::string& name) {
  // The header must have been found complete before this, or the field could be cut short. A name
  // that fills the whole field has no NUL and is taken as it stands.
  name = f.bytes.substr(pm::kRankFileNameOffset, pm::kRankFileNameSize);
  const size_t end = name.find('\0');
  if (end == std::string::npos) return Status();
  if (name.find_first_not_of('\0', end) != std::string::npos) {
    return Fault(f.name, pm::kRankFileNameOffset + name.find_first_not_of('\0', end),
                 "the rank file name is not padded with NUL bytes");
  }
  name.resize(end);
  return Status();
}

// The header's rank file: none with a size and stamp of 0, else a rank
// file of the index set, in `dir`, of the size and content stamp the
// header records.
Status CheckRankFileNamed(const CheckedFile& f, const std::string& dir) {
  // The keys contain ranks, so they are only right for the very rank file they were computed with.
  // Both its size and its content stamp are therefore compared with the file now in `dir`.
  std::string name;
  VN_RETURN_IF_FAILED(RankFileName(f, name));
  uint64_t size = 0, stamp = 0;
  VN_RETURN_IF_FAILED(f.U64(pm::kRankFileSizeOffset, "header", size));
  VN_RETURN_IF_FAILED(f.U64(pm::kRankFileStampOffset, "header", stamp));
  // A file written without ranks must say so consistently: a size or stamp left beside an empty
  // name is a fault.
  if (name.empty()) {
    if (size != 0) {
      return Fault(f.name, pm::kRankFileSizeOffset,
                   "no rank file named, but a rank file size of " + std::to_string(size));
    }
    if (stamp != 0) {
      return Fault(f.name, pm::kRankFileStampOffset,
                   "no rank file named, but a rank file stamp of " + Hex(stamp));
    }
    return Status();
  }
  const std::string ending = Query::FormatEnding(Query::FileFormat::kRank);
  // The length is compared first because name.size() - ending.size() would wrap for a name shorter
  // than the ending.
  if (!Query::IsIndexSetFile(name) || name.size() < ending.size() ||
      name.compare(name.size() - ending.size(), ending.size(), ending) != 0) {
    return Fault(f.name, pm::kRankFileNameOffset,
                 "\"" + name + "\" is no rank file of an index set");
  }
  CheckedFile rank;
  VN_RETURN_IF_FAILED(LoadCheckedFile(dir, name, rank));
  // The size is compared before the stamp, since it needs no pass over the content and gives the
  // plainer message.
  if (rank.size() != size) {
    return Fault(f.name, pm::kRankFileSizeOffset,
                 "written with a " + name + " of " + std::to_string(size) + " bytes; it has " +
                     std::to_string(rank.size()));
  }
  // Ranks rewritten in place of the same size: the keys hold others.
  const uint64_t found = Query::Internal::CharPostingsFormat::Stamp(
      reinterpret_cast<const uint8_t*>(rank.bytes.data()), rank.bytes.size());
  if (found != stamp) {
    return Fault(f.name, pm::kRankFileStampOffset,
                 "written for another " + name + ": the stamp of its content is " + Hex(stamp) +
                     "; " + name + " has " + Hex(found));
  }
  return Status();
}

}  // namespace

std::string PageMinimaName(const std::string& index) {
  const std::string from = Query::FormatEnding(Query::FileFormat::kSuffixIndex);
  const std::string to = Query::FormatEnding(Query::FileFormat::kPageMinima);
  // The length test keeps the subtraction from wrapping. A name without the suffix index ending is
  // kept whole and gets the new ending appended.
  if (index.size() < from.size() ||
      index.compare(index.size() - from.size(), from.size(), from) != 0) {
    return index + to;
  }
  return index.substr(0, index.size() - from.size()) + to;
}

Status CheckPageMinima(const CheckedFile& f, const CheckedFile& index, const std::string& dir) {
  const std::string& n = f.name;
  VN_RETURN_IF_FAILED(f.Need(0, pm::kHeaderSize, "header"));
  // Nothing after this is read as a field until the magic fits, so a file of another kind is
  // reported as such and not as one with odd counts.
  if (f.bytes.compare(0, sizeof pm::kMagic, pm::kMagic, sizeof pm::kMagic) != 0) {
    return Fault(n, pm::kMagicOffset, "no page minima magic");
  }
  uint32_t version = 0;
  VN_RETURN_IF_FAILED(f.U32(pm::kVersionOffset, "header", version));
  if (version != pm::kVersion && version != pm::kVersionWithoutColumns) {
    return Fault(n, pm::kVersionOffset, "version " + std::to_string(version) + ", not 1 or 2");
  }
  // Version 2 adds a column table and a second set of keys, the other-column keys; the tests below
  // that depend on `columns` keep version 1 files valid without them.
  const bool columns = version == pm::kVersion;
  VN_RETURN_IF_FAILED(
      CheckBuiltFor(f, pm::kSuffixIndexSizeOffset, pm::kSuffixIndexStampOffset, index));
  VN_RETURN_IF_FAILED(CheckRankFileNamed(f, dir));
  uint32_t fanout = 0, sections = 0, table = 0, zero = 0;
  VN_RETURN_IF_FAILED(f.U32(pm::kFanoutOffset, "header", fanout));
  VN_RETURN_IF_FAILED(f.U32(pm::kSectionCountOffset, "header", sections));
  VN_RETURN_IF_FAILED(f.U32(pm::kSectionTableOffsetOffset, "header", table));
  // This word has two uses: in version 1 it is reserved and must be 0, in version 2 it holds the
  // offset of the column table.
  VN_RETURN_IF_FAILED(f.U32(pm::kZeroOffset, "header", zero));
  if (fanout != pm::kFanout) {
    return Fault(n, pm::kFanoutOffset,
                 "fanout " + std::to_string(fanout) + ", not " + std::to_string(pm::kFanout));
  }
  std::vector<IndexSection> indexSections;
  VN_RETURN_IF_FAILED(IndexSections(index, indexSections));
  // With equal counts, `s` can index both section tables in the loop below.
  if (sections != indexSections.size()) {
    return Fault(n, pm::kSectionCountOffset,
                 "section count " + std::to_string(sections) + "; " + index.name + " has " +
                     std::to_string(indexSections.size()));
  }
  // The place is fixed, and CheckPageMinimaAgainstEntries counts on it: it reads the records from
  // kHeaderSize without looking at this field.
  if (table != pm::kHeaderSize) {
    return Fault(n, pm::kSectionTableOffsetOffset,
                 "section table at " + std::to_string(table) + ", not right after the header at " +
                     std::to_string(pm::kHeaderSize));
  }
  const uint64_t tableEnd = table + uint64_t{sections} * pm::kSectionRecordSize;
  if (!columns && zero != 0) return Fault(n, pm::kZeroOffset, "reserved header bytes are not zero");
  if (columns && zero != tableEnd) {
    return Fault(n, pm::kColumnTableOffsetOffset,
                 "column table at " + std::to_string(zero) +
                     ", not right after the section table at " + std::to_string(tableEnd));
  }
  // Comes before the loop so that a section count too large for the file is reported once, as a
  // missing table.
  VN_RETURN_IF_FAILED(f.Need(table, tableEnd - table, "section table"));
  std::vector<uint32_t> firsts;
  uint64_t headEnd = tableEnd;  // where the levels may begin
  if (columns) VN_RETURN_IF_FAILED(ReadColumns(f, tableEnd, firsts, headEnd));
  for (uint32_t s = 0; s < sections; ++s) {
    const uint64_t at = table + uint64_t{s} * pm::kSectionRecordSize;
    const std::string where = "section " + std::to_string(s);
    MinimaSection m;
    VN_RETURN_IF_FAILED(ReadSection(f, table, s, m));
    if (!columns && m.others != 0)
      return Fault(n, at + pm::kOthersOffsetOffset, where + ": reserved bytes are not zero");
    // The deep check walks the index's entry count but reads the keys at this record's offsets, so
    // the two must describe the same section.
    if (m.entries != indexSections[s].count) {
      return Fault(n, at + pm::kEntryCountOffset,
                   where + ": " + std::to_string(m.entries) + " entries; " + index.name +
                       "'s section has " + std::to_string(indexSections[s].count));
    }
    // Tested before the levels are walked, because the loops below trust m.levels to end at the
    // level with a single key.
    if (m.levels != LevelsOf(m.entries)) {
      return Fault(n, at + pm::kLevelCountOffset,
                   where + ": " + std::to_string(m.levels) + " levels; " +
                       std::to_string(m.entries) + " entries make " +
                       std::to_string(LevelsOf(m.entries)));
    }
    // The levels, inside the file and after the section table, each key
    // above the smallest of those below it.
    uint64_t keys = 0;
    // Adds up the keys of all levels, which fixes the size of the block: 1000 entries give 32 + 1
    // = 33 keys.
    for (uint32_t l = 0, k = pm::KeysAbove(m.entries); l < m.levels; ++l, k = pm::KeysAbove(k)) {
      keys += k;
    }
    // The offset of a section without levels is not compared with the head, as no key is read
    // through it.
    if (m.levels != 0 && m.offset < headEnd) {
      return Fault(n, at + pm::kLevelsOffsetOffset,
                   where + ": levels at " + std::to_string(m.offset) +
                       (columns ? ", inside the header or section table, or the column table"
                                : ", inside the header or section table"));
    }
    VN_RETURN_IF_FAILED(f.Need(m.offset, keys * pm::kKeySize, where + " levels"));
    // Version 2: the other-column keys right after the levels, as many.
    const uint64_t othersAt = m.levels == 0 ? 0 : m.offset + keys * pm::kKeySize;
    // The place is fully determined, so it is compared exactly. With 33 keys in the levels, the
    // other-column keys begin 33 * kKeySize bytes after m.offset.
    if (columns && m.others != othersAt) {
      return Fault(n, at + pm::kOthersOffsetOffset,
                   where + ": other-column keys at " + std::to_string(m.others) + ", not " +
                       (m.levels == 0 ? std::string("0 for a section without entries")
                                      : "right after its levels at " + std::to_string(othersAt)));
    }
    if (columns)
      VN_RETURN_IF_FAILED(f.Need(m.others, keys * pm::kKeySize, where + " other-column levels"));
    // Starts at level 1, which is stored first, and climbs. The level 1 keys are taken as given
    // here; only CheckPageMinimaAgainstEntries compares them with the entries. Sections of one
    // level or none skip the loop.
    uint64_t below = m.offset, belowOthers = m.others;
    uint32_t belowKeys = pm::KeysAbove(m.entries);
    for (uint32_t level = 2; level <= m.levels; ++level) {
      // Levels follow one another without a gap, so the next one begins where the keys of this one
      // end. The other-column keys have the same layout, and both positions move in step.
      const uint64_t above = below + uint64_t{belowKeys} * pm::kKeySize;
      const uint64_t aboveOthers = belowOthers + uint64_t{belowKeys} * pm::kKeySize;
      const uint32_t aboveKeys = pm::KeysAbove(belowKeys);
      for (uint32_t i = 0; i < aboveKeys; ++i) {
        uint64_t smallest = UINT64_MAX;
        // The last group may be short: of 40 keys below, key 0 covers 0 to 31 and key 1 covers 32
        // to 39.
        const uint32_t end = std::min(belowKeys, (i + 1) * pm::kFanout);
        for (uint32_t j = i * pm::kFanout; j < end; ++j) {
          smallest = std::min(smallest, KeyAt(f, below + uint64_t{j} * pm::kKeySize));
        }
        const uint64_t key = KeyAt(f, above + uint64_t{i} * pm::kKeySize);
        if (key != smallest) {
          return Fault(n, above + uint64_t{i} * pm::kKeySize,
                       where + ": key " + std::to_string(i) + " of level " + std::to_string(level) +
                           " is " + Hex(key) + "; the smallest of the keys below it is " +
                           Hex(smallest));
        }
        if (!columns) continue;
        // Below a key of another column: that key; of the same: its own
        // other-column key.
        const uint32_t column = ColumnOfKey(firsts, smallest);
        // Stays kNoOtherKey when all names below are in one column. Otherwise, take a key 5 of
        // column 0 with other-column key 9, beside a key 7 of column 1 with other-column key 8.
        // The smallest is 5, in column 0; the first offers 9 and the second its own 7, so the
        // result is 7. The 8 is not needed, because 7 is already the least of its group and lies
        // outside column 0.
        uint64_t other = pm::kNoOtherKey;
        for (uint32_t j = i * pm::kFanout; j < end; ++j) {
          const uint64_t k = KeyAt(f, below + uint64_t{j} * pm::kKeySize);
          other = std::min(other, ColumnOfKey(firsts, k) != column
                                      ? k
                                      : KeyAt(f, belowOthers + uint64_t{j} * pm::kKeySize));
        }
        const uint64_t found = KeyAt(f, aboveOthers + uint64_t{i} * pm::kKeySize);
        if (found != other) {
          return Fault(n, aboveOthers + uint64_t{i} * pm::kKeySize,
                       where + ": other-column key " + std::to_string(i) + " of level " +
                           std::to_string(level) + " is " + Hex(found) +
                           "; the keys below it give " + Hex(other));
        }
      }
      // The level just checked becomes the lower one of the next turn, so a chain of equal
      // comparisons links the top key to level 1.
      below = above;
      belowOthers = aboveOthers;
      belowKeys = aboveKeys;
    }
  }
  return Status();
}

// Runs after CheckPageMinima has passed: the keys are read through KeyAt, and the section records
// and the rank file name are used without repeating the checks on them.
Status CheckPageMinimaAgainstEntries(const CheckedFile& f, const CheckedFile& index,
                                     const std::string& dir) {
  std::string rankName;
  VN_RETURN_IF_FAILED(RankFileName(f, rankName));
  CheckedFile rank;
  // Without a rank file `rank` stays empty, and rankOf then answers 0 for each id.
  if (!rankName.empty()) VN_RETURN_IF_FAILED(LoadCheckedFile(dir, rankName, rank));
  auto rankOf = [&rank](uint32_t id) {
    uint32_t at = 0;
    // An id whose rank would lie past the end of the file counts as rank 0. The sum is made in 64
    // bits so that an offset near 2^32 cannot wrap and pass.
    if (!Query::RankFile::RankOffset(id, &at) || at + uint64_t{4} > rank.size()) return 0u;
    return Query::RankFile::DecodeRank(reinterpret_cast<const uint8_t*>(rank.bytes.data()) + at);
  };
  std::vector<IndexSection> indexSections;
  VN_RETURN_IF_FAILED(IndexSections(index, indexSections));
  uint32_t version = 0, columnTable = 0;
  VN_RETURN_IF_FAILED(f.U32(pm::kVersionOffset, "header", version));
  VN_RETURN_IF_FAILED(f.U32(pm::kColumnTableOffsetOffset, "header", columnTable));
  std::vector<uint32_t> firsts;
  uint64_t columnsEnd = 0;
  // `firsts` stays empty for version 1, which the loop below uses as the sign that there are no
  // other-column keys to compare.
  if (version == pm::kVersion) VN_RETURN_IF_FAILED(ReadColumns(f, columnTable, firsts, columnsEnd));
  std::vector<uint64_t> keys;
  for (uint32_t s = 0; s < indexSections.size(); ++s) {
    MinimaSection m;
    VN_RETURN_IF_FAILED(ReadSection(f, pm::kHeaderSize, s, m));
    const IndexSection& is = indexSections[s];
    for (uint32_t i = 0; i < pm::KeysAbove(is.count); ++i) {
      uint64_t smallest = UINT64_MAX;
      // Key i stands for entries i * 32 up to the next multiple of 32 or the section's end: of 70
      // entries, key 2 covers 64 to 69.
      const uint32_t end = std::min(is.count, (i + 1) * pm::kFanout);
      keys.clear();
      for (uint32_t e = i * pm::kFanout; e < end; ++e) {
        uint32_t v = 0;
        VN_RETURN_IF_FAILED(index.U32(is.saOffset + uint64_t{e} * sx::kEntrySize, "entry", v));
        const uint32_t id = sx::EntryNameId(v);
        // An entry joins a name id and a character position: 773 is 3 * 256 + 5, name 3 at
        // position 5. The keys of the run are kept because the column to leave out is known only
        // once the smallest has been found.
        keys.push_back(pm::EntryKey(id, sx::EntryCharPos(v), rankOf(id)));
        smallest = std::min(smallest, keys.back());
      }
      // Level 1 is stored first, so its key i is simply the i-th key of the section's block.
      const uint64_t at = m.offset + uint64_t{i} * pm::kKeySize;
      const uint64_t key = KeyAt(f, at);
      if (key != smallest) {
        return Fault(f.name, at,
                     "section " + std::to_string(s) + ": key " + std::to_string(i) +
                         " of level 1 is " + Hex(key) + "; entries " +
                         std::to_string(i * pm::kFanout) + " to " + std::to_string(end - 1) +
                         " of " + index.name + " with the ranks of " +
                         (rankName.empty() ? std::string("no rank file") : rankName) + " give " +
                         Hex(smallest));
      }
      if (firsts.empty()) continue;
      // The smallest of the run's entries of another column than its least.
      uint64_t other = pm::kNoOtherKey;
      // Compares columns and not keys: further entries of the smallest key's column are passed
      // over however small they are. If the run has a single column, `other` stays kNoOtherKey and
      // the file must hold that value.
      for (uint64_t k : keys)
        if (ColumnOfKey(firsts, k) != ColumnOfKey(firsts, smallest)) other = std::min(other, k);
      // The other-column keys are laid out like the levels, so the same i finds the partner of the
      // key just checked.
      const uint64_t otherAt = m.others + uint64_t{i} * pm::kKeySize;
      const uint64_t found = KeyAt(f, otherAt);
      if (found != other) {
        return Fault(f.name, otherAt,
                     "section " + std::to_string(s) + ": other-column key " + std::to_string(i) +
                         " of level 1 is " + Hex(found) + "; entries " +
                         std::to_string(i * pm::kFanout) + " to " + std::to_string(end - 1) +
                         " of " + index.name + " give " + Hex(other));
      }
    }
  }
  return Status();
}

}  // namespace Indexer
