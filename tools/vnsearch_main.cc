// vnsearch: builds, checks and dumps the index directories of the search
// library, and searches them through the library's exported functions.
//   vnsearch build SOURCE OUTDIR [--config FILE] [--strict] [--quiet]
//                  [--memory SIZE] [--jobs N] [--no-derive] [--allow-empty]
//   vnsearch synthesize SAMPLE N OUT [--seed S]
//   vnsearch check OUTDIR [--deep]
//   vnsearch dump FILE [--limit N]
//   vnsearch search|keypad|nearby|nearest ... (tools/search_commands.h)
//   vnsearch --version
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>

#include "tools/search_commands.h"
#include "tools/vnsearch_commands.h"
#include "velnar/vnsearch.h"

int main(int argc, char** argv) {
  CLI::App app{
      "vnsearch: builds, checks, dumps and searches index directories of the "
      "search library"};
  app.require_subcommand(1);
  // The release of the public header the command was compiled with, which
  // is the library's it is installed beside.
  app.set_version_flag("--version", "vnsearch " VNSEARCH_VERSION_STRING,
                       "Print the version (vnsearch MAJOR.MINOR.PATCH) and exit");

  VnTool::BuildArguments build;
  CLI::App* buildCommand =
      app.add_subcommand("build", "Builds an index directory from a JSON Lines source");
  buildCommand->add_option("SOURCE", build.source, "JSON Lines source file")->required();
  buildCommand->add_option("OUTDIR", build.outDir, "index directory to write")->required();
  buildCommand->add_option("--config", build.config, "build configuration file (JSON)");
  buildCommand->add_flag("--strict", build.strict, "stop at the first faulty source line");
  buildCommand->add_flag("--quiet", build.quiet, "print only faults and the summary");
  buildCommand->add_option("--memory", build.memory,
                           "memory budget of the build, e.g. 512M or 2G (default 1G)");
  buildCommand->add_option("--jobs", build.jobs, "threads of the build (default: every core)");
  buildCommand->add_flag("--no-derive", build.noDerive,
                         "derive no pinyin (\"pnm\", area pinyin) nor English names from the "
                         "Chinese names of records that lack them");
  buildCommand->add_flag("--allow-empty", build.allowEmpty,
                         "build an index of no feature from a source that holds none (empty, or "
                         "every line faulty) instead of failing and leaving OUTDIR as it was");

  VnTool::SynthesizeArguments synth;
  CLI::App* synthCommand = app.add_subcommand(
      "synthesize", "Writes a large source drawn from a sample source's vocabulary");
  synthCommand->add_option("SAMPLE", synth.sample, "sample JSON Lines source")->required();
  synthCommand->add_option("N", synth.features, "features to write")->required();
  synthCommand->add_option("OUT", synth.out, "source file to write")->required();
  synthCommand->add_option("--seed", synth.seed, "random seed (default 1)");

  std::string checkDir;
  CLI::App* checkCommand =
      app.add_subcommand("check", "Validates every file of an index directory");
  checkCommand->add_option("OUTDIR", checkDir, "index directory")->required();
  bool checkDeep = false;
  checkCommand->add_flag(
      "--deep", checkDeep,
      "also confirm pads, suffix indexes, name texts, area features and type names "
      "against the texts the map data regenerate");

  VnTool::DumpArguments dump;
  CLI::App* dumpCommand =
      app.add_subcommand("dump", "Prints the structure of an index or map data file");
  dumpCommand->add_option("FILE", dump.file, "file of an index directory")->required();
  dumpCommand->add_option("--limit", dump.limit, "most entries printed per table (default 20)");

  VnTool::SearchCommands searchCommands(app);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  try {
    if (searchCommands.Chosen()) return searchCommands.Run();
    if (*buildCommand) return VnTool::RunBuild(build);
    if (*synthCommand) return VnTool::RunSynthesize(synth);
    if (*checkCommand) return VnTool::RunCheck(checkDir, checkDeep);
    return VnTool::RunDump(dump);
  } catch (const std::exception& e) {
    // Memory running out, above all: a message, not an abort.
    std::fprintf(stderr, "vnsearch: %s\n", e.what());
    return 1;
  }
}
