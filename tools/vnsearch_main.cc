// vnsearch: builds, checks and dumps the index directories of the search
// library, and searches them through the library's exported functions.
//   vnsearch build SOURCE (OUTDIR | --index OUTDIR) [--config FILE] [--strict]
//                  [--quiet] [--memory SIZE] [--jobs N] [--no-derive]
//                  [--allow-empty]
//   vnsearch import INPUT OUT.jsonl [--config china|generic|FILE] [--locations TYPE]
//                  [--memory SIZE] [--jobs N] [--quiet] [--json]
//   vnsearch synthesize SAMPLE N OUT [--seed S]
//   vnsearch check (OUTDIR | --index OUTDIR) [--deep]
//   vnsearch dump [--index DIR] FILE [--limit N]
//   vnsearch search|keypad|nearby|nearest ... (tools/search_commands.h)
//   vnsearch --version
// Every subcommand exits 0 on success, 1 on failure and 2 on a usage error
// (tools/command_status.h), the option parser's errors included.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstring>
#include <exception>

#include "tools/command_status.h"
#include "tools/search_commands.h"
#include "tools/vnsearch_commands.h"
#include "velnar/vnsearch.h"

namespace {

// The subcommand named first on the command line ("" for none), and
// whether its faults are to be JSON: it has --json and --json was given.
struct Invocation {
  std::string command;
  bool json = false;
};

Invocation Invoked(CLI::App& app, int argc, char** argv) {
  Invocation invoked;
  CLI::App* sub = nullptr;
  for (int i = 1; i < argc && sub == nullptr; ++i) {
    if (argv[i][0] == '-') continue;
    try {
      sub = app.get_subcommand(argv[i]);
    } catch (const CLI::OptionNotFound&) {
      break;
    }
  }
  if (sub == nullptr) return invoked;
  invoked.command = sub->get_name();
  if (sub->get_option_no_throw("--json") == nullptr) return invoked;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--json") == 0) invoked.json = true;
  return invoked;
}

// A directory given as the positional argument or as --index, not both.
void AddIndexDirectory(CLI::App* command, const std::string& name, const std::string& what,
                       std::string& positional, std::string& option) {
  CLI::Option* p = command->add_option(name, positional, what);
  CLI::Option* o = command->add_option("--index", option, what + " (instead of " + name + ")");
  p->excludes(o);
}

bool ChooseDirectory(const std::string& name, const std::string& positional,
                     const std::string& option, std::string& dir, VnTool::CommandError& error) {
  dir = positional.empty() ? option : positional;
  if (!dir.empty()) return true;
  error = VnTool::UsageError(name + " or --index is required");
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "vnsearch: builds, checks, dumps and searches index directories of the "
      "search library. Exit status: 0 success, 1 failure, 2 usage error"};
  app.require_subcommand(1);
  // The release of the public header the command was compiled with, which
  // is the library's it is installed beside.
  app.set_version_flag("--version", "vnsearch " VNSEARCH_VERSION_STRING,
                       "Print the version (vnsearch MAJOR.MINOR.PATCH) and exit");

  VnTool::BuildArguments build;
  std::string buildIndex;
  CLI::App* buildCommand =
      app.add_subcommand("build",
                         "Builds an index directory from a JSON Lines source (an OpenStreetMap "
                         "file is imported first with `vnsearch import`)");
  buildCommand->add_option("SOURCE", build.source, "JSON Lines source file")->required();
  AddIndexDirectory(buildCommand, "OUTDIR", "index directory to write", build.outDir, buildIndex);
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

#ifdef VN_WITH_IMPORTER
  VnTool::ImportArguments import;
  CLI::App* importCommand = app.add_subcommand(
      "import",
      "Imports an OpenStreetMap file (.osm, .osm.bz2, .osm.pbf, .opl) into a JSON Lines "
      "source and its build configuration (OUT.config.json)");
  importCommand->add_option("INPUT", import.input, "OpenStreetMap file")->required();
  importCommand->add_option("OUT", import.output, "JSON Lines source to write")->required();
  importCommand->add_option("--config", import.config,
                            "import configuration: china (the default), generic, or a JSON file "
                            "read over generic (docs/importing-osm.md)");
  importCommand->add_option("--locations", import.locations,
                            "node location index of libosmium (default: flex_mem, or a "
                            "sparse_file_array in a temporary directory beside OUT when the "
                            "file is large for --memory)");
  importCommand->add_option("--memory", import.memory,
                            "memory budget of the import, e.g. 512M or 2G (default 1G)");
  importCommand->add_option(
      "--jobs", import.jobs,
      "threads that make the output's lines (default: one per 256M of --memory, "
      "at most one per core)");
  importCommand->add_flag("--quiet", import.quiet, "print only faults and the summary");
  importCommand->add_flag("--json", import.json, "report a fault as a JSON object");
#endif

  VnTool::SynthesizeArguments synth;
  CLI::App* synthCommand = app.add_subcommand(
      "synthesize", "Writes a large source drawn from a sample source's vocabulary");
  synthCommand->add_option("SAMPLE", synth.sample, "sample JSON Lines source")->required();
  synthCommand->add_option("N", synth.features, "features to write")->required();
  synthCommand->add_option("OUT", synth.out, "source file to write")->required();
  synthCommand->add_option("--seed", synth.seed, "random seed (default 1)");

  std::string checkPositional, checkIndex;
  CLI::App* checkCommand =
      app.add_subcommand("check", "Validates every file of an index directory");
  AddIndexDirectory(checkCommand, "OUTDIR", "index directory", checkPositional, checkIndex);
  bool checkDeep = false;
  checkCommand->add_flag(
      "--deep", checkDeep,
      "also confirm pads, suffix indexes, name texts, area features and type names "
      "against the texts the map data regenerate");

  VnTool::DumpArguments dump;
  std::string dumpIndex;
  CLI::App* dumpCommand =
      app.add_subcommand("dump", "Prints the structure of an index or map data file");
  dumpCommand->add_option("FILE", dump.file, "file of an index directory")->required();
  dumpCommand->add_option("--index", dumpIndex, "index directory that FILE is named in");
  dumpCommand->add_option("--limit", dump.limit, "most entries printed per table (default 20)");

  VnTool::SearchCommands searchCommands(app);

  const Invocation invoked = Invoked(app, argc, argv);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version end the parse too, successfully.
    if (e.get_exit_code() == 0) return app.exit(e);
    if (invoked.json) return VnTool::Report(invoked.command, VnTool::UsageError(e.what()), true);
    app.exit(e);
    return VnTool::kExitUsage;
  }
  try {
    if (searchCommands.Chosen()) return searchCommands.Run();
    VnTool::CommandError error;
    if (*buildCommand) {
      if (!ChooseDirectory("OUTDIR", build.outDir, buildIndex, build.outDir, error))
        return VnTool::Report("build", error, false);
      return VnTool::RunBuild(build);
    }
#ifdef VN_WITH_IMPORTER
    if (*importCommand) return VnTool::RunImport(import);
#endif
    if (*synthCommand) return VnTool::RunSynthesize(synth);
    if (*checkCommand) {
      std::string dir;
      if (!ChooseDirectory("OUTDIR", checkPositional, checkIndex, dir, error))
        return VnTool::Report("check", error, false);
      return VnTool::RunCheck(dir, checkDeep);
    }
    if (!dumpIndex.empty()) dump.file = dumpIndex + "/" + dump.file;
    return VnTool::RunDump(dump);
  } catch (const std::exception& e) {
    // Memory running out, above all: a message, not an abort.
    return VnTool::Report(invoked.command, VnTool::Failure(e.what()), invoked.json);
  }
}
