// Writes a suffix index file (FileFormat::kSuffixIndex,
// docs/formats/suffix_index.md, read by sfx/suffix_index_reader.h):
//
//   0    header (296 bytes): sectionCount | listFlag byte << 24,
//        sectionTableOffset, attributeNames[32], generatorName[128],
//        generatorParameter[128]
//   296  section table: sectionCount records {saLength, saOffset,
//        dirLength, dirOffset}, the record of area a at 296 + 16 * a
//   ...  per section, in area order: its suffix array (4-byte entries
//        nameId * 256 + charPos, ordered by suffix) and its key directory
//        (keys: leading characters, 2 bytes each, high byte first; values:
//        entry numbers b, e as two uint32)
//
// The texts are regenerated through the registered generator that the
// header names, with the header's attribute names and parameter, exactly
// as the search regenerates them; every marked position of a text is one
// entry. Suffixes compare as 16-bit units (high byte first, so unit order
// equals byte order), a proper prefix first; equal suffixes by entry value.
//
// Key directory of a section: the root holds [0, count), so a keyword whose
// first character is no key still gets the whole array; further keys are
// the leading 1 .. keyDepth characters of suffixes that at least
// minKeyCount entries share. Keys end on character boundaries. With the
// defaults (4 characters, 64 entries) every prefix that the keyword
// splitting of the search may extend a segment with (200, 250, 300 entries
// for 2, 3, 4 characters) is a key, and a prefix left out narrows the
// binary search by at most six more probes.
//
// Memory: per section, the texts of its names in one pool of 16-bit units
// plus one 4-byte entry per marked position; nothing per suffix is copied;
// the ids of the section being written (4 bytes each).
// With a sort memory limit, a section beyond it is sorted in runs on disk
// and merged, holding one part of its texts at a time.
//
// Plain functions of their arguments; the data source is used from the
// calling thread only.
#ifndef VN_INDEXER_SUFFIX_INDEX_WRITER_H_
#define VN_INDEXER_SUFFIX_INDEX_WRITER_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/parallel_tasks.h"
#include "indexer/write_result.h"
#include "keyword/keyword_generator_config.h"
#include "mapdata/attribute_source.h"

namespace Indexer {

// The keyword generator of an index, as its header records it.
struct IndexGenerator {
  std::string name;            // registered name, e.g. "CHN-pinyin-vordex"
  std::string attributeNames;  // at most 31 bytes; "full|short" for composites
  std::string parameter;       // at most 127 bytes; may be empty
};

// The generator `g` names, found and configured in `registry`; null, with
// `*status` saying why (kInvalidArgument), when it is not registered or refuses its attribute
// names or parameter. Shared by the suffix index and pad writers.
Query::Internal::KeywordGenerator* ConfiguredGenerator(
    Query::Internal::KeywordGeneratorConfig& registry, const IndexGenerator& g,
    VnBase::Status* status);

// The names of one area that has a section of its own.
struct SuffixIndexSection {
  int32_t area = 0;               // 0 .. areaCount - 1
  std::vector<uint32_t> nameIds;  // any order; repeats are indexed once
};

// More names of the section of `area`, appended to `ids` (any order).
using SuffixIndexSectionNames = std::function<void(uint32_t area, std::vector<uint32_t>& ids)>;

constexpr uint32_t kDefaultKeyDepth = 4;
constexpr uint32_t kMaxKeyDepth = 16;
constexpr uint32_t kDefaultMinKeyCount = 64;

struct SuffixIndexInput {
  IndexGenerator generator;
  // Records of the section table: the areas of the area data file. Areas
  // without a section get saOffset 0 and use an ancestor's or their
  // descendants' sections. 1 .. 2^24 - 1.
  uint32_t areaCount = 0;
  // At most one per area. A section whose names give no text is still
  // written (0 entries), so the area does not fall back to its ancestors.
  std::vector<SuffixIndexSection> sections;
  // Optional: asked for each section's further names as it is written, so
  // that the sections' ids (which overlap: the root's holds every name)
  // are not all held for the whole file.
  SuffixIndexSectionNames sectionNames;
  // Header top byte 0: an empty keyword is answered from the allowed id
  // ranges without reading the index.
  bool listShortcut = true;
  uint32_t keyDepth = kDefaultKeyDepth;        // 1 .. kMaxKeyDepth characters
  uint32_t minKeyCount = kDefaultMinKeyCount;  // >= 1
  // Spare threads the writer may borrow to sort (null: the calling thread
  // only); the file does not depend on them.
  VnBase::ThreadBudget* threads = nullptr;
  // Bytes of texts and entries a section may hold in memory (0: no limit).
  // A larger section is sorted in runs, files next to the index file
  // (its path + ".sort-" + number) removed when the section is written;
  // the index is the same.
  uint64_t sortMemory = 0;
};

struct SuffixIndexProgress {
  uint32_t sectionsDone = 0;
  uint32_t sectionCount = 0;
  uint64_t entriesWritten = 0;
  uint64_t namesSkipped = 0;  // texts that could not be generated
  uint64_t sortedRuns = 0;    // runs written by sections sorted on disk
};

// WriteResult with the counts of the whole file.
struct SuffixIndexResult : WriteResult {
  SuffixIndexProgress totals;
};

// Called after each section is written.
using SuffixIndexProgressCallback = std::function<void(const SuffixIndexProgress&)>;

// Writes the index of `input` to `path`, replacing the file. Refused, with
// a message and nothing usable written: a generator that is not registered
// or refuses its attribute names or parameter, header texts too long or
// holding a NUL, areaCount 0 or above 2^24 - 1, a section area outside
// 0 .. areaCount - 1 or given twice, a name id of 2^24 or more, a key depth
// or minimum count out of range, a file of 4 GiB or more, and a file that
// cannot be written (a partial file may then remain). A name whose text
// cannot be generated is not indexed (counted in namesSkipped).
SuffixIndexResult WriteSuffixIndex(const std::string& path, const SuffixIndexInput& input,
                                   Query::Internal::AttributeSource& source,
                                   const SuffixIndexProgressCallback& progress = nullptr);

}  // namespace Indexer

#endif  // VN_INDEXER_SUFFIX_INDEX_WRITER_H_
