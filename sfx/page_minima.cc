/*
 * Reads trees of smallest keys from a file written for one suffix index and one rank file. Open
 * checks the header and loads the column table into memory; the keys stay in the file until asked
 * for. TreeOf then works out where each level of a section lies, and the caller hands that tree
 * back to ReadKeys or ReadOthers, which check the range against it before Read decodes the keys. A
 * tree therefore has meaning only for the file that was open when it was made.
 */
#include "sfx/page_minima.h"

#include <cstring>

#include "mapdata/little_endian.h"
#include "sfx/page_minima_format.h"
#include "sfx/suffix_index_stamp.h"

using VnBase::Status;

namespace Query {
namespace Internal {
namespace {

namespace fmt = PageMinimaFormat;

// The low half comes first: bytes 01 00 00 00 02 00 00 00 give 0x200000001.
uint64_t DecodeU64(const uint8_t* p) {
  return static_cast<uint64_t>(Utility::DecodeU32(p)) |
         static_cast<uint64_t>(Utility::DecodeU32(p + 4)) << 32;
}

}  // namespace

void PageMinima::Close() {
  open_ = false;
  sectionCount_ = tableOffset_ = 0;
  rankFileSize_ = rankFileStamp_ = 0;
  rankFileName_.clear();
  version_ = 0;
  columnFirsts_.clear();
  file_.Close();
}

Status PageMinima::Open(const char* path, Utility::FileDataReader& suffixIndex,
                        uint32_t sectionCount) {
  // Drops whatever an earlier Open left, so a failure below cannot leave old state behind.
  Close();
  uint8_t h[fmt::kHeaderSize];
  Status status = OpenWrittenFor(path, fmt::kMagic, fmt::kVersionWithoutColumns, fmt::kVersion,
                                 suffixIndex, file_, h, sizeof h);
  if (!status.ok()) return status;
  const uint32_t fanout = Utility::DecodeU32(h + fmt::kFanoutOffset);
  const uint32_t sections = Utility::DecodeU32(h + fmt::kSectionCountOffset);
  const uint32_t table = Utility::DecodeU32(h + fmt::kSectionTableOffsetOffset);
  const char* name = reinterpret_cast<const char*>(h + fmt::kRankFileNameOffset);
  // The order matters: `table` is compared with the file size before it is subtracted from it, so
  // the difference cannot wrap, and the records' size is computed in 64 bits because `sections`
  // comes from the caller's count.
  if (fanout != fmt::kFanout) {
    status = Status::CorruptAt(path, fmt::kFanoutOffset, "fanout is not 32");
  } else if (sections != sectionCount) {
    status = Status::CorruptAt(path, fmt::kSectionCountOffset,
                               "section count differs from the suffix index's");
  } else if (table < fmt::kHeaderSize || table > file_.Size() ||
             uint64_t{fmt::kSectionRecordSize} * sections > file_.Size() - table) {
    status = Status::CorruptAt(path, fmt::kSectionTableOffsetOffset,
                               "section table passes the end of the file");
  } else if (std::memchr(name, 0, fmt::kRankFileNameSize) == nullptr) {
    status = Status::CorruptAt(path, fmt::kRankFileNameOffset, "rank file name not terminated");
  } else if (Utility::DecodeU32(h + fmt::kVersionOffset) != fmt::kVersionWithoutColumns) {
    status = ReadColumns(path, Utility::DecodeU32(h + fmt::kColumnTableOffsetOffset));
  }
  // ReadColumns needs the file open, so a failure is only settled here, by closing it again.
  if (!status.ok()) {
    Close();
    return status;
  }
  // Members are set only once every check has passed; open_ comes last.
  sectionCount_ = sections;
  tableOffset_ = table;
  rankFileSize_ = DecodeU64(h + fmt::kRankFileSizeOffset);
  rankFileStamp_ = DecodeU64(h + fmt::kRankFileStampOffset);
  // Copies up to the first NUL, which the memchr test found within the field.
  rankFileName_ = name;
  version_ = Utility::DecodeU32(h + fmt::kVersionOffset);
  open_ = true;
  return status;
}

Status PageMinima::ReadColumns(const char* path, uint32_t tableAt) {
  columnFirsts_.clear();
  uint8_t b[4];
  if (tableAt < fmt::kHeaderSize || !file_.Read(tableAt, b, sizeof b))
    return Status::CorruptAt(path, fmt::kColumnTableOffsetOffset,
                             "column table inside the header or past the end of the file");
  const uint32_t count = Utility::DecodeU32(b);
  // The limit on `count` comes first and keeps 4 * count small; the sum is 64-bit because
  // `tableAt` may be near 2^32. Three columns at 200 need a file of at least 216 bytes.
  if (count == 0 || count > fmt::kMaxColumns || uint64_t{tableAt} + 4 + 4 * count > file_.Size())
    return Status::CorruptAt(path, tableAt, "column count out of bounds");
  std::vector<uint8_t> firsts(4 * count);
  if (!file_.Read(tableAt + 4, firsts.data(), 4 * count))
    return Status::IoError("column table cannot be read").In(path);
  columnFirsts_.resize(count);
  for (uint32_t c = 0; c < count; ++c) {
    // Equal neighbours are refused too, so no column is empty: 0, 500, 500 fails at c = 2,
    // reported at tableAt + 12.
    columnFirsts_[c] = Utility::DecodeU32(firsts.data() + 4 * c);
    // Ascending from 0: ColumnOf's search depends on it.
    if (c == 0 ? columnFirsts_[c] != 0 : columnFirsts_[c] <= columnFirsts_[c - 1]) {
      columnFirsts_.clear();
      return Status::CorruptAt(path, tableAt + 4 + 4 * c, "column first ids not ascending from 0");
    }
  }
  return Status();
}

bool PageMinima::NamesRankFile(const std::string& name, uint64_t size) const {
  return open_ && name == rankFileName_ && size == rankFileSize_;
}

bool PageMinima::HoldsRanksOf(const std::string& name, uint64_t size, uint64_t stamp) const {
  return NamesRankFile(name, size) && stamp == rankFileStamp_;
}

// The record stores only where level 1 begins; the sizes and places of the levels above follow
// from the entry count. 1000 entries give 32 keys, then 1, so level 2 begins 256 bytes after level
// 1. `out.levels` is set last, so a tree from a failed call has no levels and both key readers
// refuse it.
bool PageMinima::TreeOf(uint32_t record, uint32_t entries, Tree& out) {
  out = Tree{};
  if (!open_ || record >= sectionCount_) return false;
  uint8_t r[fmt::kSectionRecordSize];
  if (!file_.Read(tableOffset_ + record * fmt::kSectionRecordSize, r, sizeof r)) return false;
  if (Utility::DecodeU32(r + fmt::kEntryCountOffset) != entries) return false;
  const uint32_t levels = Utility::DecodeU32(r + fmt::kLevelCountOffset);
  uint64_t at = Utility::DecodeU32(r + fmt::kLevelsOffsetOffset);
  uint64_t others = version_ == fmt::kVersionWithoutColumns
                        ? 0
                        : Utility::DecodeU32(r + fmt::kOthersOffsetOffset);
  // Without other-column keys a file of columns is still read, as one
  // of version 1.
  if (others < fmt::kHeaderSize) others = 0;
  out.keys[0] = entries;
  uint32_t expected = 0;
  // A single entry still has one level of one key, which the second condition lets through; no
  // entries give no levels.
  for (uint32_t keys = entries; keys > 1 || (entries == 1 && expected == 0);) {
    keys = fmt::KeysAbove(keys);
    // Tested before the arrays are written, whose last index is kMaxLevels.
    if (++expected > kMaxLevels) return false;
    out.keys[expected] = keys;
    out.offsets[expected] = static_cast<uint32_t>(at);
    at += uint64_t{fmt::kKeySize} * keys;
    if (at > file_.Size()) return false;
    // The other-column keys have the same level sizes from a start of their own. Left at zero,
    // they make HasOthers false.
    if (others != 0) {
      out.others[expected] = static_cast<uint32_t>(others);
      others += uint64_t{fmt::kKeySize} * keys;
      if (others > file_.Size()) return false;
    }
  }
  // The stored count must match the one derived, or the offsets above would not describe this
  // section.
  if (levels != expected) return false;
  out.levels = levels;
  return true;
}

// Reads at most 32 keys at a time through a fixed buffer: 70 keys take reads of 32, 32 and 6.
// After a failure `out` may be partly filled.
bool PageMinima::Read(uint32_t at, uint32_t count, uint64_t* out) {
  uint8_t bytes[fmt::kFanout * fmt::kKeySize];
  while (count > 0) {
    const uint32_t n = count < fmt::kFanout ? count : fmt::kFanout;
    if (!file_.Read(at, bytes, n * fmt::kKeySize)) return false;
    for (uint32_t i = 0; i < n; ++i) out[i] = DecodeU64(bytes + i * fmt::kKeySize);
    out += n;
    at += n * fmt::kKeySize;
    count -= n;
  }
  return true;
}

bool PageMinima::ReadKeys(const Tree& tree, uint32_t level, uint32_t first, uint32_t count,
                          uint64_t* out) {
  // Level 0 is the entries themselves, which have no keys here. `first` is checked before the
  // subtraction so that it cannot wrap: of 32 keys, first 30 with count 3 is refused, as only 2
  // remain.
  if (level == 0 || level > tree.levels || first > tree.keys[level] ||
      count > tree.keys[level] - first)
    return false;
  return Read(tree.offsets[level] + first * fmt::kKeySize, count, out);
}

bool PageMinima::ReadOthers(const Tree& tree, uint32_t level, uint32_t first, uint32_t count,
                            uint64_t* out) {
  // A zero offset means the tree has no other-column keys; without this test the read would start
  // in the header.
  if (level == 0 || level > tree.levels || tree.others[level] == 0 || first > tree.keys[level] ||
      count > tree.keys[level] - first)
    return false;
  return Read(tree.others[level] + first * fmt::kKeySize, count, out);
}

}  // namespace Internal
}  // namespace Query
