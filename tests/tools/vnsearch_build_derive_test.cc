// `vnsearch build` of a source without pinyin: a road is found by the
// initials of its derived pinyin, and with --no-derive it is not.
#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tests/tools/tool_runner.h"

namespace {

using vntest::RunTool;
using vntest::ToolRun;

TEST(VnsearchBuildDerive, NoDeriveLeavesTheSourceWithoutPinyin) {
  ASSERT_FALSE(vntest::ToolPath().empty()) << "VN_TOOL names the tool";
  vntest::TempDir dir;
  const std::string source = dir.File("source.jsonl");
  // One area and one road inside its bounds (116.4 in 116-117, 39.9 in 39-41), joined by code
  // 110000; neither line has a pinyin field.
  ASSERT_TRUE(
      vntest::WriteFile(source,
                        "{\"type\":\"area\",\"code\":110000,\"level\":0,\"name\":\"北京市\","
                        "\"bounds\":[116,39,117,41]}\n"
                        "{\"type\":\"feature\",\"layer\":\"road\",\"name\":\"解放路\","
                        "\"admin\":110000,\"lon\":116.4,\"lat\":39.9}\n"));
  for (bool derive : {true, false}) {
    SCOPED_TRACE(derive ? "derived" : "--no-derive");
    // Separate directories keep the second search from reading pinyin that the first build
    // derived.
    const std::string index = dir.File(derive ? "derived" : "underived");
    std::vector<std::string> build = {"build", source, index};
    if (!derive) build.push_back("--no-derive");
    const ToolRun built = RunTool(build);
    ASSERT_EQ(0, built.exitCode) << built.err;
    // The 2 are the names above, 北京市 and 解放路.
    const bool said = built.out.find("derived: 2 pinyin, 0 English names") != std::string::npos;
    EXPECT_EQ(derive, said) << built.out;
    // The key is the initials of jie fang lu.
    const ToolRun found =
        RunTool({"search", "--index", index, "--type", "road", "--input", "pinyin", "jfl"});
    // A search without a match must also exit 0, so only the printed count tells the two runs
    // apart.
    ASSERT_EQ(0, found.exitCode) << found.err;
    EXPECT_EQ(derive, found.out.find("1 result:") != std::string::npos) << found.out;
  }
}

}  // namespace
