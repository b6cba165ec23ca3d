#include "indexer/page_minima_writer.h"

#include <algorithm>
#include <utility>

#include "indexer/file_encoding.h"
#include "indexer/output_file.h"
#include "kpad/rank_file_format.h"
#include "mapdata/little_endian.h"
#include "sfx/char_postings_format.h"
#include "sfx/page_minima_format.h"
#include "sfx/suffix_index_format.h"

using VnBase::Status;

namespace Indexer {
namespace {

namespace fmt = Query::Internal::PageMinimaFormat;
namespace sx = Query::Internal::SuffixIndexFormat;

// Entries read at a time: a few pages of the suffix array.
constexpr uint32_t kReadEntries = 4096;

void AppendKey(std::string& out, uint64_t key) { AppendU64(out, key); }

// The stamp of the rank file `ranks` make (CharPostingsFormat::Stamp of
// its bytes), encoded a part at a time: each part but the last a whole
// number of the stamp's 8-byte words, so that the parts chain into the
// stamp of the whole.
uint64_t RankFileStamp(const std::vector<uint32_t>& ranks) {
  constexpr size_t kPart = 2048;
  static_assert(kPart * Query::RankFile::kRankSize % 8 == 0, "parts of whole words");
  uint8_t bytes[kPart * Query::RankFile::kRankSize];
  uint64_t stamp = Query::Internal::CharPostingsFormat::Stamp(nullptr, 0);
  for (size_t first = 0; first < ranks.size(); first += kPart) {
    const size_t n = std::min(kPart, ranks.size() - first);
    for (size_t i = 0; i < n; ++i)
      Query::RankFile::EncodeRank(ranks[first + i], bytes + i * Query::RankFile::kRankSize);
    stamp =
        Query::Internal::CharPostingsFormat::Stamp(bytes, n * Query::RankFile::kRankSize, stamp);
  }
  return stamp;
}

// The levels of one section: level 1 from its entries, then each level
// above from the one below, until one key is left.
Status SectionLevels(PageMinimaEntries& entries, uint32_t section, uint32_t count,
                     const std::vector<uint32_t>* ranks, std::vector<std::vector<uint64_t>>& out) {
  out.clear();
  if (count == 0) return Status();
  std::vector<uint64_t> level;
  level.reserve(fmt::KeysAbove(count));
  std::vector<uint32_t> values(std::min(count, kReadEntries));
  uint64_t smallest = UINT64_MAX;
  for (uint32_t first = 0; first < count;) {
    const uint32_t n = std::min(count - first, kReadEntries);
    if (!entries.Read(section, first, n, values.data())) {
      return Status::IoError("entries " + std::to_string(first) + " to " +
                             std::to_string(first + n) + " of section " + std::to_string(section) +
                             " cannot be read");
    }
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t id = sx::EntryNameId(values[i]);
      const uint32_t rank = ranks != nullptr && id < ranks->size() ? (*ranks)[id] : 0;
      smallest = std::min(smallest, fmt::EntryKey(id, sx::EntryCharPos(values[i]), rank));
      const uint32_t e = first + i;
      if ((e + 1) % fmt::kFanout == 0 || e + 1 == count) {
        level.push_back(smallest);
        smallest = UINT64_MAX;
      }
    }
    first += n;
  }
  out.push_back(std::move(level));
  while (out.back().size() > 1) {
    const std::vector<uint64_t>& below = out.back();
    std::vector<uint64_t> above(fmt::KeysAbove(static_cast<uint32_t>(below.size())), UINT64_MAX);
    for (size_t i = 0; i < below.size(); ++i) {
      above[i / fmt::kFanout] = std::min(above[i / fmt::kFanout], below[i]);
    }
    out.push_back(std::move(above));
  }
  return Status();
}

Status CheckInput(const PageMinimaInput& in, uint32_t sections) {
  if (in.rankFileName.size() > fmt::kRankFileNameSize) {
    return Status::InvalidArgument("rank file name \"" + in.rankFileName + "\" is longer than " +
                                   std::to_string(fmt::kRankFileNameSize) + " bytes");
  }
  if (in.rankFileName.empty() != (in.ranks == nullptr)) {
    return Status::InvalidArgument(in.ranks == nullptr ? "a rank file name without ranks"
                                                       : "ranks without a rank file name");
  }
  if (sections == 0) return Status::InvalidArgument("the suffix index has no sections");
  return Status();
}

std::string Header(const PageMinimaInput& in, uint32_t sections) {
  std::string b;
  b.append(fmt::kMagic, sizeof fmt::kMagic);
  AppendU32(b, fmt::kVersion);
  AppendU64(b, in.suffixIndexSize);
  AppendU64(b, in.suffixIndexStamp);
  const bool ranked = in.ranks != nullptr;
  AppendU64(b, ranked ? uint64_t{in.ranks->size()} * Query::RankFile::kRankSize : 0);
  AppendU64(b, ranked ? RankFileStamp(*in.ranks) : 0);
  std::string name = in.rankFileName;
  name.resize(fmt::kRankFileNameSize, '\0');
  b += name;
  AppendU32(b, fmt::kFanout);
  AppendU32(b, sections);
  AppendU32(b, fmt::kHeaderSize);
  AppendU32(b, 0);
  return b;
}

Status Write(const std::string& path, const PageMinimaInput& in, PageMinimaEntries& entries,
             PageMinimaResult& result) {
  const uint32_t sections = entries.SectionCount();
  VN_RETURN_IF_FAILED(CheckInput(in, sections));
  // The header and the section table, written first as they will be and
  // patched once the levels' places are known.
  std::string head = Header(in, sections);
  const size_t tableAt = head.size();
  head.resize(tableAt + size_t{sections} * fmt::kSectionRecordSize, '\0');
  OutputFile file;
  VN_RETURN_IF_FAILED(file.Open(path));
  const Status cannotWrite = Status::IoError("cannot write " + path);
  if (!file.Append(head.data(), head.size())) return cannotWrite;
  std::vector<std::vector<uint64_t>> levels;
  std::string bytes;
  for (uint32_t s = 0; s < sections; ++s) {
    const uint32_t count = entries.EntryCount(s);
    VN_RETURN_IF_FAILED(SectionLevels(entries, s, count, in.ranks, levels));
    uint8_t* record =
        reinterpret_cast<uint8_t*>(&head[tableAt + size_t{s} * fmt::kSectionRecordSize]);
    Query::Utility::EncodeU32(count, record + fmt::kEntryCountOffset);
    Query::Utility::EncodeU32(static_cast<uint32_t>(levels.size()),
                              record + fmt::kLevelCountOffset);
    Query::Utility::EncodeU32(static_cast<uint32_t>(file.size()),
                              record + fmt::kLevelsOffsetOffset);
    bytes.clear();
    for (const std::vector<uint64_t>& level : levels) {
      for (uint64_t key : level) AppendKey(bytes, key);
      result.totals.keys += level.size();
    }
    if (file.size() + bytes.size() > kMaxFileSize) {
      return Status::LimitExceeded("page minima would pass the " + std::to_string(kMaxFileSize) +
                                   " bytes a file may hold");
    }
    if (!file.Append(bytes.data(), bytes.size())) return cannotWrite;
    result.totals.entries += count;
  }
  result.totals.sections = sections;
  result.bytes = file.size();
  if (!file.PatchAndClose(0, head.data(), head.size())) return cannotWrite;
  return Status();
}

}  // namespace

bool SuffixIndexFileEntries::Attach(Query::Utility::DataReader& file) {
  file_ = nullptr;
  sections_.clear();
  uint8_t header[8];
  if (!file.Read(0, header, sizeof header)) return false;
  const uint32_t count = sx::SectionCountOf(Query::Utility::DecodeU32(header));
  const uint32_t tableAt = Query::Utility::DecodeU32(header + sx::kSectionTableOffsetOffset);
  // A table past the end is refused before anything is held for it.
  if (tableAt > file.Size() || uint64_t{count} * sx::kSectionRecordSize > file.Size() - tableAt) {
    return false;
  }
  sections_.resize(count);
  for (uint32_t s = 0; s < count; ++s) {
    uint8_t record[sx::kSectionRecordSize];
    const uint32_t at = tableAt + s * sx::kSectionRecordSize;
    if (!file.Read(at, record, sizeof record)) return false;
    const sx::SectionRecord r = sx::DecodeSectionRecord(record);
    if (r.saOffset == 0) continue;
    if (r.saOffset > file.Size() || r.saLength > file.Size() - r.saOffset) return false;
    sections_[s] = {r.saOffset, r.saLength / sx::kEntrySize};
  }
  file_ = &file;
  return true;
}

uint32_t SuffixIndexFileEntries::EntryCount(uint32_t section) {
  return section < sections_.size() ? sections_[section].count : 0;
}

bool SuffixIndexFileEntries::Read(uint32_t section, uint32_t first, uint32_t count,
                                  uint32_t* values) {
  if (file_ == nullptr || section >= sections_.size()) return false;
  const Section& s = sections_[section];
  if (first > s.count || count > s.count - first) return false;
  std::vector<uint8_t> raw(size_t{count} * sx::kEntrySize);
  if (count > 0 && !file_->Read(s.offset + first * sx::kEntrySize, raw.data(),
                                static_cast<uint32_t>(raw.size()))) {
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    values[i] = Query::Utility::DecodeU32(raw.data() + size_t{i} * sx::kEntrySize);
  }
  return true;
}

PageMinimaResult WritePageMinima(const std::string& path, const PageMinimaInput& input,
                                 PageMinimaEntries& entries) {
  PageMinimaResult result;
  result.status = OutOfMemoryAsStatus([&] { return Write(path, input, entries, result); });
  if (!result.ok()) result.bytes = 0;
  return result;
}

}  // namespace Indexer
