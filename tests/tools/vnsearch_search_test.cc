// `vnsearch search`, `nearby` and `nearest` run as processes on the
// fixture's index: the keystroke table and result table of a fixed query,
// and the --json document of each search kind parsed back.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/tools/tool_runner.h"

namespace {

using nlohmann::json;
using vntest::FixtureIndex;
using vntest::RunTool;
using vntest::ToolRun;

// Runs the search, nearby and nearest subcommands on the shared fixture index and compares what
// they print with pinned answers. Two tests check the plain text, one of them byte for byte; the
// others go through RunJson, which adds the index and the JSON switch, expects a zero exit code
// and a silent stderr, and hands back the parsed document. The expected names, counts and
// distances belong to the fixture's data, so a change to that data has to be carried over here.
class VnsearchTool : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps gtest from running the test body, so no test starts a tool or
  // reads an index that is not there.
  void SetUp() override {
    ASSERT_FALSE(vntest::ToolPath().empty()) << "VN_TOOL names the tool";
    ASSERT_FALSE(FixtureIndex().empty()) << "the fixture's index builds";
  }
  // Runs `args` (after "--index DIR" is put behind the subcommand) and
  // parses stdout as JSON.
  json RunJson(std::vector<std::string> args) {
    // Position 1 is just behind the subcommand, so the list must hold at least that: "nearest
    // --lon ..." becomes "nearest --index DIR --json --lon ...".
    args.insert(args.begin() + 1, {"--index", FixtureIndex(), "--json"});
    const ToolRun run = RunTool(args);
    EXPECT_EQ(0, run.exitCode) << run.err;
    EXPECT_EQ("", run.err);
    // Malformed output gives a discarded value, not an exception.
    return json::parse(run.out, nullptr, false);
  }
};

TEST_F(VnsearchTool, RoadSearchPrintsEveryKeystrokeThenTheResults) {
  const ToolRun run =
      RunTool({"search", "--index", FixtureIndex(), "--type", "road", "--input", "pinyin", "dsh"});
  ASSERT_EQ(0, run.exitCode) << run.err;
  EXPECT_EQ("", run.err);
  // Column padding counts as well, so a longer name or a wider column in the fixture changes this
  // text. The keys are typed as "dsh" and shown in capitals, and the rows narrow from 7 roads to 3
  // and then to 1.
  const std::string expected =
      "road search, pinyin input, whole map, keys \"DSH\"\n"
      "  keys  keyword           matches  may follow\n"
      "  0     (empty)                 7  A C D F G H J L N S T W\n"
      "  1     D                       3  D J S\n"
      "  2     DS                      1  H\n"
      "  3     DSH                     1  L\n"
      "1 result:\n"
      "  # name     code position              address telephone\n"
      "  1 东三环路 P898 116.460000, 39.870000 -       -\n";
  EXPECT_EQ(expected, run.out);
}

TEST_F(VnsearchTool, PositionSearchesPrintDistances) {
  const ToolRun run = RunTool({"nearest", "--index", FixtureIndex(), "--lon", "116.41", "--lat",
                               "39.91", "--radius", "2000", "--category", "1"});
  ASSERT_EQ(0, run.exitCode) << run.err;
  const std::vector<std::string> lines = vntest::Lines(run.out);
  // The query, the summary, the column titles and two results; the fixed indexes below depend on
  // this count.
  ASSERT_EQ(5u, lines.size()) << run.out;
  EXPECT_EQ(
      "nearest search around 116.410000, 39.910000 within 2000 m, mode 0, "
      "category 1",
      lines[0]);
  EXPECT_EQ("2 results, nearest first:", lines[1]);
  // The distance stands directly before the name, so this checks the value and, with the next
  // line, the order: 476 comes before 1401.
  EXPECT_NE(std::string::npos, lines[3].find("476 东来顺饭庄"));
  EXPECT_NE(std::string::npos, lines[4].find("1401 全聚德烤鸭店"));
}

// Each keypad search kind: the keystrokes answered and the first result.
TEST_F(VnsearchTool, JsonOfEveryKeypadSearch) {
  struct Case {
    std::vector<std::string> args;
    // One for the empty keyword plus one per character, not per byte: "JIANGUO" gives 8 and "深圳"
    // gives 3. The crossroad search takes a road instead of a keyword and has none.
    size_t keystrokes;
    unsigned matches;
    // Joined in the order the tool lists them. "GD" leaves "S" for 广东省, a space follows "JIANGUO"
    // in "Jianguo Road", and the empty string means that no key may follow. In the hanzi case "长街"
    // finds 长安街, so typed characters need not be adjacent in the name.
    std::string lastNext;  // the keys that may follow the whole keyword
    // The first result's name, then one more of its fields with the expected value, so that each
    // kind of search also proves a detail beyond the name.
    std::string name, field, value;
  } cases[] = {
      {{"search", "--type", "road", "--input", "english", "JIANGUO"},
       8,
       1,
       " ",
       "Jianguo Road",
       "own",
       "Chaoyang"},
      {{"search", "--type", "ada", "--area", "440000", "S"},
       2,
       1,
       "Z",
       "深圳市",
       "englishName",
       "Shenzhen"},
      {{"search", "--type", "ada", "GD"}, 3, 1, "S", "广东省", "adminCode", "440000"},
      {{"search", "--type", "ada", "--input", "hanzi", "--area", "440000", "深圳"},
       3,
       1,
       "市",
       "深圳市",
       "englishName",
       "Shenzhen"},
      {{"search", "--type", "ada", "--input", "english", "--area", "110000", "city"},
       5,
       1,
       "",
       "北京城区",
       "adminCode",
       "110100"},
      {{"search", "--type", "poi", "--category", "1", "--input", "english", "hot"},
       4,
       1,
       " ",
       "Haidilao Hot Pot",
       "telephone",
       "010 6595 1234"},
      {{"search", "--type", "tel", "0106511"},
       8,
       1,
       "2",
       "全聚德烤鸭店",
       "address",
       "前门大街30号"},
      {{"search", "--type", "road", "--input", "hanzi", "长街"},
       3,
       1,
       "",
       "长安街",
       "code",
       "P898"},
      {{"search", "--type", "crossroad", "--road", "长安街", "--area", "110101"},
       0,
       1,
       "",
       "王府井大街",
       "own",
       "东城区"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[2]);
    const json doc = RunJson(c.args);
    ASSERT_TRUE(doc.is_object());
    ASSERT_EQ(c.keystrokes, doc["keystrokes"].size());
    EXPECT_EQ(c.matches, doc["matches"].get<unsigned>());
    // Calling back() on an empty array is undefined, so the crossroad case must not get here.
    if (c.keystrokes > 0) {
      std::string next;
      for (const json& k : doc["keystrokes"].back()["next"]) next += k.get<std::string>();
      EXPECT_EQ(c.lastNext, next);
      // The document's total has to repeat the count of the last keystroke.
      EXPECT_EQ(c.matches, doc["keystrokes"].back()["matches"].get<unsigned>());
    }
    ASSERT_GE(doc["results"].size(), 1u);
    const json& first = doc["results"][0];
    EXPECT_EQ(c.name, first["name"].get<std::string>());
    const json& v = first[c.field];
    // dump() would put quotes around a string, so strings are read directly; a number such as
    // 440000 is turned into text to fit the table's one value type.
    EXPECT_EQ(c.value, v.is_string() ? v.get<std::string>() : v.dump());
  }
}

TEST_F(VnsearchTool, KeystrokesNarrowStepByStep) {
  const json doc = RunJson({"search", "--type", "tel", "0106513"});
  const json& k = doc["keystrokes"];
  ASSERT_EQ(8u, k.size());
  EXPECT_EQ("", k[0]["keyword"].get<std::string>());
  EXPECT_EQ("0106513", k[7]["keyword"].get<std::string>());
  // Starts at 1 because each step is compared with the one before it.
  for (size_t i = 1; i < k.size(); ++i) {
    // Equal counts are allowed: a key may leave all the matches in place.
    EXPECT_LE(k[i]["matches"].get<unsigned>(), k[i - 1]["matches"].get<unsigned>());
    // Every typed key was one the previous answer offered.
    const std::string key = k[i]["keyword"].get<std::string>().substr(i - 1, 1);
    // Entry i holds i characters, so the last one typed is at i - 1; for i = 7 that is the "3" of
    // "0106513". Cutting single bytes works because the keys are digits.
    EXPECT_NE(k[i - 1]["next"].end(),
              std::find(k[i - 1]["next"].begin(), k[i - 1]["next"].end(), key))
        << i;
  }
}

TEST_F(VnsearchTool, JsonOfPositionSearches) {
  const json nearest =
      RunJson({"nearest", "--lon", "116.41", "--lat", "39.91", "--radius", "5000"});
  std::vector<int> distances;
  for (const json& r : nearest["results"]) distances.push_back(r["distance"]);
  // Every object within the radius (mode 2), nearest first.
  ASSERT_EQ(17u, distances.size());
  // Equal distances count as sorted, so ties do not fail.
  EXPECT_TRUE(std::is_sorted(distances.begin(), distances.end()));
  // With the order established, the two ends bound all the other distances; the size check above
  // makes front() and back() valid.
  EXPECT_EQ(203, distances.front());
  EXPECT_EQ(4270, distances.back());
  EXPECT_EQ("北京饭店", nearest["results"][0]["name"].get<std::string>());

  const json rings = RunJson({"nearby", "--lon", "116.41", "--lat", "39.91", "--category", "5"});
  ASSERT_EQ(1u, rings["results"].size());
  EXPECT_EQ("北京站", rings["results"][0]["name"].get<std::string>());
  EXPECT_EQ("010-51019999", rings["results"][0]["telephone"].get<std::string>());

  const json named = RunJson({"nearby", "--lon", "116.41", "--lat", "39.91", "--keyword", "北京"});
  std::vector<std::string> names;
  for (const json& r : named["results"]) names.push_back(r["name"]);
  // Compares whole vectors, so the order of the results is pinned along with the names, and an
  // additional match would fail.
  EXPECT_EQ((std::vector<std::string>{"北京饭店", "北京市百货大楼", "北京站"}), names);
}

}  // namespace
