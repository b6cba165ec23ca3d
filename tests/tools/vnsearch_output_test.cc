// What `vnsearch search` prints beyond the answers themselves: the area as
// an object under --json, coordinates with 6 decimals, a count at the
// library's cap as "4095+" (JSON: the number and "capped"), and the input
// method only for the searches it changes; "area" for "ada".
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "indexer/builder/source_parser.h"
#include "tests/tools/tool_runner.h"

namespace {

using nlohmann::json;
using vntest::FixtureIndex;
using vntest::RunTool;
using vntest::ToolRun;

// Runs the search subcommand as a process and compares its JSON document and its plain text with
// pinned values and with each other. Search prepends the subcommand and the index to a case's
// arguments, and SearchJson adds the JSON switch on top of that, so one argument list yields both
// forms of the same answer. Most tests read the shared fixture index, and the coordinate test also
// reads the source lines behind it. The last test writes and builds an index of its own, because
// it needs more roads than this constant, which serves both as the minimum size of that data and
// as the expected count.
constexpr unsigned kCountCap = 4095;

// The arguments are taken by value, so a case's list stays unchanged and can be run again for the
// other output form.
ToolRun Search(const std::string& index, std::vector<std::string> args) {
  args.insert(args.begin(), {"search", "--index", index});
  return RunTool(args);
}

json SearchJson(const std::string& index, std::vector<std::string> args) {
  // The switch goes behind the keyword, so these tests also rely on options being accepted after
  // it.
  args.push_back("--json");
  const ToolRun run = Search(index, args);
  // A non-fatal check, since gtest's ASSERT macros need a function returning void; the caller
  // still gets a document after a failed run.
  EXPECT_EQ(0, run.exitCode) << run.err;
  // With exceptions turned off, text that is not JSON gives a discarded value instead of a throw;
  // callers can test it with is_discarded().
  return json::parse(run.out, nullptr, false);
}

std::string Fixed6(double v) {
  char text[32];
  // Pads as well as rounds: 116.39 becomes "116.390000", the form looked for in the table.
  std::snprintf(text, sizeof text, "%.6f", v);
  return text;
}

TEST(VnsearchOutput, AreaIsAnObjectUnderJson) {
  ASSERT_FALSE(FixtureIndex().empty());
  const struct {
    std::vector<std::string> args;
    // A list of key and value pairs becomes a JSON object here, while nullptr becomes JSON null.
    // Null also equals what operator[] gives for an absent key, so the whole-map case accepts
    // either form.
    json area;
  } cases[] = {
      {{"--type", "ada", "--area", "440000", "S"}, {{"code", 440000}, {"level", 0}}},
      {{"--type", "road", "--area", "110100", "C"}, {{"code", 110100}, {"level", 1}}},
      {{"--type", "crossroad", "--road", "长安街", "--area", "110101"},
       {{"code", 110101}, {"level", 2}}},
      {{"--type", "road", "C"}, nullptr},  // the whole map
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    EXPECT_EQ(c.area, SearchJson(FixtureIndex(), c.args)["area"]);
  }
}

// "area" is another name of the area search: every answer as under "ada",
// only the type echoed as given.
TEST(VnsearchOutput, AreaIsAnotherNameOfTheAreaSearch) {
  ASSERT_FALSE(FixtureIndex().empty());
  const std::vector<std::vector<std::string>> cases = {
      {"--area", "440000", "S"}, {"--input", "fullpinyin", "G"}, {"--input", "hanzi", "广"}};
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args.back());
    std::vector<std::string> ada = {"--type", "ada"}, area = {"--type", "area"};
    ada.insert(ada.end(), args.begin(), args.end());
    area.insert(area.end(), args.begin(), args.end());
    json byAda = SearchJson(FixtureIndex(), ada);
    json byArea = SearchJson(FixtureIndex(), area);
    // Checked before any member is read, because operator[] throws on a discarded value.
    ASSERT_FALSE(byAda.is_discarded());
    ASSERT_FALSE(byArea.is_discarded());
    EXPECT_EQ("area", byArea["search"]);
    // Two empty answers would compare equal and prove nothing, so each keyword has to find
    // something.
    EXPECT_FALSE(byAda["results"].empty());
    // The echoed type is the one permitted difference; with it removed from both, the remaining
    // documents are compared whole, keystrokes and results included.
    byAda.erase("search");
    byArea.erase("search");
    EXPECT_EQ(byAda, byArea);
  }
}

// Each result's position is a point of the source feature of its name,
// printed with 6 decimals in the table and rounded to them in JSON.
TEST(VnsearchOutput, CoordinatesHaveSixDecimals) {
  ASSERT_FALSE(FixtureIndex().empty());
  Indexer::SourceData source;
  Indexer::ReadSourceFile(vntest::SourceDir() + "/tests/data/builder_fixture.jsonl", true, source);
  // Several features may share a name, so all points of all features with that name are tried. The
  // tolerance is half a unit of the sixth decimal, the most that rounding to six places can move a
  // coordinate.
  auto pointOf = [&](const std::string& name, double lon, double lat) {
    for (const Indexer::SourceFeature& f : source.features)
      for (const tagLonLat& p : f.points)
        if (f.name == name && std::fabs(p.lon - lon) < 5e-7 && std::fabs(p.lat - lat) < 5e-7)
          return true;
    return false;
  };
  size_t checked = 0;
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--type", "road"}, {"--type", "poi", "--category", "1"}, {"--type", "tel", "010"}}) {
    const json doc = SearchJson(FixtureIndex(), args);
    const ToolRun text = Search(FixtureIndex(), args);
    for (const json& r : doc["results"]) {
      const double lon = r["lon"], lat = r["lat"];
      SCOPED_TRACE(r.dump());
      EXPECT_TRUE(pointOf(r["name"], lon, lat));
      // Fails if the JSON carries more digits: 116.3900004 would round to 116.39 and differ.
      EXPECT_EQ(lon, std::round(lon * 1e6) / 1e6);
      EXPECT_EQ(lat, std::round(lat * 1e6) / 1e6);
      // The space on each side pins the full width of the pair, so a seventh decimal in the table
      // would not match.
      EXPECT_NE(std::string::npos, text.out.find(" " + Fixed6(lon) + ", " + Fixed6(lat) + " "));
      ++checked;
    }
  }
  // Without results the loops above would pass without checking anything; at least 11 positions
  // must have been compared.
  EXPECT_GT(checked, 10u);
}

// The header line names the input method, and the JSON has "input", only
// where the method changes what the search reads.
TEST(VnsearchOutput, InputMethodOnlyWhereItApplies) {
  ASSERT_FALSE(FixtureIndex().empty());
  const struct {
    std::vector<std::string> args;
    std::string input;  // "": not shown
  } cases[] = {
      {{"--type", "road", "--input", "pinyin", "C"}, "pinyin"},
      {{"--type", "road", "--input", "hanzi", "长"}, "hanzi"},
      {{"--type", "poi", "--category", "1", "--input", "english", "H"}, "english"},
      {{"--type", "ada", "--input", "fullpinyin", "G"}, "fullpinyin"},
      {{"--type", "ada", "--input", "pinyin", "G"}, "pinyin"},
      {{"--type", "ada", "--input", "english", "G"}, "english"},
      {{"--type", "ada", "--input", "hanzi", "广"}, "hanzi"},
      {{"--type", "tel", "--input", "english", "010"}, ""},
      {{"--type", "tel", "010"}, ""},
      {{"--type", "crossroad", "--road", "长安街"}, ""},
      {{"--type", "crossroad", "--input", "hanzi", "--road", "长安街"}, ""},
      {{"--type", "crossroad", "--input", "english", "--road", "Chang'an Avenue"}, "english"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(json(c.args).dump());
    const ToolRun run = Search(FixtureIndex(), c.args);
    ASSERT_EQ(0, run.exitCode) << run.err;
    // at() throws on empty output, where indexing would be undefined.
    const std::string header = vntest::Lines(run.out).at(0);
    const json doc = SearchJson(FixtureIndex(), c.args);
    if (c.input.empty()) {
      EXPECT_EQ(std::string::npos, header.find(" input")) << header;
      EXPECT_FALSE(doc.contains("input"));
    } else {
      // The separators are part of the match, as in "road search, pinyin input, whole map", so the
      // method must stand as a field of its own.
      EXPECT_NE(std::string::npos, header.find(", " + c.input + " input, ")) << header;
      EXPECT_EQ(c.input, doc["input"]);
    }
  }
}

// An index of more roads than the library counts: the empty keyword's
// count is at the cap, a letter's below it.
TEST(VnsearchOutput, ACappedCountIsShownAsSuch) {
  vntest::TempDir dir;
  const std::string source = dir.File("many.jsonl"), index = dir.File("many");
  const std::string chars =
      "东西南北中山河海天明光华新安平和长江湖春秋金银花林松竹梅兰菊桃李杨柳青红白黄绿云风雨雪星月"
      "日阳泉石桥园门城村镇乡家国民人文武德";
  std::vector<std::string> han;
  // Each of these characters takes three bytes in UTF-8, so steps of three cut the string into 63
  // whole characters; a character of another length would break every later cut.
  for (size_t at = 0; at < chars.size(); at += 3) han.push_back(chars.substr(at, 3));
  std::ofstream out(source);
  out << "{\"type\":\"area\",\"code\":110000,\"level\":0,\"name\":\"北京市\",\"pinyin\":"
         "\"BeiJingShi\",\"english\":\"Beijing\",\"bounds\":[115.4,39.4,117.5,41.1]}\n";
  unsigned roads = 0;
  // 63 x 63 pairs give 3969 names, still below the cap, so two endings are needed to reach 7938
  // roads.
  for (const char* ending : {"路", "街"})
    for (const std::string& a : han)
      for (const std::string& b : han) {
        // Counted before it is written, because the number also forms the decimals of the
        // longitude: from 116.1 for the first road to 116.7938 for the last, all inside the area's
        // bounds.
        ++roads;
        out << "{\"type\":\"feature\",\"layer\":\"road\",\"name\":\"" << a << b << ending
            << "\",\"admin\":110000,\"points\":[[116." << roads << ",39.9]]}\n";
      }
  // Flushes the remaining lines to disk before the build process opens the file.
  out.close();
  ASSERT_GT(roads, kCountCap);
  const ToolRun built = RunTool({"build", source, index, "--quiet"});
  ASSERT_EQ(0, built.exitCode) << built.err;

  const json doc = SearchJson(index, {"--type", "road", "D"});
  ASSERT_EQ(2u, doc["keystrokes"].size());
  const json& empty = doc["keystrokes"][0];
  EXPECT_EQ(kCountCap, empty["matches"].get<unsigned>());
  EXPECT_TRUE(empty["capped"].get<bool>());
  // The letter's count is not pinned, only required to be below the cap; the table below must then
  // show the same number.
  const unsigned letter = doc["keystrokes"][1]["matches"];
  ASSERT_LT(letter, kCountCap);
  EXPECT_FALSE(doc["keystrokes"][1]["capped"].get<bool>());
  EXPECT_EQ(letter, doc["matches"].get<unsigned>());
  EXPECT_FALSE(doc["capped"].get<bool>());

  const ToolRun text = Search(index, {"--type", "road", "D"});
  ASSERT_EQ(0, text.exitCode) << text.err;
  const std::vector<std::string> lines = vntest::Lines(text.out);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(0u, lines[2].find("  0     (empty)             4095+  ")) << lines[2];
  EXPECT_NE(std::string::npos, lines[3].find(" " + std::to_string(letter) + "  ")) << lines[3];
  EXPECT_EQ(std::to_string(letter) + " matches, the first 20:", lines[4]);

  // With no keyword the total is that of the empty keyword, so the cap has to show in the
  // document's own count too.
  const json all = SearchJson(index, {"--type", "road"});
  EXPECT_EQ(kCountCap, all["matches"].get<unsigned>());
  EXPECT_TRUE(all["capped"].get<bool>());
  const ToolRun allText = Search(index, {"--type", "road"});
  EXPECT_NE(std::string::npos, allText.out.find("\n4095+ matches, the first 20:\n"));
}

}  // namespace
