// The index builder: from administrative areas and map features to a
// complete index directory (docs/index-set.md), the files of every index
// set (indexset/index_set_manifest.h lists them): the map data and feature
// index of the names and of the areas, the area data, the nine suffix
// indexes, the seven pads and the four rank files, the character postings of
// the Chinese-character index when its generator marks every position of
// its texts, and the name texts of each suffix index.
//
// The build writes into a fresh directory next to `outDir` and only at the
// end puts it in place of `outDir`, so a failed build leaves an existing
// `outDir` as it was. An existing `outDir` is replaced only when it is a
// directory holding nothing but files of an index set (or nothing);
// anything else is refused, at the start and again when the new directory
// is put in place (indexer/builder/index_install.h: the swap is atomic, and
// leftovers of interrupted builds are recovered or removed).
//
// The build makes the configured code page current for the process while
// it runs (the keyword generators convert through it) and restores the
// previous one; it must not run while a search of the same process does.
//
// Faulty source records (see indexer/builder/plan.h) are reported in
// `issues` and left out; with `strict` the first one fails the build. A
// build that plans no feature fails too, touching nothing, unless
// `allowEmpty` is set.
#ifndef VN_INDEXER_BUILDER_INDEX_BUILDER_H_
#define VN_INDEXER_BUILDER_INDEX_BUILDER_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "indexer/builder/build_config.h"
#include "indexer/builder/source_model.h"

namespace Indexer {

// Default memory budget of a build, and the least one accepted.
constexpr uint64_t kDefaultMemoryBudget = uint64_t{1} << 30;
constexpr uint64_t kMinMemoryBudget = uint64_t{64} << 10;

struct StageProgress {
  std::string stage;
  uint64_t done = 0;
  uint64_t total = 0;
};

struct BuildOptions {
  BuildConfig config;
  bool strict = false;
  // Bytes the build's sorting may hold in memory; larger sorts go to
  // sorted runs in temporary files. The files written do not depend on it.
  uint64_t memoryBudget = kDefaultMemoryBudget;
  // Threads of the build; 0: one per core. The files written do not
  // depend on it.
  uint32_t jobs = 0;
  // Pinyin (and, when the configuration asks, English names) derived from
  // the Chinese names of records that lack them (indexer/
  // source_derivation.h); false: the source's texts only (--no-derive).
  bool derive = true;
  // A source that plans no feature (empty, or every line faulty) builds
  // nothing and leaves `outDir` as it was; true: it builds an index of no
  // feature (--allow-empty).
  bool allowEmpty = false;
  // One line per stage (the file, its counts and bytes); may be
  // empty. Called from the build's threads, one call at a time.
  std::function<void(const std::string&)> progress;
  // How far each stage is, as it goes: "source" (bytes read of the
  // source's), then a file name per file being written (sections of a
  // suffix index, cells of a pad, 0 or 1 for the others). Called from the
  // build's threads, one call at a time; may be empty.
  std::function<void(const StageProgress&)> stageProgress;
};

struct BuiltFile {
  std::string name;
  uint64_t bytes = 0;
  uint64_t names = 0;  // names indexed (suffix indexes), ids (others)
};

struct BuildSummary {
  bool ok = false;
  std::string error;                // why the build failed, when !ok
  std::vector<SourceIssue> issues;  // faulty source records, left out
  uint32_t sourceLines = 0;
  uint32_t areas = 0;            // areas written, the root excluded
  uint32_t features = 0;         // features written ("Poi_Ac" name ids)
  std::vector<BuiltFile> files;  // in writing order
  // What the install step recovered, removed or left in place (files that
  // are no part of an index set are never deleted), and the warning about
  // names no search finds; one line each.
  std::vector<std::string> notes;
  uint64_t sortedRuns = 0;  // runs the sorts beyond the budget wrote to disk
  // Bytes of feature records the build wrote to its scratch files, beyond
  // a quarter of the budget (0: they stayed in memory).
  uint64_t spilledRecordBytes = 0;
  // Bytes of deep suffixes the pads wrote to files past a sort's share of
  // the budget (0: they stayed in memory).
  uint64_t deepSuffixBytes = 0;
  // Bytes of the map data string tables kept in scratch files past a
  // sort's share of the budget (0: they stayed in memory).
  uint64_t stringBytesSpilled = 0;
  uint64_t derivedPinyin = 0;   // pinyin texts the build derived
  uint64_t derivedEnglish = 0;  // English names the build derived
  // Names that no index holds a text of (no search finds them): of the
  // features written, and of the areas.
  uint64_t unfoundFeatures = 0;
  uint64_t unfoundAreas = 0;
  double seconds = 0;
};

// Builds the directory `outDir` from `source`.
BuildSummary BuildIndexDirectory(const SourceData& source, const std::string& outDir,
                                 const BuildOptions& options);

// Reads the JSON Lines source `sourcePath` (docs/source-format.md) and
// builds; line faults of the source are reported like the others.
BuildSummary BuildIndexDirectoryFromFile(const std::string& sourcePath, const std::string& outDir,
                                         const BuildOptions& options);

// The same from JSON Lines text in memory (for tests and fixtures).
BuildSummary BuildIndexDirectoryFromText(const std::string& jsonLines, const std::string& outDir,
                                         const BuildOptions& options);

}  // namespace Indexer

#endif  // VN_INDEXER_BUILDER_INDEX_BUILDER_H_
