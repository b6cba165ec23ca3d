// vnsearch --version prints the release of the public header the command
// was compiled with and succeeds without a subcommand; --help names it.
#include <string>

#include <gtest/gtest.h>

#include "tests/tools/tool_runner.h"
#include "velnar/vnsearch.h"

namespace {

using vntest::RunTool;
using vntest::ToolRun;

TEST(VnsearchVersion, PrintsTheHeadersVersionAndSucceeds) {
  const ToolRun run = RunTool({"--version"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "vnsearch " VNSEARCH_VERSION_STRING "\n");
  EXPECT_EQ(run.err, "");
}

TEST(VnsearchVersion, HelpNamesTheFlag) {
  const ToolRun run = RunTool({"--help"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("--version"), std::string::npos) << run.out;
}

}  // namespace
