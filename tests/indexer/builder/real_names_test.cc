// Names of real map data that the sample lacks: a text the code page
// cannot hold is reported with its character and line, and the build
// counts and warns of the names that no search can find.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "indexer/builder/index_builder.h"
#include "tests/support/temp_dir.h"

namespace {

const char kArea[] =
    "{\"type\":\"area\",\"code\":1,\"level\":0,\"name\":\"Berlin\",\"bounds\":[13,52,14,53]}\n";

std::string Road(const std::string& name, const std::string& extra = "") {
  return "{\"type\":\"feature\",\"layer\":\"road\",\"name\":\"" + name +
         "\",\"admin\":1,\"lon\":13.5,\"lat\":52.5" + extra + "}\n";
}

TEST(CodePageFaults, NameTheFirstCharacterAndTheLine) {
  const struct {
    std::string line;
    const char* message;
  } cases[] = {
      {Road("Goethestraße"), "name holds U+00DF \"ß\", which code page 936 cannot hold"},
      {Road("Kőbánya"), "name holds U+0151 \"ő\", which code page 936 cannot hold"},
      {Road("路", ",\"attributes\":{\"ADD\":\"Straße 1 ő\"}"),
       "attribute \"ADD\" holds U+00DF \"ß\", which code page 936 cannot hold"},
      {Road("Café \xF0\x9F\x98\x80"),
       "name holds U+1F600 \"\xF0\x9F\x98\x80\", which code page 936 cannot hold"},
      {"{\"type\":\"area\",\"code\":2,\"level\":0,\"name\":\"Großraum\",\"bounds\":[1,1,2,2]}\n",
       "area name holds U+00DF \"ß\", which code page 936 cannot hold"},
  };
  std::string source = std::string(kArea) + Road("Goethestrasse");
  for (const auto& c : cases) source += c.line;
  vntest::TempDir dir;
  const Indexer::BuildSummary s =
      Indexer::BuildIndexDirectoryFromText(source, dir.File("out"), Indexer::BuildOptions());
  ASSERT_TRUE(s.ok) << s.error;
  ASSERT_EQ(sizeof cases / sizeof cases[0], s.issues.size());
  // Case i is on line i + 3; areas are reported before features.
  for (size_t i = 0; i < s.issues.size(); ++i) {
    SCOPED_TRACE(cases[i].message);
    std::string message;
    for (const Indexer::SourceIssue& issue : s.issues)
      if (issue.line == i + 3) message = issue.message;
    EXPECT_EQ(cases[i].message, message);
  }
}

TEST(UnfoundNames, CountedAndWarned) {
  // Each record and whether some search finds it, by build: with the
  // default indexes, without derivation, and with a Chinese-character
  // index that holds only ASCII words ("CHN-eng-vordex"). The areas'
  // Chinese-character index takes the generator of the names' one, so an
  // area is found as a feature of its name would be.
  struct Record {
    std::string line;
    bool area;
    bool found, foundUnderived, foundAsciiOnly;
  };
  const std::vector<Record> records = {
      {kArea, true, true, true, true},
      {"{\"type\":\"area\",\"code\":2,\"level\":0,\"name\":\"Москва\",\"bounds\":[37,55,38,56]}\n",
       true, true, true, false},
      {"{\"type\":\"area\",\"code\":3,\"level\":0,\"name\":\"ΑΘΗΝΑ\",\"pinyin\":\"Athina\","
       "\"bounds\":[23,37,24,38]}\n",
       true, true, true, true},
      {"{\"type\":\"area\",\"code\":4,\"level\":0,\"name\":\"Москва "
       "2\",\"bounds\":[37,55,38,56]}\n",
       true, true, true, true},
      {Road("Goethestrasse"), false, true, true, true},
      {Road("Москва"), false, true, true, false},
      // Its pinyin given: a builder without ICU derives none.
      {Road("北京路", ",\"attributes\":{\"pnm\":\"BeiJingLu\"}"), false, true, true, true},
      {Road("Москва", ",\"attributes\":{\"pnm\":\"Moskva\"}"), false, true, true, true},
  };
  const struct {
    const char* label;
    bool derive;
    bool asciiOnly;
  } builds[] = {{"default", true, false},
                {"no derivation", false, false},
                {"ASCII-only Chinese-character index", true, true}};
  std::string source;
  for (const Record& r : records) source += r.line;
  for (const auto& b : builds) {
    SCOPED_TRACE(b.label);
    uint64_t areas = 0, features = 0;
    for (const Record& r : records) {
      const bool found = !b.derive ? r.foundUnderived : b.asciiOnly ? r.foundAsciiOnly : r.found;
      if (!found) ++(r.area ? areas : features);
    }
    Indexer::BuildOptions options;
    options.derive = b.derive;
    if (b.asciiOnly) options.config.hanzi.name = "CHN-eng-vordex";
    vntest::TempDir dir;
    const Indexer::BuildSummary s =
        Indexer::BuildIndexDirectoryFromText(source, dir.File("out"), options);
    ASSERT_TRUE(s.ok) << s.error;
    ASSERT_TRUE(s.issues.empty()) << s.issues[0].message;
    EXPECT_EQ(areas, s.unfoundAreas);
    EXPECT_EQ(features, s.unfoundFeatures);
    const std::string warning = "warning: " + std::to_string(areas) + " areas and " +
                                std::to_string(features) + " features have names that no search";
    size_t warned = 0;
    for (const std::string& note : s.notes) warned += note.rfind(warning, 0) == 0;
    EXPECT_EQ(areas + features > 0 ? 1u : 0u, warned);
  }
}

}  // namespace
