// The writing stages of the index builder, each writing its files of a
// planned index set into `dir` (internal to indexer/builder/index_builder.cc).
// Every stage appends what it wrote to `files`, reports one line per file
// through `progress`, and answers the first failure, about the file it
// was writing.
#ifndef VN_INDEXER_BUILDER_STAGES_H_
#define VN_INDEXER_BUILDER_STAGES_H_

#include <functional>
#include <string>
#include <vector>

#include "base/parallel_tasks.h"
#include "base/status.h"
#include "indexer/builder/build_config.h"
#include "indexer/builder/index_builder.h"
#include "indexer/builder/plan.h"
#include "indexer/builder/searchable_names.h"
#include "indexset/index_set_manifest.h"

namespace Indexer {

struct WriteContext {
  const IndexPlan& plan;
  const BuildConfig& config;
  std::string dir;
  const std::function<void(const std::string&)>& progress;
  std::vector<BuiltFile>& files;
  VnBase::ThreadBudget* threads = nullptr;  // spare threads a stage may borrow
  uint32_t threadCount = 1;                 // threads of the whole build
  uint64_t memoryBudget = 0;                // of the whole build's sorts
  uint64_t sortedRuns = 0;                  // written by sorts on disk
  // How far the file being written is; may be empty.
  std::function<void(const StageProgress&)> stageProgress;
  // Where the suffix index stages mark the names they hold; may be null.
  SearchableNames* searchable = nullptr;
  uint64_t deepSuffixBytes = 0;  // written by the pads past their share
  // Of the map data string tables, in scratch files past their share.
  uint64_t stringBytesSpilled = 0;

  // What one sort may hold: the budget shared by the threads that may
  // sort at once, each sort also needing room to merge its parts.
  uint64_t SortMemory() const { return memoryBudget / (2 * threadCount); }

  std::string PathOf(const std::string& name) const { return dir + "/" + name; }
  void Stage(const std::string& name, uint64_t done, uint64_t total) const {
    if (stageProgress) stageProgress({name, done, total});
  }
  // Records `name` with its size on disk and reports `detail`.
  void Done(const std::string& name, uint64_t names, const std::string& detail);
};

// The map data and feature index of the names and of the areas.
VnBase::Status WriteMapAndFeatureFiles(WriteContext& context);
// The area data, read back to confirm its records and that every area code
// resolves to its own record.
VnBase::Status WriteAreaFile(WriteContext& context);
// The four rank files.
VnBase::Status WriteRankFiles(WriteContext& context);
// What rank file `file` (one of the four) holds: the rank of every name
// id. The page minima take their ranks from here too, since the rank
// stage may still be writing the file.
std::vector<uint32_t> PlannedRanks(const WriteContext& context, Query::IndexFile file);
// The nine suffix indexes and the seven pads.
VnBase::Status WriteSearchFiles(WriteContext& context);
// One of them, with its pad: role 0 .. SearchFileRoleCount() - 1, in the
// order of WriteSearchFiles.
uint32_t SearchFileRoleCount();
VnBase::Status WriteSearchFilesOfRole(WriteContext& context, uint32_t role);

}  // namespace Indexer

#endif  // VN_INDEXER_BUILDER_STAGES_H_
