/*
 * Runs the index check over a directory, passing the checker's lines to stdout as it hands them
 * over, then turns its status into an exit code and a closing sentence that names the check's
 * depth.
 */
#include <cstdio>

#include "indexer/check/index_check.h"
#include "tools/vnsearch_commands.h"

namespace VnTool {

int RunCheck(const std::string& dir, bool deep) {
  const VnBase::Status r = Indexer::CheckIndexDirectory(
      dir, [](const std::string& line) { std::printf("%s\n", line.c_str()); }, deep);
  if (!r.ok()) {
    // "dir/file: offset N: message"
    std::fprintf(stderr, "%s/%s\n", dir.c_str(), r.ToString().c_str());
    return 1;
  }
  if (deep) {
    std::printf("%s: every file is sound and agrees with the data it is derived from\n",
                dir.c_str());
  } else {
    std::printf("%s: every file is sound in its %s\n", dir.c_str(), Indexer::kQuickCheckLeavesOut);
  }
  return 0;
}

}  // namespace VnTool
