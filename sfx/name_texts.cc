/*
 * Gives the text of a name by its id, from a file made of a header, an offset table and the texts
 * packed one after another. Open must succeed first: it ties the file to its suffix index and
 * checks the layout, and the reads then rely on the offsets and sizes kept from the header. A text
 * runs from its own table entry to the start in the next entry. Read fetches one text as bytes,
 * high byte first, while ReadMany fetches a list of ids in larger stretches and hands out UTF-16
 * units.
 */
#include "sfx/name_texts.h"

#include <algorithm>
#include <string>

#include "mapdata/little_endian.h"
#include "sfx/name_texts_format.h"
#include "sfx/suffix_index_format.h"
#include "sfx/suffix_index_stamp.h"

using VnBase::Status;

namespace Query {
namespace Internal {
namespace {

namespace fmt = NameTextsFormat;
// OpenWrittenFor is given the magic and version but no field offsets, so this format has to keep
// those fields at these fixed places.
static_assert(fmt::kVersionOffset == 4 && fmt::kSuffixIndexSizeOffset == 8 &&
                  fmt::kSuffixIndexStampOffset == 16,
              "the header OpenWrittenFor reads");

}  // namespace

// Swaps the index ending for the texts' ending; a path without the index ending, or shorter than
// it, gets the texts' ending appended whole.
std::string NameTextsPath(const std::string& indexPath) {
  const std::string end = fmt::kIndexSuffix;
  if (indexPath.size() < end.size() ||
      indexPath.compare(indexPath.size() - end.size(), end.size(), end) != 0) {
    return indexPath + fmt::kFileSuffix;
  }
  return indexPath.substr(0, indexPath.size() - end.size()) + fmt::kFileSuffix;
}

// A negative `names` skips the comparison with the search's name count. On failure the object is
// left closed, with the fields CheckLayout had filled in reset.
Status NameTexts::Open(const char* path, Utility::FileDataReader& suffixIndex, int64_t names) {
  Close();
  uint8_t h[fmt::kHeaderSize];
  Status status = OpenWrittenFor(path, fmt::kMagic, fmt::kVersion, suffixIndex, file_, h, sizeof h);
  if (status.ok()) status = CheckLayout(path, h, names);
  if (!status.ok()) {
    Close();
    return status;
  }
  open_ = true;
  return status;
}

Status NameTexts::CheckLayout(const char* path, const uint8_t* h, int64_t names) {
  nameCount_ = Utility::DecodeU32(h + fmt::kNameCountOffset);
  unitBytes_ = Utility::DecodeU32(h + fmt::kUnitBytesOffset);
  tableOffset_ = Utility::DecodeU32(h + fmt::kOffsetTableOffsetOffset);
  textsOffset_ = Utility::DecodeU32(h + fmt::kTextsOffsetOffset);
  textsSize_ = Utility::DecodeU32(h + fmt::kTextsSizeOffset);
  // Summed in 64 bits, so large header values cannot wrap round and pass the checks below. The
  // table has one entry more than there are names: 3 names take 4 entries, the fourth closing the
  // third text.
  const uint64_t tableEnd = tableOffset_ + uint64_t{fmt::kOffsetSize} * (uint64_t{nameCount_} + 1);
  const uint64_t textsEnd = uint64_t{textsOffset_} + textsSize_;
  if (Utility::DecodeU32(h + fmt::kZeroOffset) != 0) {
    return Status::CorruptAt(path, fmt::kZeroOffset, "reserved header bytes are not zero");
  }
  if (unitBytes_ != 1 && unitBytes_ != 2) {
    return Status::CorruptAt(path, fmt::kUnitBytesOffset,
                             std::to_string(unitBytes_) + " bytes a unit, not 1 or 2");
  }
  if (nameCount_ > SuffixIndexFormat::kMaxNameId + 1) {
    return Status::CorruptAt(path, fmt::kNameCountOffset,
                             std::to_string(nameCount_) + " names, more than name ids hold");
  }
  if (names >= 0 && nameCount_ != names) {
    return Status::CorruptAt(
        path, fmt::kNameCountOffset,
        std::to_string(nameCount_) + " names, the search has " + std::to_string(names));
  }
  if (tableOffset_ != fmt::kHeaderSize) {
    return Status::CorruptAt(path, fmt::kOffsetTableOffsetOffset,
                             "offset table does not follow the header");
  }
  if (textsOffset_ != tableEnd) {
    return Status::CorruptAt(path, fmt::kTextsOffsetOffset, "texts do not follow the offset table");
  }
  if (textsSize_ > fmt::kMaxTextsSize) {
    return Status::CorruptAt(path, fmt::kTextsSizeOffset,
                             "texts longer than their offsets can address");
  }
  if (textsEnd > file_.Size()) {
    return Status::CorruptAt(path, fmt::kTextsSizeOffset, "texts pass the end of the file");
  }
  if (textsEnd < file_.Size()) return Status::CorruptAt(path, textsEnd, "bytes after the texts");
  // The last entry ends the last text at the texts' end: one read, not the
  // table.
  const uint32_t lastAt = tableOffset_ + fmt::kOffsetSize * nameCount_;
  uint8_t last[fmt::kOffsetSize];
  if (!file_.Read(lastAt, last, sizeof last)) {
    return Status::IoError("the offset table cannot be read").In(path);
  }
  if (Utility::DecodeU32(last) != textsSize_) {
    return Status::CorruptAt(
        path, lastAt,
        "the offset table's last entry is not the texts' size " + std::to_string(textsSize_));
  }
  return Status();
}

void NameTexts::Close() {
  file_.Close();
  open_ = false;
  nameCount_ = unitBytes_ = tableOffset_ = textsOffset_ = textsSize_ = 0;
}

// Answers the text's length in bytes, 0 for an empty text, or -1 when closed, for an id out of
// range, a name flagged as having no text, a bad entry, a buffer that is null or too small, or a
// failed read.
int NameTexts::Read(uint32_t nameId, uint8_t* buffer, uint32_t capacity) {
  if (!open_ || nameId >= nameCount_) return -1;
  uint8_t entries[2 * fmt::kOffsetSize];
  if (!file_.Read(tableOffset_ + fmt::kOffsetSize * nameId, entries, sizeof entries)) return -1;
  const uint32_t start = Utility::DecodeU32(entries);
  // The flag in the following entry belongs to the next name, so it is masked off here and tested
  // only in `start`.
  const uint32_t end = Utility::DecodeU32(entries + fmt::kOffsetSize) & fmt::kStartMask;
  if ((start & fmt::kNoTextFlag) != 0 || end < start || end > textsSize_) return -1;
  const uint32_t bytes = end - start;
  if (bytes % unitBytes_ != 0) return -1;
  const uint32_t units = bytes / unitBytes_;
  if (units > fmt::kMaxUnits || buffer == nullptr || capacity < 2 * units) return -1;
  if (units == 0) return 0;
  if (unitBytes_ == 2) return file_.Read(textsOffset_ + start, buffer, bytes) ? int(bytes) : -1;
  // One byte a unit: read into the buffer's second half, widen forwards.
  uint8_t* narrow = buffer + units;
  if (!file_.Read(textsOffset_ + start, narrow, bytes)) return -1;
  for (uint32_t i = 0; i < units; ++i) {
    buffer[2 * i] = 0;
    buffer[2 * i + 1] = narrow[i];
  }
  return static_cast<int>(2 * units);
}

// Calls `visit` with the position in `ids`, the text and its units, in list order; a null text
// marks a name that has none or a bad entry, while an empty text is not null. The text buffer is
// reused, so a visitor must copy what it keeps. A failed read answers false after earlier names
// were already visited.
bool NameTexts::ReadMany(const std::vector<uint32_t>& ids, const TextVisit& visit) {
  std::vector<uint8_t> table, texts;
  std::u16string text;
  size_t i = 0;
  while (i < ids.size()) {
    if (!open_ || ids[i] >= nameCount_) {
      visit(i++, nullptr, 0);
      continue;
    }
    // The names whose table entries, and the entry after each, lie in one
    // stretch from the first one's.
    const uint32_t first = ids[i];
    // One less than the entries that fit, leaving room for the entry after the last name.
    const uint32_t entriesPerStretch = kStretchBytes / fmt::kOffsetSize - 1;
    size_t j = i + 1;
    // Duplicates may share a stretch; a smaller id ends it and starts another, so unsorted lists
    // work with more reads.
    while (j < ids.size() && ids[j] < nameCount_ && ids[j] >= ids[j - 1] &&
           ids[j] - first < entriesPerStretch)
      ++j;
    // Ids 10, 12 and 15 need entries 10 to 16: 15 - 10 + 2 = 7.
    const uint32_t entries = ids[j - 1] - first + 2;
    table.resize(size_t{entries} * fmt::kOffsetSize);
    if (!file_.ReadDirect(tableOffset_ + fmt::kOffsetSize * first, table.data(),
                          static_cast<uint32_t>(table.size())))
      return false;
    auto entry = [&](uint32_t id, uint32_t& start, uint32_t& bytes) {
      const uint8_t* at = table.data() + size_t{id - first} * fmt::kOffsetSize;
      start = Utility::DecodeU32(at);
      const uint32_t end = Utility::DecodeU32(at + fmt::kOffsetSize) & fmt::kStartMask;
      if ((start & fmt::kNoTextFlag) != 0 || end < start || end > textsSize_) return false;
      bytes = end - start;
      return bytes % unitBytes_ == 0 && bytes / unitBytes_ <= fmt::kMaxUnits;
    };
    // The texts of ids[i, j), a stretch at a time: from one name's text to
    // the end of the last that ends within kStretchBytes of its start.
    for (size_t k = i; k < j;) {
      uint32_t start = 0, bytes = 0;
      if (!entry(ids[k], start, bytes)) {
        visit(k++, nullptr, 0);
        continue;
      }
      // The first text is taken whatever its length. Texts at 100 (6 bytes) and 106 (4 bytes) give
      // one read of 10 bytes, the second found at offset 6. A bad entry ends the group and is
      // visited as null on the next round.
      size_t m = k + 1;
      uint32_t stretchEnd = start + bytes;
      for (uint32_t s = 0, b = 0;
           m < j && entry(ids[m], s, b) && s >= start && s + b - start <= kStretchBytes; ++m)
        stretchEnd = std::max(stretchEnd, s + b);
      texts.resize(stretchEnd - start);
      if (!texts.empty() && !file_.ReadDirect(textsOffset_ + start, texts.data(),
                                              static_cast<uint32_t>(texts.size())))
        return false;
      for (; k < m; ++k) {
        uint32_t s = 0, b = 0;
        // Succeeds again for these names, since the grouping above admitted only entries that
        // passed.
        entry(ids[k], s, b);
        text.clear();
        const uint8_t* t = texts.data() + (s - start);
        for (uint32_t u = 0; u < b / unitBytes_; ++u)
          text.push_back(unitBytes_ == 2 ? static_cast<char16_t>(t[2 * u] << 8 | t[2 * u + 1])
                                         : static_cast<char16_t>(t[u]));
        visit(k, text.data(), static_cast<uint32_t>(text.size()));
      }
    }
    i = j;
  }
  return true;
}

}  // namespace Internal
}  // namespace Query
