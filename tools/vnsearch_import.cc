// `vnsearch import`: only in a build with the importer (not the 32-bit one).
#ifdef VN_WITH_IMPORTER
#include <cstdio>
#include <string>

#include "importer/osm_import.h"
#include "tools/build_progress.h"
#include "tools/command_status.h"
#include "tools/size_option.h"
#include "tools/vnsearch_commands.h"

namespace VnTool {

namespace {

// A shipped configuration by name, or a file read over the generic one.
bool ChooseConfig(const std::string& choice, Importer::ImportConfig& config, CommandError& error) {
  // Shipped names are tried first, so a file with the same name as one of them is not read unless
  // its path is written differently, such as "./china".
  for (const std::string& name : Importer::DefaultConfigNames()) {
    if (choice != name) continue;
    const VnBase::Status s = Importer::DefaultImportConfig(name, config);
    if (!s.ok()) error = Failure(s.ToString());
    return s.ok();
  }
  // The generic settings must be in place before the file is read over them; if they fail to load,
  // the file is not opened and their fault is the one reported.
  VnBase::Status s = Importer::DefaultImportConfig("generic", config);
  if (s.ok()) s = Importer::LoadImportConfig(choice, config);
  if (!s.ok()) error = Failure(s.ToString());
  return s.ok();
}

}  // namespace

int RunImport(const ImportArguments& a) {
  Importer::ImportOptions options;
  CommandError error;
  if (!ChooseConfig(a.config.empty() ? "china" : a.config, options.config, error)) {
    return Report("import", error, a.json);
  }
  // Left unset when the option is empty, so the importer's own default applies.
  if (!a.locations.empty()) options.locationIndex = a.locations;
  options.jobs = a.jobs;
  if (!a.memory.empty() && !ParseSize(a.memory, options.memoryBudget)) {
    return Report("import", UsageError("--memory " + a.memory + ": give a size such as 512M or 2G"),
                  a.json);
  }
  BuildProgressView view(stdout, 1);
  if (!a.quiet) {
    options.progress = [&view](const std::string& line) { view.Line(line); };
    // The importer reports bytes read, which are wrapped as a single stage named "source" so that
    // the progress view of the build can show them. The callbacks refer to `view`, which must
    // outlive the import call.
    options.bytes = [&view](uint64_t done, uint64_t total) {
      view.Stage(Indexer::StageProgress{"source", done, total});
    };
  }
  const Importer::ImportSummary s = Importer::ImportOsmFile(a.input, a.output, options);
  view.Finish();
  // Printed before the result is tested, so the notes appear for a failed import too.
  for (const std::string& note : s.notes) {
    std::fprintf(stderr, "%s: %s\n", a.input.c_str(), note.c_str());
  }
  if (!s.ok) return Report("import", Failure(s.error + "; nothing written"), a.json);
  // Each crossroad is counted as two records: 50 crossroads show as 100 records. Points of
  // interest are the sum of the three counts in the brackets.
  const Importer::ImportCounts& c = s.counts;
  std::printf(
      "imported %s: %llu areas, %llu roads (from %llu ways), %llu crossroads (%llu records), "
      "%llu points of interest (%llu nodes, %llu ways, %llu areas), %zu left out\n",
      a.output.c_str(), static_cast<unsigned long long>(c.areas),
      static_cast<unsigned long long>(c.roads), static_cast<unsigned long long>(c.roadWays),
      static_cast<unsigned long long>(c.crossroads),
      static_cast<unsigned long long>(2 * c.crossroads),
      static_cast<unsigned long long>(c.poiNodes + c.poiWays + c.poiAreas),
      static_cast<unsigned long long>(c.poiNodes), static_cast<unsigned long long>(c.poiWays),
      static_cast<unsigned long long>(c.poiAreas), s.notes.size());
  // Names the configuration the import reported, so that the build is run with the settings that
  // belong to this output.
  std::printf("next: vnsearch build %s OUTDIR --config %s\n", a.output.c_str(),
              s.buildConfigPath.c_str());
  return kExitOk;
}

}  // namespace VnTool

#endif  // VN_WITH_IMPORTER
