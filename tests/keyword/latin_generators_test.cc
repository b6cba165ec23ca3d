// The generators for Latin-alphabet map data, value by value, and the fold
// tables behind them.
#include <gtest/gtest.h>

#include <string>

#include "keyword/latin_rules.h"
#include "tests/keyword/generator_table.h"
#include "tests/keyword/keyword_test_util.h"

namespace vntest {
namespace {

using Query::Internal::FoldLatinUnit;

TEST(LatinGeneratorsTest, PrefixKeepsDigitsAndMarksTheStart) {
  RunGeneratorTable("alpha-latin-digit-prefix",
                    {
                        {"Main St. 12", "MAIN ST 12", "1000000000", 0},
                        {"Straße", "STRAE", "10000", 0},  // ß is dropped, not SS
                        {"Stra\xDF"
                         "e",
                         "STRAE", "10000", 0, 1252},
                        {"São Paulo", "SO PAULO", "10000000", 0},  // ã is not in the tables
                        {"SÃO PAULO", "SAO PAULO", "100000000", 0},
                        {"Çelik-Öztürk", "CELIK OZTURK", "100000000000", 0},
                        {"Łódź", "OD", "10", 0},
                        {"Ìsola ìsola Ísola", "SOLA SOLA ISOLA", "100000000000000", 0},
                        {"-\tA\n\nB", "A B", "100", 0},  // leading separators go, runs merge
                        {"End -", "END ", "1000", 0},    // a trailing separator stays
                        {"αβγ Σ", "", "", 0},
                        {"", "", "", 0},
                        {nullptr, "", "", 1},
                        {"\xC3", "", "", 1},  // an incomplete UTF-8 sequence is unreadable
                    });
}

TEST(LatinGeneratorsTest, SkipSpaceMarksEveryWord) {
  RunGeneratorTable("alpha-latin-digit-skip-space",
                    {
                        {"Main St. 12", "MAIN ST 12", "1000010010", 0},
                        {"Çelik-Öztürk", "CELIK OZTURK", "100000100000", 0},
                        {"a1 b2", "A1 B2", "10010", 0},
                        {"--", "", "", 0},
                        {nullptr, "", "", 1},
                    });
}

TEST(LatinGeneratorsTest, ParkwaySplitsAtDigitsAndReadsTheLongForm) {
  RunGeneratorTable("alpha-skip-space---usa-Pkwy",
                    {
                        {"Route 66 West", "ROUTE WEST", "1000001000", 0},
                        {"I5", "I ", "10", 0},  // a digit at the end: one trailing space
                        {"Elm Pkwy", "ELM PARKWAY", "10001000000", 0},
                        {"A Pkwy B Pkwy", "A PARKWAY B PARKWAY", "1010000000101000000", 0},
                        {"Elm Pkwys", "ELM PARKWAYS", "100010000000", 0},
                        {"Elm pkwy", "ELM PKWY", "10001000", 0},     // exact case only
                        {"Pkwy Road", "PKWY ROAD", "100001000", 0},  // no space before it
                        {"Elm Parkway", "ELM PARKWAY", "10001000000", 0},
                        {"66", "", "", 0},
                        {nullptr, "", "", 1},
                    });
}

TEST(LatinGeneratorsTest, ParkwayLongFormIsCutAtTheCapacity) {
  // 250 letters and " Pkwy" read as 255 units; the long form would be 258.
  const std::string value = std::string(250, 'a') + " Pkwy";
  RunGeneratorTable("alpha-skip-space---usa-Pkwy",
                    {
                        {value.c_str(), (std::string(250, 'A') + " PARKW").c_str(),
                         ("1" + std::string(250, '0') + "10000").c_str(), 0},
                    });
}

// Which characters outside ASCII survive folding as letters: exactly the
// accented capitals of the accent table and the small letters whose
// capitals are among them.
TEST(LatinGeneratorsTest, FoldKeepsExactlyTheListedAccentedLetters) {
  const std::u16string kept =
      u"ÀÁÂÃÄÅÆÇÈÉÊËÍÎÏÑÒÓÔÕÖØÙÚÛÜŠŽ"
      u"àáâäåæçèéêëíîïñòóôõöøùúûüšž";
  ASSERT_EQ(kept.size(), 55u);
  for (uint32_t c = 0x80; c <= 0xFFFF; ++c) {
    const char16_t folded = FoldLatinUnit(static_cast<char16_t>(c));
    const bool letter = folded >= u'A' && folded <= u'Z';
    EXPECT_EQ(letter, kept.find(static_cast<char16_t>(c)) != std::u16string::npos) << std::hex << c;
  }
}

TEST(LatinGeneratorsTest, FoldMapsThroughTheCaseTable) {
  struct {
    char16_t in;
    char16_t out;
  } const cases[] = {
      {u'q', u'Q'},     {u'Q', u'Q'},   {u'7', u'7'},
      {0x00DF, 0x1E9E},  // sharp s to its capital, which then drops
      {0x00FF, 0x0178},  // y diaeresis
      {0x0131, 0x0130},  // dotless i to dotted capital I
      {0x03C3, 0x03A3},  // sigma
      {0x03C2, 0x03C2},  // final sigma is not in the table
      {0x00F2, u'O'},    // o grave, the last pair, then the accent table
      {0x00E3, 0x00E3},  // a tilde is not in the case table
      {0x00EC, 0x00EC},  // nor is i grave
      {0x00CC, 0x00CC},  // and I grave is not folded
      {0x0142, 0x0141},  // l stroke keeps its stroke
      {0x00D8, u'O'},   {0x0161, u'S'}, {0x017E, u'Z'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<uint32_t>(FoldLatinUnit(c.in)), static_cast<uint32_t>(c.out))
        << std::hex << static_cast<uint32_t>(c.in);
  }
}

}  // namespace
}  // namespace vntest
