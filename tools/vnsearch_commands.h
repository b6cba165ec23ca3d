// The subcommands of vnsearch. Each prints to stdout (faults to stderr)
// and answers the process exit code: 0 success, 1 failure, 2 usage error
// (tools/command_status.h).
#ifndef VN_TOOLS_VNSEARCH_COMMANDS_H_
#define VN_TOOLS_VNSEARCH_COMMANDS_H_

#include <cstdint>
#include <string>

namespace VnTool {

struct BuildArguments {
  std::string source;
  std::string outDir;
  std::string config;  // empty: the defaults
  bool strict = false;
  bool quiet = false;
  bool noDerive = false;    // keep the source's pinyin and English names only
  bool allowEmpty = false;  // build an index of no feature rather than fail
  std::string memory;       // "1G", "512M", ...; empty: the default budget
  uint32_t jobs = 0;        // 0: every core
};

struct SynthesizeArguments {
  std::string sample;
  uint64_t features = 0;
  std::string out;
  uint64_t seed = 1;
};

struct ImportArguments {
  std::string input;
  std::string output;
  std::string config;     // "china" (empty), "generic" or a file read over "generic"
  std::string locations;  // node location index; empty: chosen by the budget
  std::string memory;     // "1G", "512M", ...; empty: the default budget
  unsigned jobs = 0;      // threads that write the output; 0: by the budget
  bool quiet = false;
  bool json = false;  // faults as JSON
};

struct DumpArguments {
  std::string file;
  uint32_t limit = 20;
};

int RunBuild(const BuildArguments& arguments);
// `deep`: also confirm every file against the data it is derived from.
int RunCheck(const std::string& dir, bool deep);
int RunDump(const DumpArguments& arguments);
int RunImport(const ImportArguments& arguments);
int RunSynthesize(const SynthesizeArguments& arguments);

}  // namespace VnTool

#endif  // VN_TOOLS_VNSEARCH_COMMANDS_H_
