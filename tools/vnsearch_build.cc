#include <cstdio>

#include "indexer/index_builder.h"
#include "tools/vnsearch_commands.h"

namespace VnTool {

int RunBuild(const BuildArguments& a) {
  Indexer::BuildOptions options;
  options.strict = a.strict;
  if (!a.config.empty()) {
    std::string error;
    if (!Indexer::LoadBuildConfig(a.config, options.config, error)) {
      std::fprintf(stderr, "vnsearch build: %s\n", error.c_str());
      return 1;
    }
  }
  if (!a.quiet) {
    options.progress = [](const std::string& line) {
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    };
  }
  Indexer::BuildSummary s =
      Indexer::BuildIndexDirectoryFromFile(a.source, a.outDir, options);
  for (const Indexer::SourceIssue& issue : s.issues) {
    if (issue.line > 0) {
      std::fprintf(stderr, "%s:%u: %s\n", a.source.c_str(), issue.line,
                   issue.message.c_str());
    } else {
      std::fprintf(stderr, "%s: %s\n", a.source.c_str(),
                   issue.message.c_str());
    }
  }
  for (const std::string& note : s.notes) {
    std::fprintf(stderr, "vnsearch build: %s\n", note.c_str());
  }
  if (!s.ok) {
    std::fprintf(stderr, "vnsearch build: failed: %s; %s left as it was\n",
                 s.error.c_str(), a.outDir.c_str());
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
                static_cast<unsigned long long>(f.bytes),
                static_cast<unsigned long long>(f.names));
  }
  return 0;
}

}  // namespace VnTool
