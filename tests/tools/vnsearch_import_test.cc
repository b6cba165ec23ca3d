// `vnsearch import` run as a process: the source and build configuration
// it writes build into an index that `vnsearch search` answers from, and
// its exit statuses and fault reports are those of the other subcommands.
#include <string>

#include <gtest/gtest.h>

#include "tests/tools/tool_runner.h"

namespace {

using vntest::RunTool;

// The map extract from the source tree that these tests import. They only read it and put what
// they write in a temporary directory of their own.
std::string Fixture() { return vntest::SourceDir() + "/tests/data/osm_fixture.osm"; }

// Follows one map through import, build and search. Each step reads what the one before it wrote,
// so the first two exit codes are asserted and a failure ends the test there.
TEST(VnsearchImport, ImportsAFileThatBuildsAndIsSearched) {
  vntest::TempDir dir;
  const std::string source = dir.File("qingshan.jsonl");
  const vntest::ToolRun import = RunTool({"import", Fixture(), source});
  ASSERT_EQ(0, import.exitCode) << import.err;
  EXPECT_NE(std::string::npos, import.out.find("4 areas, 4 roads (from 5 ways), 2 crossroads"))
      << import.out;
  // Without --quiet the progress goes to stdout along with the summary, which is why stderr can be
  // required to be empty.
  EXPECT_NE(std::string::npos, import.out.find("pass 2:")) << "the progress lines";
  EXPECT_EQ("", import.err);
  // The import is never told this path: it derives it from the output's name, qingshan.jsonl
  // giving qingshan.config.json. The build, in contrast, is handed it through --config.
  const std::string config = dir.File("qingshan.config.json");
  EXPECT_NE(std::string::npos, vntest::ReadAll(config).find("\"codePage\": 936"));

  const vntest::ToolRun build =
      RunTool({"build", source, dir.File("index"), "--config", config, "--quiet"});
  ASSERT_EQ(0, build.exitCode) << build.err;
  const vntest::ToolRun search = RunTool(
      {"search", "--index", dir.File("index"), "--type", "road", "--input", "hanzi", "解放路"});
  EXPECT_EQ(0, search.exitCode) << search.err;
  EXPECT_NE(std::string::npos, search.out.find("解放路")) << search.out;
}

TEST(VnsearchImport, GenericConfigurationWritesUnicodeMapData) {
  vntest::TempDir dir;
  const vntest::ToolRun run =
      RunTool({"import", Fixture(), dir.File("out.jsonl"), "--config", "generic", "--quiet"});
  ASSERT_EQ(0, run.exitCode) << run.err;
  EXPECT_EQ(std::string::npos, run.out.find("pass 1:")) << "--quiet shows no progress";
  // Here too the configuration lies beside the output, out.jsonl giving out.config.json.
  EXPECT_NE(std::string::npos, vntest::ReadAll(dir.File("out.config.json")).find("65001"));
}

TEST(VnsearchImport, FaultsAndUsageErrors) {
  // One directory serves all the rows, so an out.jsonl left behind by one of them would fail the
  // later ones as well. Neither missing.osm nor none.json is ever created in it.
  vntest::TempDir dir;
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* err;  // part of stderr
  } cases[] = {
      {{"import", dir.File("missing.osm"), dir.File("out.jsonl")},
       1,
       "vnsearch import: " /* the file named */},
      {{"import", dir.File("missing.osm"), dir.File("out.jsonl"), "--json"},
       1,
       "{\"command\":\"import\",\"error\":"},
      {{"import", Fixture(), dir.File("out.jsonl"), "--config", dir.File("none.json")},
       1,
       "none.json: missing or unreadable"},
      {{"import", Fixture()}, 2, "OUT"},
      {{"import", Fixture(), dir.File("out.jsonl"), "--memory", "12Q"},
       2,
       "vnsearch import: --memory 12Q: give a size such as 512M or 2G"},
      // The build reads JSON Lines only and says how to import.
      {{"build", Fixture(), dir.File("index")}, 2, "import it first with `vnsearch import"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const vntest::ToolRun run = RunTool(c.args);
    EXPECT_EQ(c.status, run.exitCode);
    EXPECT_NE(std::string::npos, run.err.find(c.err)) << run.err;
    // Only the size is looked at, so an out.jsonl that was created but left empty would pass too.
    EXPECT_FALSE(vntest::ReadAll(dir.File("out.jsonl")).size() > 0) << "nothing written";
  }
}

}  // namespace
