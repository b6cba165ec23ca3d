/*
 * Builds an index directory from a source file for the build subcommand. The arguments and the
 * optional configuration are checked first, and a fault there returns before the builder runs. The
 * builder then gets a single options record, with progress callbacks unless the run is quiet, and
 * its summary supplies what is printed afterwards. Issues and notes go to stderr whether or not
 * the build succeeded; the totals and the file list go to stdout only on success.
 */
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "indexer/builder/index_builder.h"
#include "indexset/index_set_manifest.h"
#include "tools/build_progress.h"
#include "tools/command_status.h"
#include "tools/size_option.h"
#include "tools/vnsearch_commands.h"

namespace VnTool {

namespace {

// A file name of an OpenStreetMap format, which `vnsearch import` reads.
bool IsOsmFileName(const std::string& name) {
  // Endings match by exact case, and the name must be longer than the ending: "x.osm.pbf" matches
  // through ".pbf", while a file called just ".pbf" does not.
  for (const char* ending : {".osm", ".osm.bz2", ".osm.gz", ".pbf", ".opl", ".opl.bz2"}) {
    const std::string e = ending;
    if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0)
      return true;
  }
  return false;
}

}  // namespace

int RunBuild(const BuildArguments& a) {
  if (IsOsmFileName(a.source)) {
    return Report(
        "build",
        UsageError(a.source + " is an OpenStreetMap file: import it first with `vnsearch import " +
                   a.source + " SOURCE.jsonl`, then build SOURCE.jsonl"),
        false);
  }
  Indexer::BuildOptions options;
  options.strict = a.strict;
  options.jobs = a.jobs;
  options.derive = !a.noDerive;
  options.allowEmpty = a.allowEmpty;
  // ParseSize writes the budget only when it succeeds, so without the option the default in
  // BuildOptions stands.
  if (!a.memory.empty() && !ParseSize(a.memory, options.memoryBudget)) {
    return Report("build", UsageError("--memory " + a.memory + ": give a size such as 512M or 2G"),
                  false);
  }
  if (!a.config.empty()) {
    const VnBase::Status loaded = Indexer::LoadBuildConfig(a.config, options.config);
    if (!loaded.ok()) {
      std::fprintf(stderr, "vnsearch build: %s\n", loaded.ToString().c_str());
      return 1;
    }
  }
  // Every file of a set, the optional ones too: one the build leaves out
  // (the character postings of a generator that leaves positions unmarked)
  // is reported done without being written.
  BuildProgressView view(stdout, Query::EveryIndexFileName().size());
  if (!a.quiet) {
    // Both callbacks hold `view` by reference, so it has to outlive the build call below.
    options.progress = [&view](const std::string& line) { view.Line(line); };
    options.stageProgress = [&view](const Indexer::StageProgress& p) { view.Stage(p); };
  }
  Indexer::BuildSummary s = Indexer::BuildIndexDirectoryFromFile(a.source, a.outDir, options);
  view.Finish();
  for (const Indexer::SourceIssue& issue : s.issues) {
    if (issue.line > 0) {
      std::fprintf(stderr, "%s:%u: %s\n", a.source.c_str(), issue.line, issue.message.c_str());
    } else {
      std::fprintf(stderr, "%s: %s\n", a.source.c_str(), issue.message.c_str());
    }
  }
  for (const std::string& note : s.notes) {
    std::fprintf(stderr, "vnsearch build: %s\n", note.c_str());
  }
  if (!s.ok) {
    std::fprintf(stderr, "vnsearch build: failed: %s; %s left as it was\n", s.error.c_str(),
                 a.outDir.c_str());
    return 1;
  }
  uint64_t bytes = 0;
  for (const Indexer::BuiltFile& f : s.files) bytes += f.bytes;
  std::printf(
      "built %s: %u areas, %u features, %zu source records left out, "
      "%zu files, %llu bytes, %.2f s\n",
      a.outDir.c_str(), s.areas, s.features, s.issues.size(), s.files.size(),
      static_cast<unsigned long long>(bytes), s.seconds);
  for (const Indexer::BuiltFile& f : s.files) {
    std::printf("  %-15s %12llu bytes %10llu names\n", f.name.c_str(),
                static_cast<unsigned long long>(f.bytes), static_cast<unsigned long long>(f.names));
  }
  return 0;
}

}  // namespace VnTool
