/*
 * Checks the parsing of source lines, each a JSON object for one area or feature, at two levels.
 * The single-line parser is given a line and its number; it returns the kind of line and fills the
 * area, the feature or the error text to match. The reader takes a whole stream, gathers the
 * records, and lists each faulty line with its number and message. Depending on its strict flag it
 * goes on after a fault or stops there. The tests go from accepted fields through refusals to the
 * limits on line length and nesting.
 */
#include "indexer/builder/source_parser.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using Indexer::ParseSourceLine;
using Indexer::SourceArea;
using Indexer::SourceFeature;
using Indexer::SourceLineKind;

// The same two records serve every call, so the later checks also show that nothing of an earlier
// line is left in them.
TEST(SourceParser, ReadsAreasAndFeatures) {
  SourceArea a;
  SourceFeature f;
  std::string error;
  ASSERT_EQ(
      ParseSourceLine(
          R"({"type":"area","code":110105,"parent":110100,"level":2,"name":"朝阳区","pinyin":"ChaoYangQu","bounds":[116.4,39.8,116.6,40.1]})",
          7, a, f, error),
      SourceLineKind::kArea)
      << error;
  EXPECT_EQ(a.code, 110105);
  EXPECT_EQ(a.parentCode, 110100);
  EXPECT_EQ(a.level, 2);
  EXPECT_EQ(a.pinyin, "ChaoYangQu");
  // The bounds run west, south, east, north, so the north-east latitude is the fourth number.
  EXPECT_EQ(a.northEast.lat, 40.1);
  // The parser sees one line alone, so its number comes from the caller and is stored in the
  // record.
  EXPECT_EQ(a.line, 7u);
  // A field given, even empty, is never derived; one left out may be.
  EXPECT_TRUE(a.hasPinyin);
  EXPECT_FALSE(a.hasEnglish);
  ASSERT_EQ(
      ParseSourceLine(
          R"({"type":"area","code":110106,"level":0,"name":"丰台区","english":"","bounds":[116.4,39.8,116.6,40.1]})",
          7, a, f, error),
      SourceLineKind::kArea)
      << error;
  // The first area left this flag true; it is false now only because parsing the second one set it
  // back.
  EXPECT_FALSE(a.hasPinyin);
  EXPECT_TRUE(a.hasEnglish);

  ASSERT_EQ(
      ParseSourceLine(
          R"({"type":"feature","layer":"poi","category":"P101","name":"店","admin":110105,"points":[[116.5,39.9],[116.6,39.9]],"attributes":{"TEL":"010-1","pnm":"Dian"},"rank":4})",
          8, a, f, error),
      SourceLineKind::kFeature)
      << error;
  EXPECT_EQ(f.category, "P101");
  // A list of points stands in place of the single lon and lat. The size is asserted first because
  // the attribute checks below index into their list.
  ASSERT_EQ(f.points.size(), 2u);
  ASSERT_EQ(f.attributes.size(), 2u);
  EXPECT_EQ(f.attributes[0].key, "TEL");  // source order kept
  EXPECT_TRUE(f.hasRank);
  EXPECT_EQ(f.rank, 4u);
  // White space with the carriage return of a CRLF ending counts as a blank line, neither a record
  // nor a fault.
  EXPECT_EQ(ParseSourceLine("  \r", 9, a, f, error), SourceLineKind::kBlank);
}

TEST(SourceParser, RefusesFaultyLinesWithAReason) {
  // Each reason is only a part of the expected message, enough to tell which rule refused the
  // line. The bounds [2,1,1,2], for example, fail because west 2 lies beyond east 1, and category
  // P1 because it has one digit where P101 has three.
  const struct {
    const char* line;
    const char* reason;
  } cases[] = {
      {R"({"type":"area","code":1,)", "not valid JSON"},
      {R"([1,2])", "not a JSON object"},
      {R"({"code":1})", "missing field \"type\""},
      {R"({"type":"shop"})", "\"type\" must be"},
      {R"({"type":"area","code":0,"level":0,"name":"a","bounds":[1,1,2,2]})", "\"code\""},
      {R"({"type":"area","code":5,"level":3,"name":"a","bounds":[1,1,2,2]})", "\"level\""},
      {R"({"type":"area","code":5,"level":0,"bounds":[1,1,2,2]})", "missing field \"name\""},
      {R"({"type":"area","code":5,"level":0,"name":"a","bounds":[2,1,1,2]})", "\"bounds\""},
      {R"({"type":"area","code":5,"level":0,"name":"a","bounds":[1,1,2,2],"colour":1})",
       "unknown field \"colour\""},
      {R"({"type":"feature","layer":"poi","name":"a","admin":0,"lon":1,"lat":1})",
       "missing field \"category\""},
      {R"({"type":"feature","layer":"poi","category":"P1","name":"a","admin":0,"lon":1,"lat":1})",
       "three digits"},
      {R"({"type":"feature","layer":"lake","name":"a","admin":0,"lon":1,"lat":1})", "\"layer\""},
      {R"({"type":"feature","layer":"road","name":"a","admin":0})", "position"},
      {R"({"type":"feature","layer":"road","name":"a","admin":0,"lon":200,"lat":1})",
       "valid position"},
      {R"({"type":"feature","layer":"road","name":"a","admin":0,"points":[]})", "\"points\""},
      {R"({"type":"feature","layer":"road","name":"","admin":0,"lon":1,"lat":1})",
       "\"name\" is empty"},
      {R"({"type":"feature","layer":"road","name":"a","admin":0,"lon":1,"lat":1,"attributes":{"axid":"1"}})",
       "written by the builder"},
      {R"({"type":"feature","layer":"road","name":"a","admin":0,"lon":1,"lat":1,"attributes":{"TEL":5}})",
       "must be a string"},
      {R"({"type":"feature","layer":"road","name":"a","admin":0,"lon":1,"lat":1,"rank":-1})",
       "\"rank\""},
  };
  for (const auto& c : cases) {
    SourceArea a;
    SourceFeature f;
    std::string error;
    EXPECT_EQ(ParseSourceLine(c.line, 3, a, f, error), SourceLineKind::kFault) << c.line;
    // The kind alone would also match a line refused for some other fault, so the message has to
    // name the intended one.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.line << " gave: " << error;
  }
}

TEST(SourceParser, SkipsFaultyLinesOrStopsWhenStrict) {
  const std::string text =
      "{\"type\":\"area\",\"code\":1,\"level\":0,\"name\":\"a\",\"bounds\":[1,1,2,2]}\n"
      "{broken\n"
      "\n"
      "{\"type\":\"feature\",\"layer\":\"road\",\"name\":\"r\",\"admin\":1,\"lon\":1.5,\"lat\":1.5}"
      "\n";
  for (bool strict : {false, true}) {
    // Reading uses up the stream, so each pass needs a new one.
    std::istringstream in(text);
    Indexer::SourceData data;
    Indexer::SourceReadResult r = Indexer::ReadSource(in, strict, data);
    ASSERT_EQ(r.issues.size(), 1u);
    EXPECT_EQ(r.issues[0].line, 2u);
    EXPECT_EQ(r.ok, !strict);
    EXPECT_EQ(data.areas.size(), 1u);
    EXPECT_EQ(data.features.size(), strict ? 0u : 1u);
  }
}

// Lines at and past the length and nesting limits, and a line of 100 MB
// of "[" (nesting far past the limit, to be refused without running out of
// memory): a line past a limit is a faulty line like any other, and the
// next line is still read.
TEST(SourceParser, LinesPastTheLengthOrNestingLimitAreFaultyLines) {
  const std::string road =
      "{\"type\":\"feature\",\"layer\":\"road\",\"name\":\"r\","
      "\"admin\":1,\"lon\":1.5,\"lat\":1.5}";
  // Trailing spaces are valid in JSON, so padding changes the length and nothing else. `bytes`
  // must not be below the length of `road`, or the unsigned subtraction would wrap.
  auto padded = [&](size_t bytes) { return road + std::string(bytes - road.size(), ' '); };
  // An array is refused at any depth. At the limit the message is about the missing object, which
  // shows that the depth itself was accepted; one level deeper, it is about nesting.
  auto nested = [](uint32_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // A final carriage return is not counted in the length: the longest line plus "\r" is still
  // good. The 100 MB line is reported for its length, the 1 MB line for its nesting, and brackets
  // inside a string do not count as nesting.
  const struct {
    std::string line;
    bool good;
    const char* reason;  // part of the message of a fault
  } cases[] = {
      {padded(Indexer::kMaxSourceLineBytes), true, ""},
      {padded(Indexer::kMaxSourceLineBytes + 1), false, "line longer than"},
      {padded(Indexer::kMaxSourceLineBytes) + "\r", true, ""},
      {padded(Indexer::kMaxSourceLineBytes + 1) + "\r", false, "line longer than"},
      {padded(Indexer::kMaxSourceLineBytes + 2), false, "line longer than"},
      {nested(Indexer::kMaxSourceNesting), false, "not a JSON object"},
      {nested(Indexer::kMaxSourceNesting + 1), false, "nested more than"},
      {std::string(100u << 20, '['), false, "line longer than"},
      {std::string(1u << 20, '['), false, "nested more than"},
      {"{\"a\":\"" + std::string(1000, '[') + "\"}", false, "missing field"},
  };
  for (const auto& c : cases) {
    // Only the first 40 characters go into the trace, since a case can be 100 MB long.
    SCOPED_TRACE(c.line.substr(0, 40) + " (" + std::to_string(c.line.size()) + " bytes)");
    std::istringstream in(c.line + "\n" + road + "\n");
    Indexer::SourceData data;
    Indexer::SourceReadResult r = Indexer::ReadSource(in, false, data);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.lines, 2u);
    // A good case is the road itself with padding, so both lines give a feature; after a fault
    // only the second line does.
    EXPECT_EQ(data.features.size(), c.good ? 2u : 1u);
    if (!c.good) {
      ASSERT_EQ(r.issues.size(), 1u);
      EXPECT_EQ(r.issues[0].line, 1u);
      EXPECT_NE(r.issues[0].message.find(c.reason), std::string::npos) << r.issues[0].message;
    }
  }
}

}  // namespace
