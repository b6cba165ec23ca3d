// Folding traditional Chinese characters: the table made at build time from
// the conversion package's dictionary, and the generators and typed-keyword
// hook that use it.
#include "keyword/hanzi_fold.h"

#include <gtest/gtest.h>

#include <string>

#include "keyword/keyword_generator_config.h"
#include "platform/code_page.h"
#include "tests/keyword/generator_table.h"
#include "tests/keyword/keyword_test_util.h"
#include "tests/support/fake_query_data_reader.h"

namespace vntest {
namespace {

using Query::Internal::FoldHanzi;
using Query::Internal::kHanziFoldPairCount;
using Query::Internal::kHanziFoldPairs;

TEST(HanziFoldTest, KnownPairsAndCharactersKept) {
  const struct {
    char16_t from, to;
  } cases[] = {
      {u'臺', u'台'},
      {u'長', u'长'},
      {u'裡', u'里'},
      {u'裏', u'里'},
      {u'灣', u'湾'},
      {u'幹', u'干'},
      {u'餘', u'余'},  // of two candidates, the first
      {u'台', u'台'},
      {u'长', u'长'},
      {u'里', u'里'},  // simplified: kept
      // GB2312 characters the dictionary lists as traditional forms: kept
      {u'乾', u'乾'},
      {u'於', u'於'},
      {u'後', u'後'},
      {u'阪', u'阪'},  // the dictionary's first candidate is the form itself
      {u'北', u'北'},
      {u'A', u'A'},
      {u'a', u'a'},
      {u'7', u'7'},
      {u' ', u' '},
      {u'\0', u'\0'},
      {u'\xFFFF', u'\xFFFF'},
      {u'\xD842', u'\xD842'},  // a surrogate
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<unsigned>(c.to), static_cast<unsigned>(FoldHanzi(c.from)))
        << "U+" << std::hex << static_cast<unsigned>(c.from);
  }
}

TEST(HanziFoldTest, TableIsSortedOneCharacterToOneAndFoldsOnce) {
  // Thousands of characters, not a hand-written list.
  ASSERT_GT(kHanziFoldPairCount, 2000u);
  auto inPlane = [](char16_t c) { return c >= 0x80 && (c < 0xD800 || c >= 0xE000); };
  for (uint32_t i = 0; i < kHanziFoldPairCount; ++i) {
    const auto& p = kHanziFoldPairs[i];
    SCOPED_TRACE(::testing::Message()
                 << "pair " << i << ": U+" << std::hex << static_cast<unsigned>(p.from) << " -> U+"
                 << static_cast<unsigned>(p.to));
    EXPECT_TRUE(inPlane(p.from));
    EXPECT_TRUE(inPlane(p.to));
    EXPECT_NE(p.from, p.to);
    if (i > 0) {
      EXPECT_LT(kHanziFoldPairs[i - 1].from, p.from);
    }
    // A target is never folded again: typed once and indexed once agree.
    EXPECT_EQ(p.to, FoldHanzi(p.to));
    EXPECT_EQ(p.to, FoldHanzi(p.from));
  }
}

TEST(HanziFoldTest, NoCharacterOfGb2312IsFolded) {
  // GB2312: every code page 936 code with both bytes in 0xA1..0xFE.
  unsigned characters = 0, hanzi = 0;
  for (unsigned lead = 0xA1; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
      const char code[3] = {static_cast<char>(lead), static_cast<char>(trail), 0};
      char16_t wide[4] = {};
      if (!MbyteToWchar(kGbk, code, wide, sizeof wide) || wide[1] != 0) continue;
      ++characters;
      if (lead >= 0xB0 && lead <= 0xF7) ++hanzi;
      EXPECT_EQ(static_cast<unsigned>(wide[0]), static_cast<unsigned>(FoldHanzi(wide[0])))
          << "GB2312 code " << std::hex << lead << trail << ", U+"
          << static_cast<unsigned>(wide[0]);
    }
  }
  // Rows 0xB0-0xF7 hold the 6763 hanzi; the code page gives the whole set.
  EXPECT_EQ(6763u, hanzi);
  EXPECT_GT(characters, 7400u);
}

TEST(HanziFoldTest, FoldingTwiceChangesNothing) {
  for (uint32_t u = 0; u <= 0xFFFF; ++u) {
    const char16_t c = static_cast<char16_t>(u);
    EXPECT_EQ(static_cast<unsigned>(FoldHanzi(c)), static_cast<unsigned>(FoldHanzi(FoldHanzi(c))))
        << "U+" << std::hex << u;
  }
}

TEST(HanziFoldTest, FoldingGeneratorFoldsAndUpperCases) {
  // GBK holds the traditional forms: they reach the generator through the
  // code page conversion.
  RunGeneratorTable("CHN-hanzi-fold-vordex",
                    {
                        {"臺北路", "台北路", "111", 0},
                        {"台北路", "台北路", "111", 0},
                        {"長安Ab街", "长安AB街", "11111", 0},
                        {"\xC5\x5F\xB1\xB1\xC2\xB7", "台北路", "111", 0, kGbk},  // 臺北路 in GBK
                        {"", "", "", 0},
                        {nullptr, "", "", 0},
                    });
  // The plain generator keeps them.
  RunGeneratorTable("CHN-hanzi-vordex", {{"臺北路", "臺北路", "111", 0}});
}

TEST(HanziFoldTest, TypedKeywordInIndexForm) {
  Query::Internal::KeywordGeneratorConfig registry;
  const struct {
    const char* generator;
    const char* names;
    bool folds;
  } cases[] = {
      {"CHN-hanzi-fold-vordex", "A", true}, {"CHN-hanzi-fold-vordex-with-short-name", "A|B", true},
      {"CHN-hanzi-vordex", "A", false},     {"CHN-hanzi-vordex-with-short-name", "A|B", false},
      {"CHN-eng-vordex", "A", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.generator);
    Query::Internal::KeywordGenerator* g = registry.FindGenerator(c.generator, c.names, nullptr);
    ASSERT_NE(g, nullptr);
    std::u16string typed = u"臺北kfc路長X";
    EXPECT_EQ(c.folds, g->TypedInIndexForm(&typed[0], 6));
    // Only the given length: the last unit stays.
    EXPECT_EQ(c.folds ? u"台北KFC路長X" : u"臺北kfc路長X", typed);
  }
}

TEST(HanziFoldTest, FoldingCompositeFoldsBothParts) {
  Query::Internal::KeywordGeneratorConfig registry;
  Query::Internal::KeywordGenerator* g =
      registry.FindGenerator("CHN-hanzi-fold-vordex-with-short-name", "FULL|SHORT", nullptr);
  ASSERT_NE(g, nullptr);
  FakeQueryDataReader reader;
  reader.Set(0, "FULL", "臺灣銀行");
  reader.Set(0, "SHORT", "臺銀");
  CodePageScope codePage(kUtf8);
  const Outcome out = RunGenerator(*g, reader, 0, false);
  EXPECT_EQ(0, out.answer);
  EXPECT_EQ("#台湾银行#台银", out.text);
  EXPECT_EQ("01111011", out.marks);
}

}  // namespace
}  // namespace vntest

namespace {

// The table of "CHN-hanzi-fold-vordex" stays that of 1.0.0, so that a
// directory built with it reads its texts as they were written: it still
// folds the characters of GB2312 the dictionary lists (乾 -> 干), folds
// once as twice, and agrees with the GB2312-keeping table elsewhere.
TEST(HanziFoldTest, TheDictionaryTableStaysForItsGenerator) {
  using Query::Internal::FoldHanzi;
  using Query::Internal::FoldHanziAsDictionary;
  EXPECT_EQ(FoldHanziAsDictionary(u'乾'), u'干');
  EXPECT_EQ(FoldHanziAsDictionary(u'於'), u'于');
  EXPECT_EQ(FoldHanziAsDictionary(u'後'), u'后');
  EXPECT_EQ(FoldHanziAsDictionary(u'臺'), u'台');
  unsigned differ = 0;
  for (unsigned u = 0; u <= 0xFFFF; ++u) {
    const char16_t c = static_cast<char16_t>(u);
    const char16_t d = FoldHanziAsDictionary(c);
    EXPECT_EQ(d, FoldHanziAsDictionary(d)) << "U+" << std::hex << u;
    if (d != FoldHanzi(c)) ++differ;
  }
  EXPECT_GE(differ, 15u);  // the GB2312 forms, and chains through them
  EXPECT_LE(differ, 30u);
  vntest::RunGeneratorTable("CHN-hanzi-fold-vordex", {{"乾县", "干县", "11", 0}});
  vntest::RunGeneratorTable("CHN-hanzi-fold-gb-vordex",
                            {{"乾县", "乾县", "11", 0}, {"臺北", "台北", "11", 0}});
}

}  // namespace
