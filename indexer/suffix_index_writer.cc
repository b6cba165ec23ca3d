/*
 * Builds a suffix index in one forward pass and patches its start at the end. The input is checked
 * first, then zeroed placeholders for header and section table are appended, then each section's
 * sorted array followed by its key directory, while the table records are filled in memory. A
 * section that fits the sort memory is sorted whole and keyed by recursion over its array; a
 * larger one goes through sorted runs on disk and is keyed as the merge streams by. Failures
 * travel back as a Status, and the first one ends the writing.
 */
#include "indexer/suffix_index_writer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "indexer/file_encoding.h"
#include "indexer/key_directory_writer.h"
#include "indexer/marked_suffixes.h"
#include "indexer/output_file.h"
#include "indexer/suffix_runs.h"
#include "keyword/keyword_generator_config.h"
#include "mapdata/little_endian.h"
#include "sfx/char_postings_format.h"
#include "sfx/suffix_index_format.h"

using VnBase::Status;

namespace Indexer {

namespace fmt = Query::Internal::SuffixIndexFormat;
using Query::Internal::KeywordGenerator;

namespace {

// Entries are encoded into a buffer of this many before each append: at 4 bytes an entry, 64 KiB.
constexpr uint32_t kWriteChunkEntries = 16384;

std::string DirectoryValue(uint32_t begin, uint32_t end) {
  uint8_t v[fmt::kDirectoryValueSize];
  fmt::EncodeDirectoryValue(begin, end, v);
  return std::string(reinterpret_cast<const char*>(v), sizeof v);
}

struct KeyOptions {
  uint32_t depth;
  uint32_t minCount;
};

// Adds the keys of the entries [b, e), which share their first k
// characters (`prefix`): one per next character that at least minCount of
// them have. Entries whose suffix is exactly k characters sort first.
void AddKeys(const MarkedSuffixes& t, const KeyOptions& options, uint32_t b, uint32_t e, uint32_t k,
             const std::string& prefix, std::map<std::string, std::string>& keys) {
  // An entry of exactly k characters has no character k to group by, so it must be passed over
  // before Suffix()[k] is read below.
  uint32_t i = b;
  while (i < e && t.Length(t.entries()[i]) == k) ++i;
  // With minCount 2 and the suffixes a, ab, ab, ac as entries 0 to 3, the first level makes key
  // "a" for [0, 4); the level below skips entry 0, makes "ab" for [1, 3) and drops "ac", which has
  // one entry.
  while (i < e) {
    const char16_t c = t.Suffix(t.entries()[i])[k];
    uint32_t j = i + 1;
    while (j < e && t.Suffix(t.entries()[j])[k] == c) ++j;
    // A run that is too short is not descended into either: the runs inside it are no longer than
    // it is.
    if (j - i >= options.minCount) {
      std::string key = prefix;
      // High byte first makes the byte order of the map's keys equal to the order of the 16-bit
      // units: U+4E2D becomes 4E 2D.
      key.push_back(static_cast<char>(c >> 8));
      key.push_back(static_cast<char>(c & 0xFF));
      keys[key] = DirectoryValue(i, j);
      if (k + 1 < options.depth) AddKeys(t, options, i, j, k + 1, key, keys);
    }
    i = j;
  }
}

// The text must be shorter than its field, so that at least one zero byte of the zeroed header
// ends it: a field of 32 bytes takes 31.
bool PutText(const std::string& text, uint32_t fieldSize, uint8_t* field) {
  if (text.size() >= fieldSize || text.find('\0') != std::string::npos) {
    return false;
  }
  std::memcpy(field, text.data(), text.size());
  return true;
}

// Refuses an id of ids[from ..] past the entries' 24 bits.
Status CheckIds(int32_t area, const std::vector<uint32_t>& ids, size_t from) {
  for (size_t i = from; i < ids.size(); ++i) {
    if (ids[i] > fmt::kMaxNameId) {
      return Status::InvalidArgument("name id " + std::to_string(ids[i]) + " of area " +
                                     std::to_string(area) + " is 2^24 or more");
    }
  }
  return Status();
}

// Besides checking, this fills the three text fields of `header`, which the caller must hand over
// zeroed, since only the bytes of the texts are copied.
Status CheckInput(const SuffixIndexInput& in, uint8_t* header) {
  if (in.areaCount == 0 || in.areaCount > fmt::kMaxSectionCount) {
    return Status::InvalidArgument("area count must be 1 to 16777215");
  }
  if (in.keyDepth == 0 || in.keyDepth > kMaxKeyDepth) {
    return Status::InvalidArgument("key depth must be 1 to 16 characters");
  }
  if (in.minKeyCount == 0) return Status::InvalidArgument("minimum key count must be at least 1");
  if (!PutText(in.generator.attributeNames, fmt::kAttributeNamesSize,
               header + fmt::kAttributeNamesOffset)) {
    return Status::InvalidArgument("attribute names longer than 31 bytes or holding a NUL");
  }
  if (!PutText(in.generator.name, fmt::kGeneratorNameSize, header + fmt::kGeneratorNameOffset)) {
    return Status::InvalidArgument("generator name longer than 127 bytes or holding a NUL");
  }
  if (!PutText(in.generator.parameter, fmt::kGeneratorParameterSize,
               header + fmt::kGeneratorParameterOffset)) {
    return Status::InvalidArgument("generator parameter longer than 127 bytes or holding a NUL");
  }
  std::vector<bool> seen(in.areaCount, false);
  for (const SuffixIndexSection& s : in.sections) {
    // The sign is tested before the cast, and the range before `seen` is indexed.
    if (s.area < 0 || static_cast<uint32_t>(s.area) >= in.areaCount) {
      return Status::InvalidArgument("section area " + std::to_string(s.area) + " outside 0 .. " +
                                     std::to_string(in.areaCount - 1));
    }
    if (seen[static_cast<uint32_t>(s.area)]) {
      return Status::InvalidArgument("area " + std::to_string(s.area) + " given two sections");
    }
    seen[static_cast<uint32_t>(s.area)] = true;
    // Covers only the ids listed in the input; those that the sectionNames callback appends are
    // checked when the section is written.
    VN_RETURN_IF_FAILED(CheckIds(s.area, s.nameIds, 0));
  }
  return Status();
}

// The directory keys of a sorted stream of suffixes, found as they pass:
// per depth d the run of entries sharing their first d characters (those
// of fewer characters end every run, as they sort first) becomes a key
// when it holds at least minCount entries. These are the keys AddKeys
// finds: a prefix's run is contiguous, and no run below a prefix that is
// no key can be long enough to be one.
class StreamKeys {
 public:
  StreamKeys(const KeyOptions& options, std::map<std::string, std::string>& keys)
      : options_(options), keys_(keys), open_(options.depth) {}

  // Entries must come in sorted order with consecutive indexes. open_[d] is the run sharing the
  // first d + 1 characters, so one entry can continue the shallow runs while it ends the deeper
  // ones.
  void Add(uint32_t index, const char16_t* suffix, uint32_t length) {
    bool same = true;
    for (uint32_t d = 0; d < options_.depth; ++d) {
      Open& o = open_[d];
      // Once one depth differs, `same` stays false for the deeper ones, even where their own
      // character matches: after "ab", the suffix "cb" ends the run at depth 1 too, because its
      // prefix has changed.
      same = same && o.active && d < length && o.last == suffix[d];
      if (same) continue;
      Close(o, index);
      if (d < length) {
        o.active = true;
        o.begin = index;
        o.last = suffix[d];
        // Depths are visited upwards, so the key of the depth above already belongs to this
        // suffix; d < length makes sure that depth is open as well.
        o.key = d == 0 ? std::string() : open_[d - 1].key;
        o.key.push_back(static_cast<char>(suffix[d] >> 8));
        o.key.push_back(static_cast<char>(suffix[d] & 0xFF));
      }
    }
  }
  // No later entry comes to end the last runs, so they are closed here with the entry count;
  // without this call their keys would be missing.
  void Finish(uint32_t end) {
    for (Open& o : open_) Close(o, end);
  }

 private:
  struct Open {
    bool active = false;
    uint32_t begin = 0;
    char16_t last = 0;
    std::string key;
  };
  // `end` is the index of the first entry outside the run, so end - begin is its length. An
  // inactive run adds nothing.
  void Close(Open& o, uint32_t end) {
    if (o.active && end - o.begin >= options_.minCount) {
      keys_[o.key] = DirectoryValue(o.begin, end);
    }
    o.active = false;
  }

  const KeyOptions options_;
  std::map<std::string, std::string>& keys_;
  std::vector<Open> open_;
};

Status SectionTooLarge(uint64_t end) {
  return Status::LimitExceeded("index file would reach " + std::to_string(end) +
                               " bytes, more than the " + std::to_string(kMaxFileSize) +
                               " a file may hold");
}

Status WriteEntries(const MarkedSuffixes& t, OutputFile& out) {
  const uint32_t count = static_cast<uint32_t>(t.entries().size());
  std::vector<uint8_t> chunk(kWriteChunkEntries * fmt::kEntrySize);
  for (uint32_t i = 0; i < count;) {
    const uint32_t n = std::min(kWriteChunkEntries, count - i);
    for (uint32_t k = 0; k < n; ++k) {
      const uint32_t e = t.entries()[i + k];
      // Entries in memory refer to a name within `t`; the file needs the name id itself, so it is
      // looked up for each entry as it is encoded.
      Query::Utility::EncodeU32(
          fmt::EntryValue(t.IdOf(MarkedSuffixes::NameOf(e)), MarkedSuffixes::PositionOf(e)),
          &chunk[k * fmt::kEntrySize]);
    }
    if (!out.Append(chunk.data(), n * fmt::kEntrySize)) {
      return out.WriteError("the index file");
    }
    i += n;
  }
  return Status();
}

// The entries of a section sorted in runs: merged, written and keyed as
// they pass.
Status WriteMergedEntries(SuffixRuns& runs, const KeyOptions& options, OutputFile& out,
                          std::map<std::string, std::string>& keys) {
  VN_RETURN_IF_FAILED(runs.StartMerge());
  StreamKeys streamKeys(options, keys);
  std::vector<uint8_t> chunk(kWriteChunkEntries * fmt::kEntrySize);
  uint32_t index = 0, inChunk = 0;
  MergedSuffix m;
  while (runs.Next(m)) {
    streamKeys.Add(index++, m.suffix, m.length);
    Query::Utility::EncodeU32(fmt::EntryValue(m.nameId, m.position),
                              &chunk[inChunk * fmt::kEntrySize]);
    if (++inChunk == kWriteChunkEntries) {
      if (!out.Append(chunk.data(), inChunk * fmt::kEntrySize)) {
        return out.WriteError("the index file");
      }
      inChunk = 0;
    }
  }
  // Next returns false at the end and on a read error alike; only failure() tells them apart.
  VN_RETURN_IF_FAILED(runs.failure());
  // The section's record and its root key were already set from EntryCount, so a merge giving any
  // other number of entries would leave them disagreeing with the array.
  if (index != runs.EntryCount()) {
    return Status::IoError("the sorted runs read back hold " + std::to_string(index) +
                           " entries of " + std::to_string(runs.EntryCount()));
  }
  // The last chunk is usually partial, and empty when the count is a multiple of the chunk size.
  if (!out.Append(chunk.data(), inChunk * fmt::kEntrySize)) {
    return out.WriteError("the index file");
  }
  streamKeys.Finish(index);
  return Status();
}

// Appends one section's array and directory and fills its record.
Status WriteSection(const std::string& path, const SuffixIndexInput& in,
                    const SuffixIndexSection& section, KeywordGenerator& generator,
                    Query::Internal::AttributeSource& source, OutputFile& out,
                    fmt::SectionRecord& record, SuffixIndexProgress& totals) {
  const Status tooMany = Status::LimitExceeded("section of area " + std::to_string(section.area) +
                                               " holds too many suffixes");
  // A copy, as the input is const while the callback appends to the list and the sort below
  // reorders it.
  std::vector<uint32_t> ids = section.nameIds;
  if (in.sectionNames) {
    const size_t given = ids.size();
    in.sectionNames(static_cast<uint32_t>(section.area), ids);
    VN_RETURN_IF_FAILED(CheckIds(section.area, ids, given));
  }
  // Sorting brings repeats together for unique to drop, including a name both listed and appended
  // by the callback: {7, 3, 7} becomes {3, 7}.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  const uint64_t limit = in.sortMemory == 0 ? UINT64_MAX : in.sortMemory;
  MarkedSuffixes t;
  size_t next = 0;
  // `next` comes back as the position of the first id not yet taken; short of ids.size(), the
  // limit was reached and the section needs runs.
  if (!t.CollectSorted(ids, 0, generator, source, totals.namesSkipped, limit, next)) {
    return tooMany;
  }
  const KeyOptions keyOptions{in.keyDepth, in.minKeyCount};
  std::map<std::string, std::string> keys;
  std::unique_ptr<SuffixRuns> runs;
  uint64_t count64 = t.entries().size();
  if (next < ids.size()) {
    // Past the memory limit: sorted runs on disk, merged below.
    runs = std::make_unique<SuffixRuns>(path + ".sort-" + std::to_string(section.area) + "-");
    // The part already collected is sorted and stored before the next one is read. If ten ids are
    // taken as 4, 4 and 2, `next` goes 4, 8, 10 and three runs are made; the end test sits after
    // Add so that the last part is stored too.
    for (;;) {
      t.Sort(in.threads);
      VN_RETURN_IF_FAILED(runs->Add(t));
      if (next == ids.size()) break;
      if (!t.CollectSorted(ids, next, generator, source, totals.namesSkipped, limit, next)) {
        return tooMany;
      }
    }
    count64 = runs->EntryCount();
    totals.sortedRuns += runs->RunCount();
    // Keeps both the count and its size at 4 bytes an entry within 32 bits, as the casts below
    // need.
    if (count64 > UINT32_MAX / 4) return tooMany;
  } else {
    t.Sort(in.threads);
  }
  const uint32_t count = static_cast<uint32_t>(count64);
  const uint64_t arrayBytes = uint64_t{count} * fmt::kEntrySize;
  // Computed in 64 bits before anything is narrowed, so a sum past the limit is refused instead of
  // wrapping in the record's 32-bit fields.
  if (out.size() + arrayBytes > kMaxFileSize) {
    return SectionTooLarge(out.size() + arrayBytes);
  }
  record.saOffset = static_cast<uint32_t>(out.size());
  record.saLength = static_cast<uint32_t>(arrayBytes);
  // The empty key is set whatever minKeyCount says, even for a section of 0 entries. The other
  // keys have at least one character, so none replaces it.
  keys[std::string()] = DirectoryValue(0, count);
  Status written;
  if (runs) {
    // The last part is already in its run file; its texts are dropped so that they are not held
    // during the merge.
    t = MarkedSuffixes();
    written = WriteMergedEntries(*runs, keyOptions, out, keys);
    // Removes the run files now, before `written` is looked at, so they go on a failed merge as
    // well.
    runs.reset();
  } else {
    AddKeys(t, keyOptions, 0, count, 0, std::string(), keys);
    written = WriteEntries(t, out);
  }
  VN_RETURN_IF_FAILED(std::move(written));
  std::string directory;
  if (!EncodeKeyDirectory(keys, &directory)) {
    return Status::LimitExceeded("key directory of area " + std::to_string(section.area) +
                                 " too large (" + std::to_string(keys.size()) + " keys)");
  }
  // The array has been appended by now, so out.size() is the place where the directory starts, and
  // the limit is tested again from there.
  if (out.size() + directory.size() > kMaxFileSize) {
    return SectionTooLarge(out.size() + directory.size());
  }
  record.dirOffset = static_cast<uint32_t>(out.size());
  record.dirLength = static_cast<uint32_t>(directory.size());
  if (!out.Append(directory.data(), directory.size())) {
    return out.WriteError("the index file");
  }
  totals.entriesWritten += count;
  return Status();
}

}  // namespace

Query::Internal::KeywordGenerator* ConfiguredGenerator(
    Query::Internal::KeywordGeneratorConfig& registry, const IndexGenerator& g, Status* status) {
  Query::Internal::KeywordGenerator* generator =
      registry.FindGenerator(g.name.c_str(), g.attributeNames.c_str(), g.parameter.c_str());
  // `*status` is left alone on success, so callers test the pointer.
  if (generator == nullptr)
    *status = Status::InvalidArgument(
        "generator \"" + g.name + "\" is not registered or refuses attribute names \"" +
        g.attributeNames + "\" and parameter \"" + g.parameter + "\"");
  return generator;
}

namespace {

Status Write(const std::string& path, const SuffixIndexInput& in,
             Query::Internal::AttributeSource& source, const SuffixIndexProgressCallback& progress,
             SuffixIndexResult& result) {
  SuffixIndexProgress& totals = result.totals;
  std::vector<uint8_t> header(fmt::kHeaderSize, 0);
  VN_RETURN_IF_FAILED(CheckInput(in, header.data()));

  Status status;
  Query::Internal::KeywordGeneratorConfig registry;
  KeywordGenerator* generator = ConfiguredGenerator(registry, in.generator, &status);
  if (generator == nullptr) return status;

  Query::Utility::EncodeU32(fmt::HeaderFirstWord(in.areaCount, in.listShortcut),
                            &header[fmt::kFirstWordOffset]);
  Query::Utility::EncodeU32(fmt::kHeaderSize, &header[fmt::kSectionTableOffsetOffset]);
  // Areas without a section keep their all-zero record.
  std::vector<uint8_t> table(uint64_t{in.areaCount} * fmt::kSectionRecordSize, 0);

  OutputFile out;
  VN_RETURN_IF_FAILED(out.Open(path));
  // These placeholders have the final size of header and table, so out.size() gives true file
  // offsets for every section that follows.
  if (!out.Append(header.data(), header.size()) || !out.Append(table.data(), table.size())) {
    return out.WriteError("the index file");
  }
  Query::Internal::CharPostingsFormat::StampStream content;
  // Set only after the placeholders are out: the stamp is to cover the sections, and the table is
  // added to it below in its final state.
  out.StampInto(&content);

  // Pointers are sorted, not the sections, which leaves the const input and its id lists where
  // they are.
  std::vector<const SuffixIndexSection*> order;
  for (const SuffixIndexSection& s : in.sections) order.push_back(&s);
  std::sort(
      order.begin(), order.end(),
      [](const SuffixIndexSection* a, const SuffixIndexSection* b) { return a->area < b->area; });
  totals.sectionCount = static_cast<uint32_t>(order.size());
  for (const SuffixIndexSection* s : order) {
    fmt::SectionRecord record{};
    VN_RETURN_IF_FAILED(WriteSection(path, in, *s, *generator, source, out, record, totals));
    fmt::EncodeSectionRecord(record,
                             &table[static_cast<uint32_t>(s->area) * fmt::kSectionRecordSize]);
    ++totals.sectionsDone;
    if (progress) progress(totals);
  }
  out.StampInto(nullptr);
  // A parameter above this length gets neither identity nor marker. Otherwise the table is stamped
  // together with the sections' stamp, so the identity depends on both, and is stored as two
  // 32-bit words, low word first.
  if (in.generator.parameter.size() <= fmt::kMaxParameterWithIdentity) {
    const uint64_t identity =
        Query::Internal::CharPostingsFormat::Stamp(table.data(), table.size(), content.Finish());
    Query::Utility::EncodeU32(static_cast<uint32_t>(identity),
                              &header[fmt::kContentIdentityOffset]);
    Query::Utility::EncodeU32(static_cast<uint32_t>(identity >> 32),
                              &header[fmt::kContentIdentityOffset + 4]);
    std::copy(fmt::kContentIdentityMarker, fmt::kContentIdentityMarker + 4,
              &header[fmt::kContentIdentityMarkerOffset]);
  }
  // Joined into one buffer so that a single patch at offset 0 covers exactly the placeholders and
  // ends where the first section begins.
  header.insert(header.end(), table.begin(), table.end());
  if (!out.PatchAndClose(0, header.data(), header.size())) {
    return out.WriteError("the index file");
  }
  result.bytes = out.size();
  return Status();
}

}  // namespace

SuffixIndexResult WriteSuffixIndex(const std::string& path, const SuffixIndexInput& input,
                                   Query::Internal::AttributeSource& source,
                                   const SuffixIndexProgressCallback& progress) {
  SuffixIndexResult result;
  // Write fills `result` by reference, so the totals reached before a failure are still returned
  // beside the status.
  result.status = OutOfMemoryAsStatus([&] { return Write(path, input, source, progress, result); });
  return result;
}

}  // namespace Indexer
