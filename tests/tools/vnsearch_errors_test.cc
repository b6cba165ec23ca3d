// Every user error of the search subcommands: one line on stderr naming
// what is wrong, nothing on stdout, a non-zero exit; and --help everywhere.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tools/tool_runner.h"

namespace {

using vntest::FixtureIndex;
using vntest::RunTool;
using vntest::ToolRun;

// "@" in an argument stands for the fixture's index directory.
std::vector<std::string> WithIndex(std::vector<std::string> args) {
  // An argument is replaced only when it is exactly "@"; a path below the index, such as the one
  // ending in query.ada, has to be built from FixtureIndex() in the table. args is a copy, so the
  // table keeps its "@".
  for (std::string& a : args)
    if (a == "@") a = FixtureIndex();
  return args;
}

TEST(VnsearchErrors, OneClearMessageAndAFailingExit) {
  // An empty path means that the fixture's build failed; stopping here keeps the table from being
  // built on it.
  ASSERT_FALSE(FixtureIndex().empty());
  // The name lies beside the index directory, not inside it.
  const std::string missing = FixtureIndex() + "-missing";
  // Several rows sit at or just past a limit: 128 letters against a maximum of 127, longitude 180
  // against an open bound, --max 0 against 1 to 200, category 33 in the gap between 31 and 34. The
  // bytes FF FE cannot occur in UTF-8, while F0 9F 98 80 is well formed and decodes to U+1F600, so
  // that key has to pass the encoding check and be refused for the code page.
  const struct Case {
    std::vector<std::string> args;
    std::string message;  // the whole of stderr
    int exitCode;         // 0: any non-zero code (argument parser)
  } cases[] = {
      {{"search", "--index", missing, "--type", "road", "X"},
       "vnsearch search: index directory " + missing + " does not exist\n",
       1},
      {{"search", "--index", FixtureIndex() + "/query.ada", "--type", "road"},
       "vnsearch search: " + FixtureIndex() + "/query.ada is not a directory\n",
       1},
      {{"search", "--index", "@", "--type", "bus", "X"},
       "vnsearch search: unknown search type \"bus\" (one of ada, road, poi, "
       "tel, crossroad)\n",
       1},
      {{"search", "--index", "@", "--type", "road", "--input", "morse", "X"},
       "vnsearch search: unknown input method \"morse\" (one of hanzi, pinyin, "
       "fullpinyin, english)\n",
       1},
      {{"search", "--index", "@", "--type", "road", "\xff\xfe"},
       "vnsearch search: the keys are not valid UTF-8\n",
       1},
      {{"search", "--index", "@", "--type", "road", "--input", "hanzi", "\xF0\x9F\x98\x80"},
       "vnsearch search: keyword: character U+1F600 does not exist in the map "
       "data's code page\n",
       1},
      {{"search", "--index", "@", "--type", "road", std::string(128, 'C')},
       "vnsearch search: keyword longer than 127 characters\n",
       1},
      {{"search", "--index", "@", "--type", "road", "--area", "990000", "X"},
       "vnsearch search: area code 990000 does not exist in this index\n",
       1},
      {{"search", "--index", "@", "--type", "ada", "--area", "110105", "X"},
       "vnsearch search: area 110105 is at the last level: no areas lie below "
       "it\n",
       1},
      {{"search", "--index", "@", "--type", "road", "--area", "110000", "--level", "1", "X"},
       "vnsearch search: area 110000 is at level 0, not 1\n",
       1},
      {{"search", "--index", "@", "--type", "poi", "X"},
       "vnsearch search: a poi search needs --category N\n",
       1},
      {{"search", "--index", "@", "--type", "poi", "--category", "33", "X"},
       "vnsearch search: category 33 is not a point-of-interest category "
       "(1-31, 34-36)\n",
       1},
      {{"search", "--index", "@", "--type", "crossroad"},
       "vnsearch search: a crossroad search needs --road NAME\n",
       1},
      {{"search", "--index", "@", "--type", "crossroad", "--road", "X", "K"},
       "vnsearch search: a crossroad search takes no keys: the road name is "
       "its keyword\n",
       1},
      {{"search", "--index", "@", "--type", "road", "--max", "0", "X"},
       "vnsearch search: --max must be 1 to 200\n",
       1},
      {{"nearby", "--index", missing, "--lon", "116", "--lat", "39"},
       "vnsearch nearby: index directory " + missing + " does not exist\n",
       1},
      {{"nearby", "--index", "@", "--lon", "180", "--lat", "39"},
       "vnsearch nearby: position out of range (-180 < lon < 180, -90 < lat < "
       "90)\n",
       1},
      {{"nearby", "--index", "@", "--lon", "116", "--lat", "39", "--keyword", "\xF0\x9F\x98\x80"},
       "vnsearch nearby: keyword: character U+1F600 does not exist in the map "
       "data's code page\n",
       1},
      {{"nearest", "--index", "@", "--lon", "116", "--lat", "39", "--radius", "0"},
       "vnsearch nearest: --radius must be above 0 metres\n",
       1},
      {{"nearest", "--index", "@", "--lon", "116", "--lat", "39", "--radius", "100", "--mode", "0"},
       "vnsearch nearest: --mode 0 lists one category: give --category N\n",
       1},
      {{"keypad", "--index", "@", "--type", "road"}, "vnsearch keypad: needs a terminal\n", 1},
      {{"keypad", "--index", "@", "--type", "crossroad"},
       "vnsearch keypad: a crossroad search takes no keys; use `vnsearch "
       "search --type crossroad --road NAME`\n",
       1},
      {{"search", "--type", "road", "X"},
       "--index is required\nRun with --help for more information.\n",
       0},
      {{"nearest", "--index", "@", "--lon", "abc", "--lat", "1", "--radius", "5"},
       "Could not convert: --lon = abc\nRun with --help for more "
       "information.\n",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The tool runs with /dev/null as stdin and files as stdout and stderr, so keypad finds no
    // terminal. Its crossroad row still expects the crossroad message, which means that refusal
    // has to come before the terminal test.
    const ToolRun run = RunTool(WithIndex(c.args));
    // The whole of stderr is compared, final newline included, so one extra warning fails the row.
    EXPECT_EQ(c.message, run.err);
    EXPECT_EQ("", run.out);
    // A parser row accepts any code from 1 up; the -1 that RunTool leaves for a tool that did not
    // start or was ended by a signal still fails.
    if (c.exitCode != 0)
      EXPECT_EQ(c.exitCode, run.exitCode);
    else
      EXPECT_GT(run.exitCode, 0);
  }
}

TEST(VnsearchErrors, HelpOnEverySubcommand) {
  // The names are converted to std::string so that the + below joins text.
  for (const std::string command :
       {"search", "keypad", "nearby", "nearest", "build", "check", "dump"}) {
    SCOPED_TRACE(command);
    const ToolRun run = RunTool({command, "--help"});
    EXPECT_EQ(0, run.exitCode);
    EXPECT_NE(std::string::npos, run.out.find("Usage: "));
    // The leading space makes the name a whole word: without it, "vnsearch [OPTIONS]" would
    // satisfy the search row.
    EXPECT_NE(std::string::npos, run.out.find(" " + command + " [OPTIONS]"));
  }
}

}  // namespace
