// vnsearch: builds, checks and dumps the index directories of the search
// library, and searches them through the library's exported functions.
//   vnsearch build SOURCE OUTDIR [--config FILE] [--strict] [--quiet]
//   vnsearch check OUTDIR [--deep]
//   vnsearch dump FILE [--limit N]
//   vnsearch search|keypad|nearby|nearest ... (tools/search_commands.h)
#include <CLI/CLI.hpp>

#include "tools/search_commands.h"
#include "tools/vnsearch_commands.h"

int main(int argc, char** argv) {
  CLI::App app{
      "vnsearch: builds, checks, dumps and searches index directories of the "
      "search library"};
  app.require_subcommand(1);

  VnTool::BuildArguments build;
  CLI::App* buildCommand = app.add_subcommand(
      "build", "Builds an index directory from a JSON Lines source");
  buildCommand->add_option("SOURCE", build.source, "JSON Lines source file")
      ->required();
  buildCommand->add_option("OUTDIR", build.outDir, "index directory to write")
      ->required();
  buildCommand->add_option("--config", build.config,
                           "build configuration file (JSON)");
  buildCommand->add_flag("--strict", build.strict,
                         "stop at the first faulty source line");
  buildCommand->add_flag("--quiet", build.quiet,
                         "print only faults and the summary");

  std::string checkDir;
  CLI::App* checkCommand = app.add_subcommand(
      "check", "Validates every file of an index directory");
  checkCommand->add_option("OUTDIR", checkDir, "index directory")->required();
  bool checkDeep = false;
  checkCommand->add_flag("--deep", checkDeep,
                         "also confirm pads, suffix indexes, area features and type names "
                         "against the texts the map data regenerate");

  VnTool::DumpArguments dump;
  CLI::App* dumpCommand = app.add_subcommand(
      "dump", "Prints the structure of an index or map data file");
  dumpCommand->add_option("FILE", dump.file, "file of an index directory")
      ->required();
  dumpCommand->add_option("--limit", dump.limit,
                          "most entries printed per table (default 20)");

  VnTool::SearchCommands searchCommands(app);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  if (searchCommands.Chosen()) return searchCommands.Run();
  if (*buildCommand) return VnTool::RunBuild(build);
  if (*checkCommand) return VnTool::RunCheck(checkDir, checkDeep);
  return VnTool::RunDump(dump);
}
