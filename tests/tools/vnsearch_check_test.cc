// vnsearch check as a process: the quick check says plainly what it does
// not cover, and --deep finds a damage that only the texts reveal.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tests/tools/tool_runner.h"

namespace {

namespace fs = std::filesystem;
using vntest::FixtureIndex;
using vntest::ReadAll;
using vntest::RunTool;
using vntest::ToolRun;

TEST(VnsearchCheck, QuickSaysWhatItLeavesOutAndDeepConfirmsTheTexts) {
  ASSERT_FALSE(FixtureIndex().empty());
  vntest::TempDir tmp;
  const std::string dir = tmp.File("index");
  fs::copy(FixtureIndex(), dir);
  ToolRun quick = RunTool({"check", dir});
  EXPECT_EQ(0, quick.exitCode) << quick.err;
  EXPECT_NE(std::string::npos, quick.out.find("not confirmed")) << quick.out;
  EXPECT_NE(std::string::npos, quick.out.find("--deep")) << quick.out;
  ToolRun deep = RunTool({"check", dir, "--deep"});
  EXPECT_EQ(0, deep.exitCode) << deep.err;
  EXPECT_NE(std::string::npos, deep.out.find("agrees with the data")) << deep.out;

  // Two pads of the same structure swapped: sound, but wrong.
  const std::string py = ReadAll(dir + "/PY.pad"), tl = ReadAll(dir + "/TL.pad");
  ASSERT_TRUE(vntest::WriteFile(dir + "/PY.pad", tl));
  ASSERT_TRUE(vntest::WriteFile(dir + "/TL.pad", py));
  EXPECT_EQ(0, RunTool({"check", dir}).exitCode);
  deep = RunTool({"check", dir, "--deep"});
  EXPECT_EQ(1, deep.exitCode);
  EXPECT_EQ(0u, deep.err.find(dir + "/PY.pad: offset ")) << deep.err;
}

}  // namespace
