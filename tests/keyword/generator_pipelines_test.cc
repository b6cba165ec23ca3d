// The table of generator pipelines: every row is registered under its name,
// and every row's steps, run by the registry's generator, give the texts
// worked out by hand from those steps.
#include "keyword/generator_pipelines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "keyword/keyword_generator_config.h"
#include "tests/keyword/keyword_test_util.h"
#include "tests/support/fake_query_data_reader.h"

namespace vntest {
namespace {

using Query::Internal::GeneratorPipeline;
using Query::Internal::KeywordGenerator;
using Query::Internal::KeywordGeneratorConfig;
using Query::Internal::kGeneratorPipelineCount;
using Query::Internal::kGeneratorPipelines;

// A composite reads NAME as its full name and SHORT as its short name; a
// single-attribute generator reads NAME.
std::string AttributesOf(const GeneratorPipeline& row) {
  return row.compositeParts == 0 ? "NAME" : "NAME|SHORT";
}

struct PipelineCase {
  const char* generator;
  const char* name;       // UTF-8; null: missing
  const char* shortName;  // UTF-8, read by composites only; null: missing
  const char* keyword;
  const char* marks;
  int answer;  // 1: no keyword; keyword and marks are not compared
};

// Each expectation follows the row's steps one by one.
const PipelineCase kCases[] = {
    // Read (unreadable: empty), a-z upper-cased, every position marked.
    {"CHN-hanzi-vordex", "北京Ab 1", nullptr, "北京AB 1", "111111", 0},
    {"CHN-hanzi-vordex", nullptr, nullptr, "", "", 0},
    // Read (unreadable: empty), initials, every position marked.
    {"CHN-pinyin-vordex", "BeiJing DaXue", nullptr, "BJDX", "1111", 0},
    {"CHN-pinyin-vordex", "北京 Xi-an", nullptr, "XA", "11", 0},
    {"CHN-pinyin-vordex", nullptr, nullptr, "", "", 0},
    // Read, ASCII words, none when empty, word starts marked.
    {"CHN-eng-vordex", "Beijing (West) Rd.", nullptr, "BEIJING WEST RD ", "1000000010000100", 0},
    {"CHN-eng-vordex", "  a1", nullptr, "A1", "10", 0},
    {"CHN-eng-vordex", "北京", nullptr, "", "", 1},
    {"CHN-eng-vordex", nullptr, nullptr, "", "", 1},
    // Read, the first telephone number, none when empty, position 0 marked.
    {"CHN-tele-vordex", "010-1234 5678;020-999", nullptr, "01012345678", "10000000000", 0},
    {"CHN-tele-vordex", "010-12x", nullptr, "", "", 1},
    {"CHN-tele-vordex", ";123", nullptr, "", "", 1},
    // Read (unreadable: empty), area pinyin name, initials, position 0.
    {"chn-ada-py", "HongKong", nullptr, "X", "1", 0},
    {"chn-ada-py", "BeiJing", nullptr, "BJ", "10", 0},
    {"chn-ada-py", nullptr, nullptr, "", "", 0},
    // Read (unreadable: empty), parentheses to spaces, area English name,
    // a-z upper-cased, word starts marked.
    {"chn-ada-eng", "xianggang", nullptr, "HONGKONG", "10000000", 0},
    {"chn-ada-eng", "Yinchuan (City)", nullptr, "YINCHUAN  CITY ", "100000000010000", 0},
    {"chn-ada-eng", "(aomen)", nullptr, " AOMEN ", "1100000", 0},
    // Two parts as CHN-hanzi-vordex, each after a '#'.
    {"CHN-hanzi-vordex-with-short-name", "北京大学ab", "北大", "#北京大学AB#北大", "0111111011", 0},
    {"CHN-hanzi-vordex-with-short-name", nullptr, "x", "##X", "001", 0},
    // Two parts as CHN-pinyin-vordex.
    {"CHN-pinyin-vordex-with-short-name", "BeiJing DaXue", "BeiDa", "#BJDX#BD", "01111011", 0},
    {"CHN-pinyin-vordex-with-short-name", "beijing", nullptr, "#B#", "010", 0},
    // Read (unreadable: empty), every position marked.
    {"CHN-hanzi-vordex-v2", "北京Ab", nullptr, "北京Ab", "1111", 0},
    {"CHN-hanzi-vordex-v2", nullptr, nullptr, "", "", 0},
    // Two parts as CHN-hanzi-vordex-v2.
    {"CHN-hanzi-vordex-with-short-name-v2", "Ab", "臺", "#Ab#臺", "01101", 0},
    {"CHN-hanzi-vordex-with-short-name-v2", "", "", "##", "00", 0},
    // Read, Latin fold, words with digits, position 0 marked.
    {"alpha-latin-digit-prefix", "Peyrat-le-Château 2", nullptr, "PEYRAT LE CHATEAU 2",
     "1000000000000000000", 0},
    {"alpha-latin-digit-prefix", "", nullptr, "", "", 0},
    {"alpha-latin-digit-prefix", nullptr, nullptr, "", "", 1},
    // Read, Latin fold, words with digits, word starts marked.
    {"alpha-latin-digit-skip-space", "Rue 12-b", nullptr, "RUE 12 B", "10001001", 0},
    {"alpha-latin-digit-skip-space", "--", nullptr, "", "", 0},
    {"alpha-latin-digit-skip-space", nullptr, nullptr, "", "", 1},
    // Read, " Pkwy" expanded, Latin fold, digits separate words, word starts.
    {"alpha-skip-space---usa-Pkwy", "Elm Pkwy 3", nullptr, "ELM PARKWAY ", "100010000000", 0},
    {"alpha-skip-space---usa-Pkwy", "Pkwy", nullptr, "PKWY", "1000", 0},
    {"alpha-skip-space---usa-Pkwy", "A1b", nullptr, "A B", "101", 0},
    {"alpha-skip-space---usa-Pkwy", nullptr, nullptr, "", "", 1},
    // Read (unreadable: empty), area pinyin syllables, full pinyin marked
    // at syllable starts.
    {"CHN-pinyin-full-vordex", "BeiJing DaXue", nullptr, "BEIJINGDAXUE", "100100010100", 0},
    {"CHN-pinyin-full-vordex", "Macau", nullptr, "AOMEN", "10100", 0},
    {"CHN-pinyin-full-vordex", "北京 xi'an", nullptr, "XIAN", "1010", 0},
    {"CHN-pinyin-full-vordex", nullptr, nullptr, "", "", 0},
    // Read (unreadable: empty), a-z upper-cased, folded, every position.
    {"CHN-hanzi-fold-vordex", "臺北路ab", nullptr, "台北路AB", "11111", 0},
    {"CHN-hanzi-fold-vordex", nullptr, nullptr, "", "", 0},
    // Two parts as CHN-hanzi-fold-vordex.
    {"CHN-hanzi-fold-vordex-with-short-name", "臺北路", "臺大", "#台北路#台大", "0111011", 0},
    {"CHN-hanzi-fold-vordex-with-short-name", "a", nullptr, "#A#", "010", 0},
    // The table of 1.0.0 folds 乾 (a character of GB2312) as well; the
    // GB2312-keeping rows keep it.
    {"CHN-hanzi-fold-vordex", "乾县", nullptr, "干县", "11", 0},
    {"CHN-hanzi-fold-gb-vordex", "臺北路ab", nullptr, "台北路AB", "11111", 0},
    {"CHN-hanzi-fold-gb-vordex", "乾县", nullptr, "乾县", "11", 0},
    {"CHN-hanzi-fold-gb-vordex-with-short-name", "臺北路", "乾县", "#台北路#乾县", "0111011", 0},
    {"CHN-hanzi-fold-gb-vordex-with-short-name", nullptr, nullptr, "##", "00", 0},
};

TEST(GeneratorPipelinesTest, EveryRowIsRegisteredUnderItsName) {
  KeywordGeneratorConfig registry;
  std::set<std::string> names;
  for (uint32_t i = 0; i < kGeneratorPipelineCount; ++i) {
    const GeneratorPipeline& row = kGeneratorPipelines[i];
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(names.insert(row.name).second) << "a second row of this name";
    KeywordGenerator* g = registry.FindGenerator(row.name, AttributesOf(row).c_str(), nullptr);
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->Name(), row.name);
  }
}

TEST(GeneratorPipelinesTest, EveryRowGivesTheTextsOfItsSteps) {
  CodePageScope codePage(kUtf8);
  KeywordGeneratorConfig registry;
  for (uint32_t i = 0; i < kGeneratorPipelineCount; ++i) {
    const GeneratorPipeline& row = kGeneratorPipelines[i];
    KeywordGenerator* g = registry.FindGenerator(row.name, AttributesOf(row).c_str(), nullptr);
    ASSERT_NE(g, nullptr) << row.name;
    int cases = 0;
    for (const PipelineCase& c : kCases) {
      if (std::string(c.generator) != row.name) continue;
      ++cases;
      SCOPED_TRACE(std::string(row.name) + " on " + (c.name != nullptr ? c.name : "(missing)") +
                   " | " + (c.shortName != nullptr ? c.shortName : "(missing)"));
      FakeQueryDataReader reader;
      if (c.name != nullptr) reader.Set(0, "NAME", c.name);
      if (c.shortName != nullptr) reader.Set(0, "SHORT", c.shortName);
      // A composite copies its parts' marks even when none are asked for.
      const Outcome out = RunGenerator(*g, reader, 0, row.compositeParts == 0);
      EXPECT_EQ(out.answer, c.answer);
      if (c.answer != 0) continue;
      EXPECT_EQ(out.text, c.keyword);
      EXPECT_EQ(out.marks, c.marks);
    }
    EXPECT_GE(cases, 2) << row.name << " has too few cases here";
  }
}

// Only the folding rows read a typed keyword in another form than typed.
TEST(GeneratorPipelinesTest, EveryRowReadsATypedKeywordAsItsIndexHoldsIt) {
  const std::set<std::string> folding = {
      "CHN-hanzi-fold-vordex", "CHN-hanzi-fold-vordex-with-short-name", "CHN-hanzi-fold-gb-vordex",
      "CHN-hanzi-fold-gb-vordex-with-short-name"};
  KeywordGeneratorConfig registry;
  for (uint32_t i = 0; i < kGeneratorPipelineCount; ++i) {
    const GeneratorPipeline& row = kGeneratorPipelines[i];
    SCOPED_TRACE(row.name);
    KeywordGenerator* g = registry.FindGenerator(row.name, AttributesOf(row).c_str(), nullptr);
    ASSERT_NE(g, nullptr);
    const bool folds = folding.count(row.name) != 0;
    std::u16string typed = u"臺北ab";
    EXPECT_EQ(g->TypedInIndexForm(&typed[0], 4), folds);
    EXPECT_EQ(typed, folds ? u"台北AB" : u"臺北ab");
  }
}

// The initials leave no trace of the value after the keyword: the record's
// text past `length` is cleared.
TEST(GeneratorPipelinesTest, PinyinInitialsClearTheTextAfterTheKeyword) {
  CodePageScope codePage(kUtf8);
  KeywordGeneratorConfig registry;
  KeywordGenerator* g = registry.FindGenerator("CHN-pinyin-vordex", "NAME", nullptr);
  ASSERT_NE(g, nullptr);
  FakeQueryDataReader reader;
  reader.Set(0, "NAME", "BeiJing DaXue");
  GuardedKeyword k;
  ASSERT_EQ(g->Generate(reader, 0, k.keyword, false), 0);
  ASSERT_EQ(k.keyword.length, 4u);
  for (uint32_t i = 4; i < Query::Internal::kKeywordCapacity; ++i) {
    ASSERT_EQ(k.keyword.text[i], 0) << i;
  }
}

}  // namespace
}  // namespace vntest
