/*
 * Runs the synthesize subcommand: opens the output file, has the indexer's generator fill it from
 * the sample, and prints the totals or the error.
 */
#include <cstdio>
#include <fstream>

#include "indexer/builder/synthetic_source.h"
#include "tools/vnsearch_commands.h"

namespace VnTool {

int RunSynthesize(const SynthesizeArguments& a) {
  // Truncates an existing OUT before the generator runs, so its old content is gone even if
  // generation then fails.
  std::ofstream out(a.out, std::ios::binary | std::ios::trunc);
  if (!out) {
    std::fprintf(stderr, "vnsearch synthesize: %s: cannot be written\n", a.out.c_str());
    return 1;
  }
  Indexer::SyntheticResult r = Indexer::WriteSyntheticSource(a.sample, a.features, a.seed, out);
  if (!r.ok) {
    std::fprintf(stderr, "vnsearch synthesize: %s\n", r.error.c_str());
    return 1;
  }
  std::printf("wrote %s: %llu areas, %llu features (seed %llu)\n", a.out.c_str(),
              static_cast<unsigned long long>(r.areas), static_cast<unsigned long long>(r.features),
              static_cast<unsigned long long>(a.seed));
  return 0;
}

}  // namespace VnTool
