// The pinyin derived from the Latin words of names without Han
// characters, and what the pinyin-initials and full-pinyin searches then
// type for them (tests/support/typed_text_rules.h).
#include <gtest/gtest.h>

#include <string>

#include "indexer/builder/latin_initials.h"
#include "indexer/builder/name_romaniser.h"
#include "tests/support/typed_text_rules.h"

namespace {

TEST(LatinPinyin, WordsCapitalisedAndFoldedAsTheEnglishIndexFolds) {
  const struct {
    const char* name;
    const char* pinyin;
    const char16_t* initials;
  } cases[] = {
      // ß folds to no letter A-Z: left out, the word goes on.
      {"Goethestraße", "Goethestrae", u"G"},
      {"Goethestrasse", "Goethestrasse", u"G"},
      {"Unter den Linden", "Unter Den Linden", u"UDL"},
      {"KFC", "Kfc", u"K"},
      {"unter  den\tlinden", "Unter Den Linden", u"UDL"},
      // Accents off, as the English index folds them.
      {"Café de Flore", "Cafe De Flore", u"CDF"},
      {"Über Berg", "Uber Berg", u"UB"},
      {"Ærøskøbing", "Aroskobing", u"A"},
      // Letters the fold keeps outside A-Z (ł, ź) are left out.
      {"Łódź", "Od", u"O"},
      // Digits are kept; a word's first letter is its capital.
      {"7-Eleven", "7 Eleven", u"7E"},
      {"7eleven", "7Eleven", u"7E"},
      {"Route 66", "Route 66", u"R66"},
      // Signs end words; apostrophes do not.
      {"St.Peter", "St Peter", u"SP"},
      {"O'Neill Street", "Oneill Street", u"OS"},
      {"O\u2019Neill", "Oneill", u"O"},
      {"Rue\u00A0Cler", "Rue Cler", u"RC"},
      {"Élysée\u2013Palast", "Elysee Palast", u"EP"},
      {"Nord\u3000Tor", "Nord Tor", u"NT"},
      // Full-width forms read as ASCII.
      {"\uFF21\uFF22\uFF23 Mall", "Abc Mall", u"AM"},
      {"\uFF17\uFF10", "70", u"70"},
      // Nothing to derive from.
      {"Москва", "", u""},
      {"!!! ...", "", u""},
      {"", "", u""},
      {"北京 Road", "", u""},
      {"Road 〇", "", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pinyin = Indexer::LatinPinyin(c.name);
    EXPECT_EQ(c.pinyin, pinyin);
    EXPECT_EQ(std::u16string(c.initials), vntest::Initials(pinyin));
  }
}

TEST(LatinPinyin, FullPinyinIsTheFoldedLetters) {
  EXPECT_EQ(u"GOETHESTRAE", vntest::FullPinyin(Indexer::LatinPinyin("Goethestraße")));
  EXPECT_EQ(u"UNTERDENLINDEN", vntest::FullPinyin(Indexer::LatinPinyin("Unter den Linden")));
}

TEST(LatinPinyin, IdeographsByTheirBlocks) {
  const struct {
    const char* name;
    bool holds;
  } cases[] = {
      {"abc", false},   {"Москва", false},    {"中", true},          {"a\u3400", true},
      {"\u3007", true}, {"\u3006", true},     {"\u3008", false},     {"\u2E80", true},
      {"\uF900", true}, {"\U00020000", true}, {"\U00040000", false}, {"\u9FFF", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.holds, Indexer::HoldsIdeograph(c.name));
  }
}

TEST(LatinPinyin, NamesWithHanCharactersKeepTheirReadings) {
  for (const char* name : {"北京大学", "KFC肯德基", "7天酒店"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Indexer::DerivedPinyin(name), Indexer::DerivedPinyinOrLatin(name));
  }
  EXPECT_EQ("Unter Den Linden", Indexer::DerivedPinyinOrLatin("Unter den Linden"));
}

}  // namespace
