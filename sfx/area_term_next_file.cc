/*
 * Reads a file that packs one term followers file per area behind a header and an area table. Open
 * checks the layout and keeps the table's entries in memory, without opening a part. Section then
 * finds an area among them and opens its part through section_, which holds one part at a time, so
 * a pointer it returned earlier changes with the next area asked for. The suffix index passed to
 * Open is kept by pointer and must outlive the calls to Section.
 */
#include "sfx/area_term_next_file.h"

#include <algorithm>

#include "mapdata/little_endian.h"
#include "sfx/area_term_next_format.h"
#include "sfx/suffix_index_stamp.h"

using VnBase::Status;

namespace Query {
namespace Internal {

namespace fmt = AreaTermNextFormat;

void AreaTermNextFile::Close() {
  file_.Close();
  section_.Close();
  suffixIndex_ = nullptr;
  path_.clear();
  names_ = -1;
  open_ = false;
  // Otherwise, after a reopen, Section would take the closed section_ as its answer for
  // triedArea_.
  tried_ = false;
  triedArea_ = 0;
  areas_.clear();
}

Status AreaTermNextFile::Open(const char* path, Utility::FileDataReader& suffixIndex,
                              int64_t names) {
  Close();
  uint8_t h[fmt::kHeaderSize];
  Status status = OpenWrittenFor(path, fmt::kMagic, fmt::kVersion, suffixIndex, file_, h, sizeof h);
  if (!status.ok()) return status;
  auto fail = [&](uint64_t at, const std::string& message) {
    Close();
    return Status::CorruptAt(path, at, message);
  };
  const uint32_t nameCount = Utility::DecodeU32(h + fmt::kNameCountOffset);
  const uint32_t count = Utility::DecodeU32(h + fmt::kAreaCountOffset);
  const uint32_t table = Utility::DecodeU32(h + fmt::kAreaTableOffsetOffset);
  for (uint32_t i = 0; i < fmt::kZeroSize; ++i)
    if (h[fmt::kZeroOffset + i] != 0)
      return fail(fmt::kZeroOffset, "reserved header bytes are not zero");
  if (names >= 0 && nameCount != names)
    return fail(fmt::kNameCountOffset,
                std::to_string(nameCount) + " names, the search has " + std::to_string(names));
  // Checked before the table's buffer is sized from count.
  if (count > fmt::kMaxAreas) return fail(fmt::kAreaCountOffset, std::to_string(count) + " areas");
  if (table != fmt::kHeaderSize)
    return fail(fmt::kAreaTableOffsetOffset, "area table not right after the header");
  const uint64_t tableEnd = table + uint64_t{fmt::kAreaEntrySize} * count;
  if (tableEnd > file_.Size()) return fail(table, "area table passes the end of the file");
  std::vector<uint8_t> bytes(static_cast<size_t>(tableEnd - table));
  if (!bytes.empty() && !file_.Read(table, bytes.data(), static_cast<uint32_t>(bytes.size())))
    return fail(table, "area table cannot be read");
  // The parts follow the table one after another and end with the file.
  uint64_t expected = tableEnd;
  areas_.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = bytes.data() + fmt::kAreaEntrySize * i;
    const Entry entry{Utility::DecodeU32(e + fmt::kAreaOffset),
                      Utility::DecodeU32(e + fmt::kAreaFileOffset),
                      Utility::DecodeU32(e + fmt::kAreaFileLengthOffset)};
    const uint64_t at = table + uint64_t{fmt::kAreaEntrySize} * i;
    // Strictly ascending, so duplicates are refused too; the binary search in Section relies on
    // it.
    if (!areas_.empty() && entry.area <= areas_.back().area) return fail(at, "areas not ascending");
    if (entry.offset != expected) return fail(at, "area's part not right after the one before");
    // Summed in 64 bits, so lengths cannot wrap. Two areas end the table at 48 + 24 = 72; with
    // lengths 100 and 50 the parts begin at 72 and 172, and the file must be 222 bytes.
    expected += entry.length;
    areas_.push_back(entry);
  }
  if (expected != file_.Size()) return fail(expected, "parts do not end with the file");
  suffixIndex_ = &suffixIndex;
  path_ = path;
  names_ = names;
  open_ = true;
  return Status();
}

TermNextFile* AreaTermNextFile::Section(uint32_t area) {
  if (!open_) return nullptr;
  // Area 0 can be asked for, so triedArea_ alone cannot say that nothing was tried.
  if (!tried_ || triedArea_ != area) {
    tried_ = true;
    triedArea_ = area;
    // Closed before the lookup, so an area the table lacks yields null, not the previous area's
    // part.
    section_.Close();
    auto e = std::lower_bound(areas_.begin(), areas_.end(), area,
                              [](const Entry& x, uint32_t a) { return x.area < a; });
    // Refused: that area's keystrokes read their matches' texts.
    if (e != areas_.end() && e->area == area)
      section_.OpenSection(path_.c_str(), *suffixIndex_, names_, e->offset, e->length);
  }
  return section_.IsOpen() ? &section_ : nullptr;
}

}  // namespace Internal
}  // namespace Query
