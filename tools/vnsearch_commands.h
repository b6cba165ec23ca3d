// The subcommands of vnsearch. Each prints to stdout (faults to stderr)
// and answers the process exit code: 0 success, 1 failure.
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
};

struct DumpArguments {
  std::string file;
  uint32_t limit = 20;
};

int RunBuild(const BuildArguments& arguments);
// `deep`: also confirm every file against the data it is derived from.
int RunCheck(const std::string& dir, bool deep);
int RunDump(const DumpArguments& arguments);

}  // namespace VnTool

#endif  // VN_TOOLS_VNSEARCH_COMMANDS_H_
