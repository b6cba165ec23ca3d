/*
 * Takes a keyword's entry range from a file beside the suffix index instead of searching for it.
 * Open checks the header once and leaves the file open; Lookup then goes from the section's table
 * record to its key directory, on to the value of the longest prefix held there, and decodes that
 * into a range and its runs. Lookup answers false until Open has succeeded, and Close returns the
 * object to that state.
 */
#include "sfx/range_keys.h"

#include "indexset/index_set_manifest.h"
#include "mapdata/key_directory.h"
#include "mapdata/little_endian.h"
#include "sfx/range_keys_format.h"
#include "sfx/suffix_index_stamp.h"

using VnBase::Status;

namespace Query {
namespace Internal {
namespace {

namespace fmt = RangeKeysFormat;

}  // namespace

std::string RangeKeysPath(const std::string& indexPath) {
  static const std::string kIndexEnd = FormatEnding(FileFormat::kSuffixIndex);
  // The size test comes first because the subtraction in the comparison would wrap on a shorter
  // path. A path that is nothing but the ending is turned away too.
  if (indexPath.size() <= kIndexEnd.size() ||
      indexPath.compare(indexPath.size() - kIndexEnd.size(), kIndexEnd.size(), kIndexEnd) != 0)
    return std::string();
  return indexPath.substr(0, indexPath.size() - kIndexEnd.size()) +
         FormatEnding(FileFormat::kRangeKeys);
}

Status RangeKeys::Open(const char* path, Utility::FileDataReader& suffixIndex,
                       uint32_t sectionCount) {
  Close();
  uint8_t h[fmt::kHeaderSize];
  Status status = OpenWrittenFor(path, fmt::kMagic, fmt::kVersion, suffixIndex, file_, h, sizeof h);
  if (status.ok()) {
    // Lookup relies on these checks: it takes the table to start at kHeaderSize and every record
    // below sectionCount to lie inside the file. The table's end is summed in 64 bits, since a
    // large count times 8 can pass 32.
    const uint32_t sections = Utility::DecodeU32(h + fmt::kSectionCountOffset);
    const uint32_t table = Utility::DecodeU32(h + fmt::kTableOffsetOffset);
    if (sections != sectionCount) {
      status = Status::CorruptAt(
          path, fmt::kSectionCountOffset,
          std::to_string(sections) + " sections, the index has " + std::to_string(sectionCount));
    } else if (table != fmt::kHeaderSize) {
      status = Status::CorruptAt(path, fmt::kTableOffsetOffset,
                                 "section table does not follow the header");
    } else if (uint64_t{table} + uint64_t{fmt::kRecordSize} * sections > file_.Size()) {
      status = Status::CorruptAt(path, file_.Size(), "section table passes the end of the file");
    } else if (Utility::DecodeU32(h + fmt::kZeroOffset) != 0 ||
               Utility::DecodeU32(h + fmt::kZeroOffset + 4) != 0) {
      status = Status::CorruptAt(path, fmt::kZeroOffset, "reserved header bytes are not zero");
    }
  }
  if (!status.ok()) {
    Close();
    return status;
  }
  sectionCount_ = sectionCount;
  open_ = true;
  return status;
}

void RangeKeys::Close() {
  open_ = false;
  sectionCount_ = 0;
  file_.Close();
}

bool RangeKeys::Lookup(uint32_t record, uint32_t entries, const uint8_t* key, uint32_t& length,
                       uint32_t& begin, uint32_t& end, std::vector<RangeKeyRun>& runs,
                       bool& hasRuns) {
  if (!open_ || record >= sectionCount_) return false;
  uint8_t r[fmt::kRecordSize];
  if (!file_.Read(fmt::kHeaderSize + fmt::kRecordSize * record, r, sizeof r)) return false;
  const uint32_t offset = Utility::DecodeU32(r + fmt::kRecordOffsetOffset);
  const uint32_t size = Utility::DecodeU32(r + fmt::kRecordLengthOffset);
  if (size == 0 || uint64_t{offset} + size > file_.Size()) return false;
  Utility::DDataReader window;
  KeyDirectory directory;
  if (!window.Attach(&file_, offset, size) || !directory.Attach(&window).ok()) return false;
  uint32_t consumed = length;
  // consumed goes in as the key's length and comes back as the bytes matched; a match of no bytes
  // counts as none held.
  const int32_t node = directory.FindLongestPrefix(key, consumed);
  if (node < 0 || consumed == 0) return false;
  uint8_t value[fmt::kValueSize + fmt::kRunSize * fmt::kMaxRuns];
  const int32_t got = directory.ReadValue(node, value, sizeof value);
  // A short or negative size fails the first test, before the unsigned subtraction could wrap. A
  // size of 16 means two runs; 14 leaves a remainder of 2 and is refused.
  if (got < static_cast<int32_t>(fmt::kValueSize) || (got - fmt::kValueSize) % fmt::kRunSize != 0)
    return false;
  const uint32_t b = Utility::DecodeU32(value), flagged = Utility::DecodeU32(value + 4);
  const uint32_t e = flagged & ~fmt::kRunsFlag;
  if (b > e || e > entries) return false;
  const bool recorded = (flagged & fmt::kRunsFlag) != 0;
  if (!recorded && got != static_cast<int32_t>(fmt::kValueSize)) return false;
  runs.clear();
  uint64_t counted = 0;
  for (uint32_t at = fmt::kValueSize; at < static_cast<uint32_t>(got); at += fmt::kRunSize) {
    const RangeKeyRun run{static_cast<char16_t>(Utility::DecodeU16(value + at)),
                          Utility::DecodeU16(value + at + 2)};
    if (run.count == 0 || (!runs.empty() && run.unit <= runs.back().unit)) return false;
    counted += run.count;
    runs.push_back(run);
  }
  // Counts of 6 and 3 fit the range [10, 20): the one entry left over has the key itself as its
  // suffix.
  if (counted > e - b) return false;
  hasRuns = recorded;
  length = consumed;
  begin = b;
  end = e;
  return true;
}

}  // namespace Internal
}  // namespace Query
