// Runs the vnsearch tool ($VN_TOOL, else the build's own) as a process, without a shell, and
// collects its exit code, stdout and stderr; builds the fixture's index
// directory once per test program with `vnsearch build`.
#ifndef VN_TESTS_TOOLS_TOOL_RUNNER_H_
#define VN_TESTS_TOOLS_TOOL_RUNNER_H_

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/source_dir.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace vntest {

struct ToolRun {
  int exitCode = -1;  // -1: did not run or ended by a signal
  std::string out, err;
};

inline std::string ToolPath() {
  const char* tool = std::getenv("VN_TOOL");
  return tool != nullptr && *tool != 0 ? tool : VN_TOOL_PATH;
}

inline ToolRun RunTool(const std::vector<std::string>& args) {
  static TempDir outputs;
  static int serial = 0;
  const std::string stem = outputs.File(std::to_string(++serial));
  const std::string outPath = stem + ".out", errPath = stem + ".err";
  std::vector<std::string> all = {ToolPath()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(&a[0]);
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  ToolRun run;
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    run.err = "cannot start " + all[0];
    return run;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  run.out = ReadAll(outPath);
  run.err = ReadAll(errPath);
  return run;
}

// The index directory of tests/data/builder_fixture.jsonl, built once.
inline const std::string& FixtureIndex() {
  static TempDir dir;
  static const std::string index = [] {
    const std::string source = SourceDir() + "/tests/data/builder_fixture.jsonl";
    const std::string out = dir.File("index");
    const ToolRun run = RunTool({"build", source, out, "--quiet"});
    return run.exitCode == 0 ? out : std::string();
  }();
  return index;
}

// The lines of a text.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace vntest

#endif  // VN_TESTS_TOOLS_TOOL_RUNNER_H_
