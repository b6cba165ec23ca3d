// Every user error of every subcommand: one line on stderr naming what is
// wrong (the option parser's two), nothing on stdout, exit status 1 for a
// failure and 2 for a usage error; the same faults as JSON on stderr under
// --json; and --help everywhere.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/tools/tool_runner.h"

namespace {

using vntest::FixtureIndex;
using vntest::RunTool;
using vntest::ToolRun;

// "@" in an argument stands for the fixture's index directory.
std::vector<std::string> WithIndex(std::vector<std::string> args) {
  // The arguments come in by value, so the caller's Case keeps its "@" and can be used by both
  // table-driven tests. Only an argument that is exactly "@" is replaced; a path below the index
  // has to be spelled out with FixtureIndex(), as the query.ada case does.
  for (std::string& a : args)
    if (a == "@") a = FixtureIndex();
  return args;
}

// In the table a value that is wrong by itself is a usage error, while one that is wrong only
// against the index, the files or the terminal is a failure: --max 0 exits with 2, --area 990000
// with 1.
constexpr int kFailure = 1, kUsage = 2;
// The leading newline ends the parser's own message, so "SOURCE is required" plus this tail makes
// two full lines. The JSON test cuts the tail off by its length, so the two uses must stay the
// same text.
const std::string kParserTail = "\nRun with --help for more information.\n";

// One row serves both the plain and the --json test. The message is compared for equality, so it
// must hold its final newline, and under --json the expected error text is derived from it.
struct Case {
  // The subcommand comes first when there is one, without the program's name, which RunTool adds.
  // The JSON test relies on that position to pick its rows and to place --json.
  std::vector<std::string> args;
  std::string message;  // the whole of stderr
  int exitCode;
};

// The table is built on each call rather than as a global, because its paths need the fixture's
// index, which the first FixtureIndex() call builds by running the tool. Callers check that the
// index is there before they ask for the rows.
std::vector<Case> Cases() {
  // A sibling of the index directory that must never come into being. The build row names it as
  // its output and has to fail without creating it, or the later check, synthesize and, in the
  // next test, search rows would no longer see a missing path.
  const std::string missing = FixtureIndex() + "-missing";
  const std::string source = vntest::SourceDir() + "/tests/data/builder_fixture.jsonl";
  // Several values sit just outside a limit: 128 letters against a maximum of 127, longitude 180
  // against an open range, category 33 in the gap between 31 and 34. The bytes F0 9F 98 80 are
  // valid UTF-8 for U+1F600, so that row gets past the encoding check which FF FE fails. Rows that
  // give a bare "out" name a path in the test's working directory, so they count on the usage
  // error coming before anything is written.
  return {
      {{"search", "--index", missing, "--type", "road", "X"},
       "vnsearch search: index directory " + missing + " does not exist\n",
       kFailure},
      {{"search", "--index", FixtureIndex() + "/query.ada", "--type", "road"},
       "vnsearch search: " + FixtureIndex() + "/query.ada is not a directory\n",
       kFailure},
      {{"search", "--index", "@", "--type", "bus", "X"},
       "vnsearch search: unknown search type \"bus\" (one of ada or area, road, poi, "
       "tel, crossroad)\n",
       kUsage},
      {{"search", "--index", "@", "--type", "road", "--input", "morse", "X"},
       "vnsearch search: unknown input method \"morse\" (one of hanzi, pinyin, "
       "fullpinyin, english)\n",
       kUsage},
      {{"search", "--index", "@", "--type", "road", "\xff\xfe"},
       "vnsearch search: the keys are not valid UTF-8\n",
       kUsage},
      {{"search", "--index", "@", "--type", "road", "--input", "hanzi", "\xF0\x9F\x98\x80"},
       "vnsearch search: keyword: character U+1F600 does not exist in the map "
       "data's code page\n",
       kFailure},
      {{"search", "--index", "@", "--type", "road", std::string(128, 'C')},
       "vnsearch search: keyword longer than 127 characters\n",
       kUsage},
      {{"search", "--index", "@", "--type", "road", "--area", "990000", "X"},
       "vnsearch search: area code 990000 does not exist in this index\n",
       kFailure},
      {{"search", "--index", "@", "--type", "ada", "--area", "110105", "X"},
       "vnsearch search: area 110105 is at the last level: no areas lie below "
       "it\n",
       kFailure},
      {{"search", "--index", "@", "--type", "road", "--area", "110000", "--level", "1", "X"},
       "vnsearch search: area 110000 is at level 0, not 1\n",
       kFailure},
      {{"search", "--index", "@", "--type", "poi", "X"},
       "vnsearch search: a poi search needs --category N\n",
       kUsage},
      {{"search", "--index", "@", "--type", "poi", "--category", "33", "X"},
       "vnsearch search: category 33 is not a point-of-interest category "
       "(1-31, 34-36)\n",
       kUsage},
      {{"search", "--index", "@", "--type", "crossroad"},
       "vnsearch search: a crossroad search needs --road NAME\n",
       kUsage},
      {{"search", "--index", "@", "--type", "crossroad", "--road", "X", "K"},
       "vnsearch search: a crossroad search takes no keys: the road name is "
       "its keyword\n",
       kUsage},
      {{"search", "--index", "@", "--type", "road", "--max", "0", "X"},
       "vnsearch search: --max must be 1 to 200\n",
       kUsage},
      {{"nearby", "--index", missing, "--lon", "116", "--lat", "39"},
       "vnsearch nearby: index directory " + missing + " does not exist\n",
       kFailure},
      {{"nearby", "--index", "@", "--lon", "180", "--lat", "39"},
       "vnsearch nearby: position out of range (-180 < lon < 180, -90 < lat < "
       "90)\n",
       kUsage},
      {{"nearby", "--index", "@", "--lon", "116", "--lat", "39", "--keyword", "\xF0\x9F\x98\x80"},
       "vnsearch nearby: keyword: character U+1F600 does not exist in the map "
       "data's code page\n",
       kFailure},
      {{"nearest", "--index", "@", "--lon", "116", "--lat", "39", "--radius", "0"},
       "vnsearch nearest: --radius must be above 0 metres\n",
       kUsage},
      {{"nearest", "--index", "@", "--lon", "116", "--lat", "39", "--radius", "100", "--mode", "0"},
       "vnsearch nearest: --mode 0 lists one category: give --category N\n",
       kUsage},
      {{"keypad", "--index", "@", "--type", "road"},
       "vnsearch keypad: needs a terminal\n",
       kFailure},
      // "area" is taken as "ada": past the type check, to the terminal's.
      {{"keypad", "--index", "@", "--type", "area"},
       "vnsearch keypad: needs a terminal\n",
       kFailure},
      {{"keypad", "--index", "@", "--type", "crossroad"},
       "vnsearch keypad: a crossroad search takes no keys; use `vnsearch "
       "search --type crossroad --road NAME`\n",
       kUsage},
      {{"search", "--type", "road", "X"},
       "--index is required\nRun with --help for more information.\n",
       kUsage},
      {{"nearest", "--index", "@", "--lon", "abc", "--lat", "1", "--radius", "5"},
       "Could not convert: --lon = abc\nRun with --help for more "
       "information.\n",
       kUsage},
      {{"search", "--index", "@", "--type", "road", "--level", "1", "X"},
       "vnsearch search: --level needs --area CODE\n",
       kUsage},
      {{"search", "--index", "@", "--type", "road", "--max"},
       "--max: 1 required INT missing" + kParserTail,
       kUsage},
      {{"search", "--index", "@", "--type", "road", "--bogus", "X"},
       "The following argument was not expected: --bogus" + kParserTail,
       kUsage},
      {{"search", "--index", "@", "--type", "road", "--area", "abc", "X"},
       "Could not convert: --area = abc" + kParserTail,
       kUsage},
      {{"nearby", "--index", "@", "--lon", "116", "--lat", "39", "--category", "40"},
       "vnsearch nearby: category 40 is not a point-of-interest category (1-31, 34-36)\n",
       kUsage},
      {{"nearby", "--index", "@", "--lon", "116", "--lat", "39", "--timeout", "0"},
       "vnsearch nearby: --timeout must be above 0 seconds\n",
       kUsage},
      {{"nearby", "--index", "@", "--lon", "116"}, "--lat is required" + kParserTail, kUsage},
      {{"nearest", "--index", "@", "--lon", "116", "--lat", "39", "--radius", "5", "--mode", "12"},
       "vnsearch nearest: --mode takes one character\n",
       kUsage},
      {{"nearest", "--index", missing, "--lon", "116", "--lat", "39", "--radius", "5"},
       "vnsearch nearest: index directory " + missing + " does not exist\n",
       kFailure},
      {{"nearest", "--index", "@", "--lon", "116", "--lat", "39"},
       "--radius is required" + kParserTail,
       kUsage},
      {{"keypad", "--index", "@", "--type", "bus"},
       "vnsearch keypad: unknown search type \"bus\" (one of ada or area, road, poi, tel)\n",
       kUsage},
      {{"keypad", "--index", missing, "--type", "road"},
       "vnsearch keypad: index directory " + missing + " does not exist\n",
       kFailure},
      {{"keypad", "--type", "road"}, "--index is required" + kParserTail, kUsage},
      {{"build"}, "SOURCE is required" + kParserTail, kUsage},
      {{"build", source}, "vnsearch build: OUTDIR or --index is required\n", kUsage},
      {{"build", source, "out", "--jobs", "abc"},
       "Could not convert: --jobs = abc" + kParserTail,
       kUsage},
      {{"build", source, "out", "--memory", "12Q"},
       "vnsearch build: --memory 12Q: give a size such as 512M or 2G\n",
       kUsage},
      {{"build", source, "out", "--index", "out"}, "OUTDIR excludes --index" + kParserTail, kUsage},
      {{"build", missing + ".jsonl", "--index", missing, "--quiet"},
       missing +
           ".jsonl: cannot open the source file\nvnsearch build: failed: cannot open the "
           "source file; " +
           missing + " left as it was\n",
       kFailure},
      {{"check"}, "vnsearch check: OUTDIR or --index is required\n", kUsage},
      {{"check", "@", "--index", "@"}, "OUTDIR excludes --index" + kParserTail, kUsage},
      {{"check", "@", "--bogus"},
       "The following argument was not expected: --bogus" + kParserTail,
       kUsage},
      {{"check", "--index", missing},
       missing + "/query.ada: offset 0: missing or unreadable\n",
       kFailure},
      {{"dump"}, "FILE is required" + kParserTail, kUsage},
      {{"dump", "--limit", "abc", "query.ada"},
       "Could not convert: --limit = abc" + kParserTail,
       kUsage},
      {{"dump", "--index", "@", "nothing.idx"},
       "vnsearch dump: " + FixtureIndex() + "/nothing.idx: offset 0: missing or unreadable\n",
       kFailure},
      {{"synthesize", source, "many", "out"}, "Could not convert: N = many" + kParserTail, kUsage},
      {{"synthesize", missing, "5", missing + ".jsonl"},
       "vnsearch synthesize: " + missing + ": cannot be opened\n",
       kFailure},
      {{}, "A subcommand is required" + kParserTail, kUsage},
      {{"--bogus"}, "A subcommand is required" + kParserTail, kUsage},
  };
}

TEST(VnsearchErrors, OneClearMessageAndTheExitStatusOfItsKind) {
  // An empty fixture path would turn "@" into an empty argument and the missing path into a bare
  // "-missing", so the rows would fail for reasons of their own.
  ASSERT_FALSE(FixtureIndex().empty());
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.message);
    // RunTool gives the process /dev/null as its input and files as its outputs, so the keypad
    // rows meet "needs a terminal" even when the tests are started from one.
    const ToolRun run = RunTool(WithIndex(c.args));
    // Equality on the whole of stderr also catches a second message or a stray warning, which a
    // search for the text would let through.
    EXPECT_EQ(c.message, run.err);
    EXPECT_EQ("", run.out);
    EXPECT_EQ(c.exitCode, run.exitCode);
  }
}

// The subcommands with --json report the same faults as one JSON object:
// the subcommand, the message without its prefix and the exit status.
TEST(VnsearchErrors, UnderJsonEveryFaultIsAJsonObjectOnStderr) {
  ASSERT_FALSE(FixtureIndex().empty());
  // Counts the rows that get past the two filters below, so that the loop cannot pass by skipping
  // them all.
  size_t checked = 0;
  for (const Case& c : Cases()) {
    // The row with no arguments has no first element to read. The row whose first argument is
    // --bogus does have one and drops out at the comparison with the command names.
    if (c.args.empty()) continue;
    const std::string command = c.args[0];
    if (command != "search" && command != "nearby" && command != "nearest") continue;
    SCOPED_TRACE(c.message);
    std::string message = c.message;
    const std::string prefix = "vnsearch " + command + ": ";
    // Parser messages carry no such prefix and stay as they are. "vnsearch search: --max must be 1
    // to 200" becomes "--max must be 1 to 200", still with its newline.
    if (message.compare(0, prefix.size(), prefix) == 0) message.erase(0, prefix.size());
    // The size test comes first because the subtraction is unsigned and would wrap for a message
    // shorter than the tail. "--index is required" followed by the tail is cut to "--index is
    // required"; the tail starts with the newline, so nothing more has to be removed in that
    // branch.
    if (message.size() > kParserTail.size() &&
        message.compare(message.size() - kParserTail.size(), kParserTail.size(), kParserTail) == 0)
      message.erase(message.size() - kParserTail.size());
    else
      message.pop_back();  // the line's end
    std::vector<std::string> args = c.args;
    // Placed straight after the subcommand, the flag leaves the end of the line untouched: the row
    // that ends in a bare --max still ends in it, with no value after it.
    args.insert(args.begin() + 1, "--json");
    const ToolRun run = RunTool(WithIndex(args));
    EXPECT_EQ("", run.out);
    EXPECT_EQ(c.exitCode, run.exitCode);
    // Stops here on empty output, since back() on an empty string is undefined.
    ASSERT_FALSE(run.err.empty());
    EXPECT_EQ('\n', run.err.back());
    // If the first newline is also the last character, there is exactly one.
    EXPECT_EQ(run.err.size() - 1, run.err.find('\n')) << "one line";
    const nlohmann::json expected = {
        {"command", command}, {"error", message}, {"status", c.exitCode}};
    // With exceptions turned off, text that is not JSON parses to a discarded value, which equals
    // no object, so the test fails with stderr shown instead of throwing. Key order does not
    // matter, but an extra or missing key does.
    EXPECT_EQ(expected, nlohmann::json::parse(run.err, nullptr, false)) << run.err;
    ++checked;
  }
  // The table has 32 rows for these three subcommands, which leaves room to drop a few. A renamed
  // command or a broken filter would fall below the bound.
  EXPECT_GT(checked, 20u);
}

TEST(VnsearchErrors, HelpOnEverySubcommand) {
  // The element type is std::string, so each literal is converted and can be joined with the text
  // searched for below.
  for (const std::string command :
       {"search", "keypad", "nearby", "nearest", "build", "check", "dump", "synthesize"}) {
    SCOPED_TRACE(command);
    const ToolRun run = RunTool({command, "--help"});
    EXPECT_EQ(0, run.exitCode);
    EXPECT_NE(std::string::npos, run.out.find("Usage: "));
    // The spaces and "[OPTIONS]" tie the match to the usage line of this very subcommand; its bare
    // name could turn up anywhere in a help text.
    EXPECT_NE(std::string::npos, run.out.find(" " + command + " [OPTIONS]"));
  }
}

// The keypad's help offers the search types it runs, crossroads not.
TEST(VnsearchErrors, KeypadHelpOffersItsSearchTypesOnly) {
  const ToolRun keypad = RunTool({"keypad", "--help"});
  EXPECT_NE(std::string::npos, keypad.out.find("ada (or area), road, poi or tel")) << keypad.out;
  // Searches the whole help text, so the word may not appear in the description of another option
  // either.
  EXPECT_EQ(std::string::npos, keypad.out.find("crossroad")) << keypad.out;
  // The counterpart: search does run crossroads, so its list must go on naming them when the
  // keypad's list is changed.
  const ToolRun search = RunTool({"search", "--help"});
  EXPECT_NE(std::string::npos, search.out.find("ada (or area), road, poi, tel or crossroad"))
      << search.out;
}

}  // namespace
