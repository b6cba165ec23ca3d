/*
 * Turns a source, given as a file, as text or as parsed records, into a directory of index files.
 * The two entry points that read a source parse it first and then share one path into the
 * directory build. That build checks its options, plans the records in memory, writes the set into
 * a temporary directory beside the target and installs it only after all the writers succeed.
 * Faults, counts, notes and timing gather in one BuildSummary, which is returned on success and on
 * failure alike.
 */
#include "indexer/index_builder.h"

#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "indexer/index_builder_files.h"
#include "indexer/index_builder_plan.h"
#include "indexer/index_install.h"
#include "indexer/source_parser.h"
#include "platform/code_page.h"

namespace Indexer {
namespace {

namespace fs = std::filesystem;

// Makes the configured code page current for the build, and restores the
// previous one.
class CodePageScope {
 public:
  // The old page is read in the initialiser, before the body changes it; the other way round the
  // destructor would restore the new page.
  explicit CodePageScope(uint32_t codePage) : previous_(GetCodePage()) {
    SetCurrentCodePage(codePage);
  }
  ~CodePageScope() { SetCurrentCodePage(previous_); }

 private:
  unsigned previous_;
};

// The directory without trailing separators ("out/" and "out" alike).
std::string Normalised(const std::string& dir) {
  // The temporary directory is named by adding a suffix to this text, so a separator left at the
  // end would put it inside the target instead of beside it. "out//" becomes "out", while "/"
  // stays, because the last character is never removed.
  std::string d = dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d;
}

bool WriteAll(const IndexPlan& plan, const BuildOptions& options,
              const std::string& dir, BuildSummary& summary) {
  WriteContext c{plan, options.config, dir, options.progress, summary.files,
                 std::string()};
  // The chain stops at the first writer that answers false, so later writers may count on the
  // earlier ones having succeeded.
  bool ok = WriteMapAndFeatureFiles(c) && WriteAreaFile(c) &&
            WriteRankFiles(c) && WriteSearchFiles(c);
  if (!ok) summary.error = c.error;
  return ok;
}

}  // namespace

const std::vector<std::string>& IndexSetFileNames() {
  static const std::vector<std::string> names = {
      "Poi_Ac.qdx", "Poi_Ac.fid", "Ada_POI.qdx",  "Ada_POI.fid",
      "query.ada",  "ZW_sfx.idx", "PY_sfx.idx",   "PY.pad",
      "ENG_sfx.idx", "ENG.pad",   "TL_sfx.idx",   "TL.pad",
      "Ada_PY_sfx.idx", "Ada_PY.pad", "name.rnk", "enm.rnk",
      "xrd.rnk",    "exrd.rnk"};
  return names;
}

BuildSummary BuildIndexDirectory(const SourceData& source,
                                 const std::string& outDir,
                                 const BuildOptions& options) {
  auto start = std::chrono::steady_clock::now();
  BuildSummary summary;
  // Every return below goes through here, so a refused build reports its elapsed time too. The
  // lambda works on the captured summary and returns a copy of it.
  auto finish = [&]() {
    summary.seconds = std::chrono::duration<double>(
                          std::chrono::steady_clock::now() - start)
                          .count();
    return summary;
  };
  const std::string dir = Normalised(outDir);
  bool exists = false;
  if (dir.empty()) {
    summary.error = "no output directory given";
    return finish();
  }
  ClearInterruptedBuilds(dir, summary.notes);
  if (!ValidateBuildConfig(options.config, summary.error)) return finish();
  if (!ReplaceableDirectory(dir, exists, summary.error)) return finish();
  // Lasts until the function returns, so planning, writing and installing all run under the
  // configured page. The exits above never change the page.
  CodePageScope codePage(options.config.codePage);
  IndexPlan plan;
  if (!PlanIndexSet(source, options.config, options.strict, plan,
                    summary.issues)) {
    summary.error = "the source has faults (strict build)";
    return finish();
  }
  // Record 0 of the plan is a root that stands for no area of the source, so a plan of four
  // records counts three areas.
  summary.areas = static_cast<uint32_t>(plan.areas.size() - 1);
  summary.features = static_cast<uint32_t>(plan.features.size());
  if (options.progress) {
    options.progress("planned: " + std::to_string(summary.areas) +
                     " areas, " + std::to_string(summary.features) +
                     " features, " + std::to_string(summary.issues.size()) +
                     " records left out");
  }
  std::string temp = dir + ".tmp-XXXXXX";
  // mkdtemp replaces the six X characters in place, so it needs a writable buffer that ends in
  // NUL; the finished name is copied back afterwards.
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) {
    summary.error = dir + ": cannot create a directory next to it";
    return finish();
  }
  temp = name.data();
  BuildDirectoryLock running(temp);  // not a leftover for a concurrent build
  if (WriteAll(plan, options, temp, summary) &&
      InstallIndexDirectory(temp, dir, summary.error, summary.notes)) {
    summary.ok = true;
  } else {
    // Reached when a writer or the installation fails. The error_code overload does not throw, and
    // its result is dropped so that the first error stays in the summary.
    std::error_code ec;
    fs::remove_all(temp, ec);
  }
  return finish();
}

namespace {

// Stops with the reader's faults when the read failed; otherwise builds from `data` and merges
// what the reader found into the summary. `data` must be what the same read filled in.
BuildSummary BuildFromRead(SourceReadResult read, const SourceData& data,
                           const std::string& outDir,
                           const BuildOptions& options) {
  if (!read.ok) {
    BuildSummary summary;
    summary.issues = read.issues;
    summary.sourceLines = read.lines;
    summary.error = read.issues.empty() || read.issues.back().line == 0
                        ? "the source cannot be read"
                        : "the source has faults (strict build)";
    if (!read.issues.empty() && read.issues.back().line == 0) {
      summary.error = read.issues.back().message;
    }
    return summary;
  }
  if (options.progress) {
    options.progress("read: " + std::to_string(read.lines) + " lines, " +
                     std::to_string(data.areas.size()) + " areas, " +
                     std::to_string(data.features.size()) + " features, " +
                     std::to_string(read.skipped) + " lines left out");
  }
  BuildSummary summary = BuildIndexDirectory(data, outDir, options);
  // The reader ran first, so its issues go in front of those the plan added. The progress line of
  // the build counts only the plan's issues, since this merge comes later.
  summary.issues.insert(summary.issues.begin(), read.issues.begin(),
                        read.issues.end());
  summary.sourceLines = read.lines;
  return summary;
}

}  // namespace

BuildSummary BuildIndexDirectoryFromFile(const std::string& sourcePath,
                                         const std::string& outDir,
                                         const BuildOptions& options) {
  SourceData data;
  // The same strict flag governs the reading here and the planning later, so a strict build can
  // end at a fault in either step.
  SourceReadResult read = ReadSourceFile(sourcePath, options.strict, data);
  return BuildFromRead(std::move(read), data, outDir, options);
}

BuildSummary BuildIndexDirectoryFromText(const std::string& jsonLines,
                                         const std::string& outDir,
                                         const BuildOptions& options) {
  SourceData data;
  std::istringstream in(jsonLines);
  SourceReadResult read = ReadSource(in, options.strict, data);
  return BuildFromRead(std::move(read), data, outDir, options);
}

}  // namespace Indexer
