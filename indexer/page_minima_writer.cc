/*
 * Builds, for each section of a suffix index, a tree of minima over the keys of its entries, and
 * writes the trees to one file behind a header and a section table. WritePageMinima runs Write,
 * which checks the input, writes a head with blank section records, has SectionLevels make the
 * levels of one section at a time, appends them, and at the end patches the filled records over
 * the head. With two or more columns each key has a companion, the least key of another column,
 * which Merge maintains as runs are joined. SuffixIndexFileEntries serves the entries from a
 * suffix index file once Attach has succeeded.
 */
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
  // Ranks encoded per part; 5000 ranks go as 2048, 2048 and 904. Only the last part may be short,
  // since a partial word in the middle would break the chain.
  constexpr size_t kPart = 2048;
  static_assert(kPart * Query::RankFile::kRankSize % 8 == 0, "parts of whole words");
  uint8_t bytes[kPart * Query::RankFile::kRankSize];
  // The seed is the stamp of no bytes, which is also the result for an empty rank list.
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

// The columns of the names, when there are two or more (else none).
struct Columns {
  // Borrowed from the input; null means no columns, and Of may then not be called.
  const std::vector<uint32_t>* firsts = nullptr;
  uint32_t Of(uint32_t id) const {
    return fmt::ColumnOf(firsts->data(), static_cast<uint32_t>(firsts->size()), id);
  }
};

// A key and its other-column key, of a run of keys: the least of them and
// the least of those of another column than its own.
struct Least {
  // A key of UINT64_MAX marks a run that holds nothing yet; its column 0 then means nothing, which
  // is why Merge tests the key before it compares columns.
  uint64_t key = UINT64_MAX, other = fmt::kNoOtherKey;
  uint32_t column = 0;
};

// Adds what lies below a key of `column` (key, other) to the run `at`.
void Merge(Least& at, uint64_t key, uint32_t column, uint64_t other) {
  // Relies on key being the least of what is added and other the least outside its column. Adding
  // 50 of column 0, then 30 of column 1, then 40 of column 1, each without an other-column key,
  // gives key 30 and other 50: the 30 pushes the 50 into other, and the 40 shares the column of
  // the least and changes nothing.
  if (key < at.key) {
    // The run's least before is of another column than the new one, or
    // its other-column key is still what it was.
    at.other = std::min(other, at.key == UINT64_MAX || at.column == column ? at.other : at.key);
    at.key = key;
    at.column = column;
  } else {
    // A key of a different column than the run's least competes for other itself; one of the same
    // column can only contribute its own other-column key.
    at.other = std::min(at.other, column != at.column ? key : other);
  }
}

// The levels of one section: level 1 from its entries, then each level
// above from the one below, until one key is left; with columns, the
// other-column keys beside them.
Status SectionLevels(PageMinimaEntries& entries, uint32_t section, uint32_t count,
                     const std::vector<uint32_t>* ranks, const Columns& columns,
                     std::vector<std::vector<uint64_t>>& out,
                     std::vector<std::vector<uint64_t>>& others) {
  out.clear();
  others.clear();
  // An empty section gets no levels at all, not a level with an empty key.
  if (count == 0) return Status();
  const bool byColumn = columns.firsts != nullptr;
  std::vector<uint64_t> level, otherLevel;
  level.reserve(fmt::KeysAbove(count));
  if (byColumn) otherLevel.reserve(fmt::KeysAbove(count));
  std::vector<uint32_t> values(std::min(count, kReadEntries));
  // Lives outside the read loop, so a run that straddles two reads goes on where it stopped.
  Least run;
  for (uint32_t first = 0; first < count;) {
    const uint32_t n = std::min(count - first, kReadEntries);
    if (!entries.Read(section, first, n, values.data())) {
      return Status::IoError("entries " + std::to_string(first) + " to " +
                             std::to_string(first + n) + " of section " + std::to_string(section) +
                             " cannot be read");
    }
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t id = sx::EntryNameId(values[i]);
      // Without ranks, or for an id past their end, the rank is 0.
      const uint32_t rank = ranks != nullptr && id < ranks->size() ? (*ranks)[id] : 0;
      const uint64_t key = fmt::EntryKey(id, sx::EntryCharPos(values[i]), rank);
      if (byColumn) {
        Merge(run, key, columns.Of(id), fmt::kNoOtherKey);
      } else {
        run.key = std::min(run.key, key);
      }
      const uint32_t e = first + i;
      // Runs are counted from the start of the section, not of the read, and the last one may be
      // short. With a fan-out F, F * F + 1 entries give levels of F + 1, 2 and 1 keys.
      if ((e + 1) % fmt::kFanout == 0 || e + 1 == count) {
        level.push_back(run.key);
        if (byColumn) otherLevel.push_back(run.other);
        run = Least();
      }
    }
    first += n;
  }
  out.push_back(std::move(level));
  if (byColumn) others.push_back(std::move(otherLevel));
  // A section whose level 1 already has a single key skips this loop. The reference to the level
  // below is good only until the push_back at the end of the round, which may move the vectors.
  while (out.back().size() > 1) {
    const std::vector<uint64_t>& below = out.back();
    std::vector<Least> above(fmt::KeysAbove(static_cast<uint32_t>(below.size())));
    for (size_t i = 0; i < below.size(); ++i) {
      Least& a = above[i / fmt::kFanout];
      if (byColumn) {
        // The levels store no column, so it is found again from the name id inside the key. The
        // two lists grow in step, so others.back() still belongs to the level below here.
        Merge(a, below[i], columns.Of(fmt::KeyNameId(below[i])), others.back()[i]);
      } else {
        a.key = std::min(a.key, below[i]);
      }
    }
    std::vector<uint64_t> keys, otherKeys;
    for (const Least& a : above) {
      keys.push_back(a.key);
      if (byColumn) otherKeys.push_back(a.other);
    }
    out.push_back(std::move(keys));
    if (byColumn) others.push_back(std::move(otherKeys));
  }
  return Status();
}

// Runs before the file is opened, so refused input leaves an existing file at the path untouched
// by this writer.
Status CheckInput(const PageMinimaInput& in, uint32_t sections) {
  if (in.rankFileName.size() > fmt::kRankFileNameSize) {
    return Status::InvalidArgument("rank file name \"" + in.rankFileName + "\" is longer than " +
                                   std::to_string(fmt::kRankFileNameSize) + " bytes");
  }
  // Ranks and the name of their file come together or not at all.
  if (in.rankFileName.empty() != (in.ranks == nullptr)) {
    return Status::InvalidArgument(in.ranks == nullptr ? "a rank file name without ranks"
                                                       : "ranks without a rank file name");
  }
  if (in.columnFirsts != nullptr) {
    const std::vector<uint32_t>& c = *in.columnFirsts;
    if (c.size() > fmt::kMaxColumns) {
      return Status::InvalidArgument(std::to_string(c.size()) + " columns, more than " +
                                     std::to_string(fmt::kMaxColumns));
    }
    for (size_t i = 0; i < c.size(); ++i) {
      // The first column must start at id 0 and each next one at a higher id, so 0, 5, 5 is
      // refused.
      if (i == 0 ? c[i] != 0 : c[i] <= c[i - 1])
        return Status::InvalidArgument("column first ids not ascending from 0");
    }
  }
  if (sections == 0) return Status::InvalidArgument("the suffix index has no sections");
  return Status();
}

// A list of one column passes the check but counts as none: no key could have another column.
bool HasColumns(const PageMinimaInput& in) {
  return in.columnFirsts != nullptr && in.columnFirsts->size() >= 2;
}

std::string Header(const PageMinimaInput& in, uint32_t sections) {
  const bool columns = HasColumns(in);
  std::string b;
  b.append(fmt::kMagic, sizeof fmt::kMagic);
  AppendU32(b, columns ? fmt::kVersion : fmt::kVersionWithoutColumns);
  AppendU64(b, in.suffixIndexSize);
  AppendU64(b, in.suffixIndexStamp);
  const bool ranked = in.ranks != nullptr;
  // Size and stamp describe the encoded rank file, not the vector in memory; both are 0 without
  // ranks.
  AppendU64(b, ranked ? uint64_t{in.ranks->size()} * Query::RankFile::kRankSize : 0);
  AppendU64(b, ranked ? RankFileStamp(*in.ranks) : 0);
  std::string name = in.rankFileName;
  // Pads with zero bytes to the fixed field width. CheckInput has refused longer names, which this
  // would otherwise cut.
  name.resize(fmt::kRankFileNameSize, '\0');
  b += name;
  AppendU32(b, fmt::kFanout);
  AppendU32(b, sections);
  AppendU32(b, fmt::kHeaderSize);
  // The column table follows the section table.
  AppendU32(b, columns ? fmt::kHeaderSize + sections * fmt::kSectionRecordSize : 0);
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
  // Zeroed records hold the table's place, so the column table and the levels after it already get
  // their final offsets.
  head.resize(tableAt + size_t{sections} * fmt::kSectionRecordSize, '\0');
  Columns columns;
  if (HasColumns(in)) {
    columns.firsts = in.columnFirsts;
    AppendU32(head, static_cast<uint32_t>(in.columnFirsts->size()));
    for (uint32_t first : *in.columnFirsts) AppendU32(head, first);
  }
  // From here head keeps its size: its records are filled in memory, and the same number of bytes
  // is written over the start of the file at the end.
  OutputFile file;
  VN_RETURN_IF_FAILED(file.Open(path));
  if (!file.Append(head.data(), head.size())) return file.WriteError(path);
  std::vector<std::vector<uint64_t>> levels, others;
  std::string bytes;
  for (uint32_t s = 0; s < sections; ++s) {
    const uint32_t count = entries.EntryCount(s);
    VN_RETURN_IF_FAILED(SectionLevels(entries, s, count, in.ranks, columns, levels, others));
    uint8_t* record =
        reinterpret_cast<uint8_t*>(&head[tableAt + size_t{s} * fmt::kSectionRecordSize]);
    Query::Utility::EncodeU32(count, record + fmt::kEntryCountOffset);
    Query::Utility::EncodeU32(static_cast<uint32_t>(levels.size()),
                              record + fmt::kLevelCountOffset);
    // The file's size before the append is where this section's levels will begin.
    Query::Utility::EncodeU32(static_cast<uint32_t>(file.size()),
                              record + fmt::kLevelsOffsetOffset);
    bytes.clear();
    for (const std::vector<uint64_t>& level : levels) {
      for (uint64_t key : level) AppendKey(bytes, key);
      result.totals.keys += level.size();
    }
    // The other-column levels follow directly after the key levels, which bytes already holds,
    // hence the sum. Without columns, or for an empty section, this field stays 0.
    if (!others.empty()) {
      Query::Utility::EncodeU32(static_cast<uint32_t>(file.size() + bytes.size()),
                                record + fmt::kOthersOffsetOffset);
      for (const std::vector<uint64_t>& level : others)
        for (uint64_t key : level) AppendKey(bytes, key);
    }
    // Checked before the append; a refusal also returns before the patch, so the offsets just
    // encoded never reach the file.
    if (file.size() + bytes.size() > kMaxFileSize) {
      return Status::LimitExceeded("page minima would pass the " + std::to_string(kMaxFileSize) +
                                   " bytes a file may hold");
    }
    if (!file.Append(bytes.data(), bytes.size())) return file.WriteError(path);
    result.totals.entries += count;
  }
  result.totals.sections = sections;
  result.bytes = file.size();
  if (!file.PatchAndClose(0, head.data(), head.size())) return file.WriteError(path);
  return Status();
}

}  // namespace

bool SuffixIndexFileEntries::Attach(Query::Utility::DataReader& file) {
  // Cleared first and set again only on success, so after a failed Attach every Read returns
  // false.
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
    // An offset of 0 marks a section without a suffix array; its slot stays as resize made it.
    if (r.saOffset == 0) continue;
    // The offset is compared first so that the subtraction cannot wrap.
    if (r.saOffset > file.Size() || r.saLength > file.Size() - r.saOffset) return false;
    sections_[s] = {r.saOffset, r.saLength / sx::kEntrySize};
  }
  // The reader is kept by pointer and not owned, so it must outlive the reads.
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
  // Written as a subtraction so that first + count cannot overflow: of 10 entries, 3 from entry 8
  // are refused, as only 2 remain.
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
  // Write sets the byte count before the final patch, which can still fail; the totals keep what
  // was counted up to the failure.
  if (!result.ok()) result.bytes = 0;
  return result;
}

}  // namespace Indexer
