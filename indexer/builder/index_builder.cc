#include "indexer/builder/index_builder.h"

#include <stdio.h>
#include <stdlib.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <system_error>

#include "base/parallel_tasks.h"
#include "indexer/builder/format_limits.h"
#include "indexer/builder/index_install.h"
#include "indexer/builder/name_romaniser.h"
#include "indexer/builder/plan.h"
#include "indexer/builder/scratch_file.h"
#include "indexer/builder/source_derivation.h"
#include "indexer/builder/source_parser.h"
#include "indexer/builder/source_reader.h"
#include "indexer/builder/stages.h"
#include "platform/code_page.h"

using VnBase::RunParallel;
using VnBase::Status;
using VnBase::StatusCode;
using VnBase::ThreadBudget;
using VnBase::ThreadsFor;

namespace Indexer {
namespace {

namespace fs = std::filesystem;

// Makes the configured code page current for the build, and restores the
// previous one.
class CodePageScope {
 public:
  explicit CodePageScope(uint32_t codePage) : previous_(GetCodePage()) {
    SetCurrentCodePage(codePage);
  }
  ~CodePageScope() { SetCurrentCodePage(previous_); }

 private:
  unsigned previous_;
};

// The directory without trailing separators ("out/" and "out" alike).
std::string Normalised(const std::string& dir) {
  std::string d = dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d;
}

// What the sorts of the stages share: the budget less what the plan holds
// for the whole build (an entry per feature, the records kept in memory),
// so that the peak follows the budget; never less than a quarter of it.
uint64_t SortBudget(const IndexPlan& plan, uint64_t budget) {
  const uint64_t held =
      uint64_t{plan.features.size() + plan.areaFeatures.size()} * sizeof(PlannedFeature) +
      plan.store.heldBytes();
  return std::max(budget / 4, held < budget ? budget - held : 0);
}

// The stages write files of their own, so they run side by side; each
// keeps its files and error apart, merged in stage order afterwards.
Status WriteAll(const IndexPlan& plan, const BuildOptions& options, const std::string& dir,
                ThreadBudget& threads, BuildSummary& summary) {
  const uint32_t threadCount = ThreadsFor(options.jobs);
  const uint64_t sortBudget = SortBudget(plan, options.memoryBudget);
  SearchableNames searchable(plan.features.size(), plan.areaFeatures.size());
  std::mutex progressLock;
  std::function<void(const std::string&)> progress;
  if (options.progress) {
    progress = [&](const std::string& line) {
      std::lock_guard<std::mutex> hold(progressLock);
      options.progress(line);
    };
  }
  std::function<void(const StageProgress&)> stageProgress;
  if (options.stageProgress) {
    stageProgress = [&](const StageProgress& p) {
      std::lock_guard<std::mutex> hold(progressLock);
      options.stageProgress(p);
    };
  }
  std::vector<std::function<Status(WriteContext&)>> stages = {WriteMapAndFeatureFiles,
                                                              WriteAreaFile, WriteRankFiles};
  for (uint32_t role = 0; role < SearchFileRoleCount(); ++role) {
    stages.push_back([role](WriteContext& c) { return WriteSearchFilesOfRole(c, role); });
  }
  struct StageResult {
    std::vector<BuiltFile> files;
    Status status;
    uint64_t sortedRuns = 0;
    uint64_t deepSuffixBytes = 0;
    uint64_t stringBytesSpilled = 0;
  };
  std::vector<StageResult> results(stages.size());
  std::vector<std::function<void()>> tasks;
  // The longest stages first (the pinyin, full pinyin, English and
  // character indexes with their pads, the map data), so that no thread
  // starts one last; the areas' Chinese-character and English indexes are
  // small.
  std::vector<size_t> order = {4, 8, 5, 3, 0, 6, 2, 1, 7, 9, 10, 11};
  if (order.size() != stages.size()) {
    order.clear();
    for (size_t i = 0; i < stages.size(); ++i) order.push_back(i);
  }
  for (size_t i : order) {
    tasks.push_back([&, i]() {
      WriteContext c{plan,
                     options.config,
                     dir,
                     progress,
                     results[i].files,
                     &threads,
                     threadCount,
                     sortBudget,
                     0,
                     stageProgress,
                     &searchable,
                     0,
                     0};
      try {
        results[i].status = stages[i](c);
        results[i].sortedRuns = c.sortedRuns;
        results[i].deepSuffixBytes = c.deepSuffixBytes;
        results[i].stringBytesSpilled = c.stringBytesSpilled;
      } catch (const std::exception& e) {
        results[i].status =
            Status(StatusCode::kOutOfMemory,
                   std::string("out of memory or a failing thread (") + e.what() + ")");
      }
    });
  }
  RunParallel(&threads, tasks);
  for (StageResult& r : results) {
    summary.files.insert(summary.files.end(), r.files.begin(), r.files.end());
    summary.sortedRuns += r.sortedRuns;
    summary.deepSuffixBytes += r.deepSuffixBytes;
    summary.stringBytesSpilled += r.stringBytesSpilled;
  }
  for (StageResult& r : results) VN_RETURN_IF_FAILED(r.status);
  summary.unfoundFeatures = searchable.UnfoundFeatures();
  summary.unfoundAreas = searchable.UnfoundAreas();
  return Status();
}

// The warning about names that no search finds: a note, which the
// command prints even when quiet.
void WarnOfUnfoundNames(BuildSummary& summary) {
  if (summary.unfoundAreas == 0 && summary.unfoundFeatures == 0) return;
  const std::string warning =
      "warning: " + std::to_string(summary.unfoundAreas) + " areas and " +
      std::to_string(summary.unfoundFeatures) +
      " features have names that no search finds: no index holds a text of theirs (a name "
      "without Han characters, Latin letters or digits needs its pinyin in the source)";
  summary.notes.push_back(warning);
}

// What `options` asks to derive.
DerivationSettings DerivationOf(const BuildOptions& options) {
  DerivationSettings d;
  d.pinyin = options.derive;
  d.english = options.derive && options.config.deriveEnglish;
  d.codePage = options.config.codePage;
  return d;
}

// The progress line of what was derived, and the counts in `summary`.
void ReportDerived(const BuildOptions& options, const DerivationCounts& counts,
                   BuildSummary& summary) {
  summary.derivedPinyin = counts.pinyin;
  summary.derivedEnglish = counts.english;
  if (!options.progress || !options.derive) return;
  if (!RomaniserAvailable()) {
    options.progress("derived: " + std::to_string(counts.pinyin) +
                     " pinyin of names without Han characters only, this builder has no "
                     "Han-Latin transliteration");
    return;
  }
  options.progress("derived: " + std::to_string(counts.pinyin) + " pinyin, " +
                   std::to_string(counts.english) + " English names (" + RomaniserSources() + ")");
}

using Clock = std::chrono::steady_clock;

// What every build checks before reading anything. The leftovers of an
// interrupted build are cleared first, so that even a build refused here
// puts a set moved aside back in place.
Status CheckOptions(const std::string& dir, const BuildOptions& options, BuildSummary& summary) {
  if (dir.empty()) return Status::InvalidArgument("no output directory given");
  ClearInterruptedBuilds(dir, summary.notes);
  if (options.memoryBudget < kMinMemoryBudget) {
    return Status::InvalidArgument("memory budget of " + std::to_string(options.memoryBudget) +
                                   " bytes is below the least a build needs, " +
                                   std::to_string(kMinMemoryBudget));
  }
  return ValidateBuildConfig(options.config);
}

// Whether `status` is ok; the summary reports it when not.
bool Report(const Status& status, BuildSummary& summary) {
  if (!status.ok()) summary.error = status.ToString();
  return status.ok();
}

// What the store of planned records may hold in memory: a quarter of the
// budget, so that a source whose records fit keeps them there (and builds
// as fast as ever), and a larger one reads them back from its scratch file.
uint64_t RecordMemory(const BuildOptions& options) { return options.memoryBudget / 4; }

// Makes `planner` keep its records to their share of the budget, the rest
// in a scratch file of the build's temporary directory.
void KeepRecordsToBudget(IndexPlanner& planner, const BuildOptions& options,
                         TemporaryBuildDirectory& temp, ThreadBudget& threads) {
  planner.SpillRecordsBeyond(
      RecordMemory(options),
      [&temp]() -> std::unique_ptr<ScratchFile> {
        const std::string& path = temp.Path();
        return path.empty() ? nullptr : ScratchFile::Create(path);
      },
      &threads);
}

// The build once the source is in `planner`: the directory checked, the
// plan completed, the files written into `temp` and put in place.
void BuildPlanned(IndexPlanner& planner, const std::string& dir, const BuildOptions& options,
                  ThreadBudget& threads, TemporaryBuildDirectory& temp, BuildSummary& summary) {
  bool exists = false;
  if (!Report(ReplaceableDirectory(dir, exists), summary)) return;
  IndexPlan plan;
  if (!planner.Finish(options.strict, plan, summary.issues)) {
    summary.error = "the source has faults (strict build)";
    return;
  }
  summary.spilledRecordBytes = plan.store.spilledBytes();
#if defined(__GLIBC__)
  // The blocks the records filled while the source was read are free now
  // but small: give them back to the system, or the process keeps them.
  if (plan.store.spilled()) ::malloc_trim(0);
#endif
  // Only a store that spilled has a scratch file (and the directory).
  auto scratchFault = [&temp, &plan]() {
    return temp.Path() + ": the scratch file of the feature records: " + plan.store.fault();
  };
  if (plan.store.failed()) {
    summary.error = scratchFault();
    return;
  }
  if (!Report(CheckPlanLimits(plan), summary)) return;
  summary.areas = static_cast<uint32_t>(plan.areas.size() - 1);
  summary.features = static_cast<uint32_t>(plan.features.size());
  if (options.progress) {
    options.progress("planned: " + std::to_string(summary.areas) + " areas, " +
                     std::to_string(summary.features) + " features, " +
                     std::to_string(summary.issues.size()) + " records left out, " +
                     std::to_string(plan.store.bytes() >> 20) + " MiB of feature records" +
                     (plan.store.spilled() ? " in a scratch file" : ""));
  }
  // An index of no feature answers nothing: not put in place of one that
  // may answer, unless asked for.
  if (plan.features.empty() && !options.allowEmpty) {
    summary.error =
        "the source holds no feature: nothing was built (--allow-empty builds an empty index)";
    return;
  }
  if (temp.Path().empty()) {
    summary.error = dir + ": cannot create a directory next to it (" + temp.Error() + ")";
    return;
  }
  const Status written = WriteAll(plan, options, temp.Path(), threads, summary);
  // Records that could not be read back are empty: what a stage made of
  // them is no fault of its own.
  if (plan.store.failed()) {
    summary.error = scratchFault();
    return;
  }
  if (!Report(written, summary)) return;
  if (Report(InstallIndexDirectory(temp.Path(), dir, summary.notes), summary)) {
    temp.Installed();
    summary.ok = true;
    WarnOfUnfoundNames(summary);
  }
}

// Runs `build` and turns anything it throws (memory running out) into a
// failed build.
BuildSummary Guarded(const std::function<void(BuildSummary&)>& build) {
  const Clock::time_point start = Clock::now();
  BuildSummary summary;
  try {
    build(summary);
  } catch (const std::exception& e) {
    summary.ok = false;
    summary.error = std::string("the build ran out of memory (") + e.what() +
                    "); a smaller --memory budget or fewer --jobs may help";
  }
  summary.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return summary;
}

BuildSummary BuildFromStream(std::istream* in, uint64_t sourceBytes, const std::string& outDir,
                             const BuildOptions& options) {
  return Guarded([&](BuildSummary& summary) {
    const std::string dir = Normalised(outDir);
    if (in == nullptr) {
      summary.issues.push_back({0, "cannot open the source file"});
      summary.error = "cannot open the source file";
      return;
    }
    if (!Report(CheckOptions(dir, options, summary), summary)) return;
    CodePageScope codePage(options.config.codePage);
    ThreadBudget threads(ThreadsFor(options.jobs));
    TemporaryBuildDirectory temp(dir);
    IndexPlanner planner(options.config);
    KeepRecordsToBudget(planner, options, temp, threads);
    SourcePlanCounts counts;
    std::string limit;
    std::function<void(uint64_t)> readProgress;
    if (options.stageProgress) {
      readProgress = [&](uint64_t bytes) { options.stageProgress({"source", bytes, sourceBytes}); };
    }
    SourceReadResult read = PlanSource(*in, options.strict, DerivationOf(options), &threads,
                                       planner, counts, limit, readProgress);
    summary.issues = read.issues;
    summary.sourceLines = read.lines;
    if (!read.ok) {
      summary.error = !limit.empty() ? limit
                      : read.issues.empty() || read.issues.back().line == 0
                          ? "the source cannot be read"
                          : "the source has faults (strict build)";
      if (limit.empty() && !read.issues.empty() && read.issues.back().line == 0) {
        summary.error = read.issues.back().message;
      }
      return;
    }
    if (options.progress) {
      options.progress("read: " + std::to_string(read.lines) + " lines, " +
                       std::to_string(counts.areas) + " areas, " + std::to_string(counts.features) +
                       " features, " + std::to_string(read.skipped) + " lines left out");
    }
    ReportDerived(options, counts.derived, summary);
    BuildPlanned(planner, dir, options, threads, temp, summary);
  });
}

}  // namespace

BuildSummary BuildIndexDirectory(const SourceData& source, const std::string& outDir,
                                 const BuildOptions& options) {
  return Guarded([&](BuildSummary& summary) {
    const std::string dir = Normalised(outDir);
    if (!Report(CheckOptions(dir, options, summary), summary)) return;
    CodePageScope codePage(options.config.codePage);
    ThreadBudget threads(ThreadsFor(options.jobs));
    TemporaryBuildDirectory temp(dir);
    IndexPlanner planner(options.config);
    KeepRecordsToBudget(planner, options, temp, threads);
    const DerivationSettings derive = DerivationOf(options);
    DerivationCounts derived;
    for (SourceArea a : source.areas) {
      DeriveMissingTexts(a, derive, derived);
      planner.AddArea(std::move(a));
    }
    for (SourceFeature f : source.features) {
      DeriveMissingTexts(f, derive, derived);
      planner.AddFeature(f);
    }
    ReportDerived(options, derived, summary);
    BuildPlanned(planner, dir, options, threads, temp, summary);
  });
}

BuildSummary BuildIndexDirectoryFromFile(const std::string& sourcePath, const std::string& outDir,
                                         const BuildOptions& options) {
  std::ifstream in(sourcePath, std::ios::binary);
  std::error_code ec;
  const uintmax_t bytes = fs::file_size(sourcePath, ec);
  return BuildFromStream(in ? &in : nullptr, ec ? 0 : bytes, outDir, options);
}

BuildSummary BuildIndexDirectoryFromText(const std::string& jsonLines, const std::string& outDir,
                                         const BuildOptions& options) {
  std::istringstream in(jsonLines);
  return BuildFromStream(&in, jsonLines.size(), outDir, options);
}

}  // namespace Indexer
