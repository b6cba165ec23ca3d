// The generators for Chinese map data, value by value.
#include <gtest/gtest.h>

#include <string>

#include "keyword/keyword_generator_config.h"
#include "tests/keyword/generator_table.h"
#include "tests/support/fake_query_data_reader.h"

namespace vntest {
namespace {

// 北京Ab大学 in GBK.
const char kGbkBeijingAbDaxue[] =
    "\xB1\xB1\xBE\xA9"
    "Ab"
    "\xB4\xF3\xD1\xA7";

// Every unit is marked, so 北京AB大学 has six marks for its six units. The GBK and UTF-8 rows give the
// same keyword because the value is decoded by the row's code page before anything else happens.
// Missing, empty and unreadable values all yield an empty keyword with answer 0, unlike
// CHN-eng-vordex, which answers 1.
TEST(ChineseGeneratorsTest, HanziUpperCasesAsciiLettersOnlyAndMarksAll) {
  RunGeneratorTable("CHN-hanzi-vordex",
                    {
                        {"北京Ab大学", "北京AB大学", "111111", 0},
                        {kGbkBeijingAbDaxue, "北京AB大学", "111111", 0, kGbk},
                        {"abc-XYZ 1", "ABC-XYZ 1", "111111111", 0},
                        // Full-width and accented letters are not ASCII.
                        {"ａé", "ａé", "11", 0},
                        {"", "", "", 0},
                        {nullptr, "", "", 0},
                        {"\xFF\xFE", "", "", 0},  // not UTF-8: unreadable, still answer 0
                    });
}

// Differs from the first version only in leaving letter case alone. Spaces at either end are kept
// and marked like other units, so " a-b " gives five units and five marks.
TEST(ChineseGeneratorsTest, HanziV2KeepsTheValueAsRead) {
  RunGeneratorTable("CHN-hanzi-vordex-v2",
                    {
                        {"北京Ab大学", "北京Ab大学", "111111", 0},
                        {kGbkBeijingAbDaxue, "北京Ab大学", "111111", 0, kGbk},
                        {" a-b ", " a-b ", "11111", 0},
                        {nullptr, "", "", 0},
                    });
}

// An upper-case letter or a digit is taken wherever it stands. A lower-case letter is taken only
// at the start or after something that is neither an ASCII letter nor a digit: the r of "X-ray"
// counts, the h of "Beijing2hao" does not. Hanzi are dropped, so a value holding nothing else
// gives an empty keyword, still with answer 0.
TEST(ChineseGeneratorsTest, PinyinTakesInitials) {
  RunGeneratorTable("CHN-pinyin-vordex", {
                                             {"BeiJing DaXue", "BJDX", "1111", 0},
                                             {"beijing daxue", "BD", "11", 0},
                                             {"KFC", "KFC", "111", 0},
                                             {"Beijing2hao", "B2", "11", 0},
                                             {"X-ray", "XR", "11", 0},
                                             {"12ab", "12", "11", 0},
                                             {"北京Bei大学", "B", "1", 0},
                                             {"北京", "", "", 0},
                                             {"", "", "", 0},
                                             {nullptr, "", "", 0},
                                         });
}

// Units 4 to 255 must be zero after a four-unit keyword, so a record used before for a longer one
// keeps none of its old text.
TEST(ChineseGeneratorsTest, PinyinClearsTheTextAfterTheInitials) {
  Query::Internal::KeywordGeneratorConfig registry;
  auto* g = registry.FindGenerator("CHN-pinyin-vordex", "NAME", nullptr);
  ASSERT_NE(g, nullptr);
  FakeQueryDataReader reader;
  reader.Set(0, "NAME", "BeiJing DaXue");
  CodePageScope codePage(kUtf8);
  GuardedKeyword k;
  ASSERT_EQ(g->Generate(reader, 0, k.keyword, false), 0);
  // The loop below starts at 4 on the strength of this length, hence the ASSERT.
  ASSERT_EQ(k.keyword.length, 4u);
  for (uint32_t i = 4; i < 256; ++i) ASSERT_EQ(k.keyword.text[i], 0) << i;
  EXPECT_TRUE(k.GuardsIntact());
}

// ASCII letters and digits are kept in upper case and everything else is dropped, but a dropped
// character still separates: in "beijing daxue" the space vanishes and the d after it is marked at
// position 7. Each digit is a start of its own, so "DiSan12Lu" is marked at D, S, 1, 2 and L,
// positions 0, 2, 5, 6 and 7.
TEST(ChineseGeneratorsTest, FullPinyinKeepsEverySyllableAndMarksTheirStarts) {
  // A syllable starts where an initial of CHN-pinyin-vordex does.
  RunGeneratorTable(
      "CHN-pinyin-full-vordex",
      {
          {"FengHuangBeiJieJieDao", "FENGHUANGBEIJIEJIEDAO", "100010000100100100100", 0},
          {"WenHuaJie", "WENHUAJIE", "100100100", 0},
          {"BeiJing DaXue", "BEIJINGDAXUE", "100100010100", 0},
          {"beijing daxue", "BEIJINGDAXUE", "100000010000", 0},
          {"KFC", "KFC", "111", 0},
          {"KFC Dian", "KFCDIAN", "1111000", 0},
          {"Beijing2hao", "BEIJING2HAO", "10000001000", 0},
          {"DiSan12Lu", "DISAN12LU", "101001110", 0},
          {"X-ray", "XRAY", "1100", 0},
          {"Mc'Donald", "MCDONALD", "10100000", 0},
          {"北京Bei大学xue", "BEIXUE", "100100", 0},
          {"ａé", "", "", 0},  // full-width and accented letters are not ASCII
          {"北京", "", "", 0},
          {"", "", "", 0},
          {nullptr, "", "", 0},
          {"\xFF\xFE", "", "", 0},  // not UTF-8: unreadable, still answer 0
      });
}

// The replacement is made before the marks are set, so they follow the new syllables: XIANGGANG is
// marked at 0 and 5, not at 4 where the K of "HongKong" stood. The comparison covers the whole
// value and its case; any other spelling goes through the ordinary rule.
TEST(ChineseGeneratorsTest, FullPinyinReadsTheTwoRomanisedAreaNamesAsPinyin) {
  RunGeneratorTable("CHN-pinyin-full-vordex",
                    {
                        {"HongKong", "XIANGGANG", "100001000", 0},
                        {"Macau", "AOMEN", "10100", 0},
                        {"Hong Kong", "HONGKONG", "10001000", 0},  // not the exact text
                        {"hongkong", "HONGKONG", "10000000", 0},
                        {"HongKongJie", "HONGKONGJIE", "10001000100", 0},
                    });
}

// Both calls share one record, and their order matters: the first asks for no marks and must leave
// the mark array untouched, which could not be checked once the second call has written marks.
TEST(ChineseGeneratorsTest, FullPinyinWritesMarksOnlyWhenAskedAndNothingPastTheText) {
  Query::Internal::KeywordGeneratorConfig registry;
  auto* g = registry.FindGenerator("CHN-pinyin-full-vordex", "NAME", nullptr);
  ASSERT_NE(g, nullptr);
  FakeQueryDataReader reader;
  const std::string longest(255, 'a');  // the longest value read
  reader.Set(0, "NAME", "Wen Hua");
  reader.Set(1, "NAME", longest);
  CodePageScope codePage(kUtf8);
  GuardedKeyword k;
  ASSERT_EQ(g->Generate(reader, 0, k.keyword, false), 0);
  EXPECT_EQ(k.keyword.length, 6u);
  EXPECT_TRUE(k.MarksUntouched());
  ASSERT_EQ(g->Generate(reader, 1, k.keyword, true), 0);
  EXPECT_EQ(k.keyword.length, 255u);
  // A run of 255 lower-case letters is one syllable, so only position 0 is a start and the last
  // position must hold 0.
  EXPECT_EQ(k.keyword.suffixStart[0], 1);
  EXPECT_EQ(k.keyword.suffixStart[254], 0);
  EXPECT_TRUE(k.GuardsIntact());
}

// A run of separators becomes one space, and leading ones vanish. Marks stand at word starts only:
// "BEIJING RAILWAY STATION" has them at 0, 8 and 16. Digits form words like letters, so "12" gets
// one mark here where the pinyin generators give it two. Without any word the answer is 1 and
// there is no keyword.
TEST(ChineseGeneratorsTest, EnglishKeepsAsciiWordsInUpperCase) {
  RunGeneratorTable(
      "CHN-eng-vordex",
      {
          {"Beijing,  Railway-Station", "BEIJING RAILWAY STATION", "10000000100000001000000", 0},
          {"..Beijing", "BEIJING", "1000000", 0},
          {"Road 12.", "ROAD 12 ", "10000100", 0},   // one trailing space
          {"Café Noir", "CAF NOIR", "10001000", 0},  // é separates
          {"北京West站", "WEST ", "10000", 0},
          {"北京", "", "", 1},
          {"", "", "", 1},
          {nullptr, "", "", 1},
      });
}

// Hyphens, spaces, tabs and line breaks are skipped, and a semicolon ends the number. A letter met
// before that rejects the whole value, so "0755-1234 ext 5" does not fall back to its leading
// digits. Only the first digit is marked. No digits before the end or the semicolon means answer
// 1.
TEST(ChineseGeneratorsTest, TelephoneKeepsTheFirstNumber) {
  RunGeneratorTable("CHN-tele-vordex",
                    {
                        {"010-12345678;021-87654321", "01012345678", "10000000000", 0},
                        {"12 34\t56\n78", "12345678", "10000000", 0},
                        {"0755-1234 ext 5", "", "", 1},
                        {";010-1234", "", "", 1},
                        {" -\t", "", "", 1},
                        {"", "", "", 1},
                        {nullptr, "", "", 1},
                    });
}

// The initials are picked as in CHN-pinyin-vordex, but only the first is marked: "BeiJing" gives
// BJ with marks 10, not 11. A substituted name yields a single letter.
TEST(ChineseGeneratorsTest, AreaPinyinSubstitutesWholeNamesOnly) {
  RunGeneratorTable("chn-ada-py",
                    {
                        {"HongKong", "X", "1", 0},
                        {"Macau", "A", "1", 0},
                        {"Hong Kong", "HK", "10", 0},
                        {"hongkong", "H", "1", 0},       // the case differs: no substitution
                        {"HongKongX", "HKX", "100", 0},  // not the whole name
                        {"BeiJing", "BJ", "10", 0},
                        {nullptr, "", "", 0},
                    });
}

// Each parenthesis becomes one space and spaces are not merged, so "Beijing (Capital)" has two in
// the middle and its C is marked at position 9. A mark goes to position 0 and to each non-space
// unit after a space. Hanzi stay in the keyword, unlike in CHN-eng-vordex.
TEST(ChineseGeneratorsTest, AreaEnglishUpperCasesAndMarksWords) {
  RunGeneratorTable("chn-ada-eng",
                    {
                        {"xianggang", "HONGKONG", "10000000", 0},
                        {"aomen", "MACAO", "10000", 0},
                        {"Xianggang", "XIANGGANG", "100000000", 0},
                        {"Beijing (Capital)", "BEIJING  CAPITAL ", "10000000010000000", 0},
                        // Parentheses go first, so the name is no longer exactly "aomen";
                        // a leading space still marks position 0.
                        {"(aomen)", " AOMEN ", "1100000", 0},
                        {"北京 Bj", "北京 BJ", "10010", 0},
                        {nullptr, "", "", 0},
                    });
}

}  // namespace
}  // namespace vntest
