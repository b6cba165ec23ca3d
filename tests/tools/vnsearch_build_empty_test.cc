// `vnsearch build` of a source that holds no feature: it fails with one
// message and leaves OUTDIR as it was (or absent), unless --allow-empty
// asks for the empty index.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/directory_snapshot.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/tool_runner.h"

namespace {

namespace fs = std::filesystem;
using vntest::RunTool;
using vntest::ToolRun;

// Each source goes through two rounds, over a copy of the fixture's index and with no output
// directory at all. Within a round the refused build must come first: the --allow-empty build then
// writes to the same path, after which there is no earlier state left to compare with.
TEST(VnsearchBuildEmpty, NoFeatureReplacesNothingUnlessAllowed) {
  ASSERT_FALSE(vntest::FixtureIndex().empty());
  const struct {
    const char* what;
    // The second text is one line whose JSON object is never closed, so the source is not empty
    // and yet yields no feature.
    std::string source;
  } sources[] = {
      {"an empty file", ""},
      {"one faulty line", "{\"type\":\"feature\",\"layer\":\"road\"\n"},
  };
  for (const auto& c : sources) {
    SCOPED_TRACE(c.what);
    for (bool existing : {true, false}) {
      SCOPED_TRACE(existing ? "over the fixture's index" : "no OUTDIR");
      vntest::TempDir dir;
      const std::string source = dir.File("source.jsonl");
      ASSERT_TRUE(vntest::WriteFile(source, c.source));
      // The snapshots are taken of this parent, since in the second round out itself does not
      // exist. The source file lies outside it.
      fs::create_directory(dir.File("build"));
      const std::string out = dir.File("build/out");
      // Copying a directory with the default options creates out and copies the files directly
      // inside it, not those of subdirectories.
      if (existing) fs::copy(vntest::FixtureIndex(), out);
      const auto before = vntest::DirectorySnapshot(dir.File("build"));

      const ToolRun refused = RunTool({"build", source, out, "--quiet"});
      EXPECT_NE(0, refused.exitCode);
      EXPECT_NE(std::string::npos,
                refused.err.find("vnsearch build: failed: the source holds no feature: nothing "
                                 "was built (--allow-empty builds an empty index); " +
                                 out + " left as it was\n"))
          << refused.err;
      EXPECT_TRUE(before == vntest::DirectorySnapshot(dir.File("build")));
      if (existing) {
        // The old index must still answer a query, besides having an unchanged snapshot.
        const ToolRun found = RunTool({"search", "--index", out, "--type", "road", "CAJ"});
        EXPECT_EQ(0, found.exitCode) << found.err;
        EXPECT_NE(std::string::npos, found.out.find("1 result:")) << found.out;
      }

      const ToolRun built = RunTool({"build", source, out, "--quiet", "--allow-empty"});
      ASSERT_EQ(0, built.exitCode) << built.err;
      EXPECT_NE(std::string::npos, built.out.find("0 features")) << built.out;
      const ToolRun checked = RunTool({"check", out});
      EXPECT_EQ(0, checked.exitCode) << checked.out << checked.err;
    }
  }
}

TEST(VnsearchBuildEmpty, HelpNamesAllowEmpty) {
  const ToolRun help = RunTool({"build", "--help"});
  EXPECT_EQ(0, help.exitCode);
  EXPECT_NE(std::string::npos, help.out.find("--allow-empty")) << help.out;
}

}  // namespace
