// Which fields of a record the builder derives, and that a field of the
// source always wins.
#include <gtest/gtest.h>

#include <string>

#include "indexer/builder/name_romaniser.h"
#include "indexer/builder/plan.h"
#include "indexer/builder/source_derivation.h"

namespace {

using Indexer::DerivationCounts;
using Indexer::DerivationSettings;
using Indexer::SourceArea;
using Indexer::SourceAttribute;
using Indexer::SourceFeature;
using Indexer::SourceLayer;

// The tests share three settings, and their expected texts depend on the romaniser. A skip in
// SetUp keeps the test's body from running, so a builder without ICU reports skips instead of
// mismatched texts.
class SourceDerivation : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Indexer::RomaniserAvailable()) {
      GTEST_SKIP() << "the builder is compiled without ICU: nothing derived";
    }
    both.pinyin = true;
    both.english = true;
    // `none` stays as constructed and pinyinOnly sets a single switch: both rely on the switches
    // being off by default.
    pinyinOnly.pinyin = true;
  }

  static SourceFeature Feature(SourceLayer layer, const std::string& name,
                               std::vector<SourceAttribute> attributes = {}) {
    SourceFeature f;
    f.layer = layer;
    f.name = name;
    f.attributes = std::move(attributes);
    return f;
  }

  // The attributes as "key=value;" in order.
  static std::string Listed(const SourceFeature& f) {
    // Keeping the order lets one comparison also check that derived attributes come after the
    // source's, with pinyin before English.
    std::string out;
    for (const SourceAttribute& a : f.attributes) {
      out += a.key + "=" + a.value + ";";
    }
    return out;
  }

  DerivationSettings both, pinyinOnly, none;
};

TEST_F(SourceDerivation, FeaturesGetWhatTheyLack) {
  struct Case {
    const char* label;
    SourceFeature feature;
    const DerivationSettings* settings;
    const char* expected;
    uint64_t pinyin, english;
  };
  // Each derived text adds one to its count: the crossroad gets pxrd as pinyin, and ENM and exrd
  // as English, hence 1 and 2. The two languages are judged apart, so given pinyin does not keep
  // the English name from being derived.
  const Case cases[] = {
      {"poi, pinyin only", Feature(SourceLayer::kPoi, "解放路", {{"TEL", "1"}}), &pinyinOnly,
       "TEL=1;pnm=JieFangLu;", 1, 0},
      {"road, both", Feature(SourceLayer::kRoad, "解放路"), &both, "pnm=JieFangLu;ENM=Jiefang Lu;",
       1, 1},
      {"the source's pinyin wins", Feature(SourceLayer::kPoi, "长安街", {{"pnm", "ChangAnJie"}}),
       &both, "pnm=ChangAnJie;ENM=Changan Jie;", 0, 1},
      {"an empty field wins too", Feature(SourceLayer::kPoi, "长安街", {{"pnm", ""}, {"ENM", ""}}),
       &both, "pnm=;ENM=;", 0, 0},
      // Its Latin words give the pinyin (indexer/builder/latin_initials.h);
      // the English name stays the source's.
      {"no Han character: pinyin of its words", Feature(SourceLayer::kPoi, "KFC"), &both,
       "pnm=Kfc;", 1, 0},
      {"derivation off", Feature(SourceLayer::kPoi, "解放路"), &none, "", 0, 0},
      // A crossroad's pinyin is its crossing road's; its ENM is its road's.
      {"crossroad", Feature(SourceLayer::kCrossroad, "解放路", {{"xrd", "女儿街"}}), &both,
       "xrd=女儿街;pxrd=NuErJie;ENM=Jiefang Lu;exrd=Nuer Jie;", 1, 2},
      {"crossroad without a crossing road", Feature(SourceLayer::kCrossroad, "解放路"), &pinyinOnly,
       "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Derivation appends to the record it is given, so it works on a copy of the constant case.
    SourceFeature f = c.feature;
    DerivationCounts counts;
    Indexer::DeriveMissingTexts(f, *c.settings, counts);
    EXPECT_EQ(c.expected, Listed(f));
    EXPECT_EQ(c.pinyin, counts.pinyin);
    EXPECT_EQ(c.english, counts.english);
  }
}

TEST_F(SourceDerivation, AreasGetWhatTheyLack) {
  SourceArea lacking;
  lacking.name = "朝阳区";
  // The copies are taken before anything is derived, so each starts without pinyin or English.
  SourceArea given = lacking;
  given.pinyin = "ChaoYangQu";
  SourceArea emptyGiven = lacking;
  // The flags tell a field given as empty from one left out; the texts alone look the same.
  emptyGiven.hasPinyin = true;
  emptyGiven.hasEnglish = true;
  DerivationCounts counts;
  Indexer::DeriveMissingTexts(lacking, both, counts);
  Indexer::DeriveMissingTexts(given, pinyinOnly, counts);
  Indexer::DeriveMissingTexts(emptyGiven, both, counts);
  EXPECT_EQ("ChaoYangQu", lacking.pinyin);
  EXPECT_EQ("Chaoyang Qu", lacking.english);
  EXPECT_EQ("ChaoYangQu", given.pinyin);
  EXPECT_EQ("", given.english);
  EXPECT_EQ("", emptyGiven.pinyin);
  EXPECT_EQ("", emptyGiven.english);
  // One tally runs through the three calls. `given` holds the very text that would be derived, so
  // only the count of 1 shows that it was kept.
  EXPECT_EQ(1u, counts.pinyin);
  EXPECT_EQ(1u, counts.english);
}

TEST_F(SourceDerivation, NeverMakesARecordTooLarge) {
  // Attributes: room for one more at the limit less one, none at it.
  for (uint32_t n : {Indexer::kMaxSourceAttributes - 1, Indexer::kMaxSourceAttributes}) {
    SourceFeature f = Feature(SourceLayer::kPoi, "解放路");
    for (uint32_t i = 0; i < n; ++i) f.attributes.push_back({"a" + std::to_string(i), "x"});
    DerivationCounts counts;
    // Two texts are wanted here. With one place left a single one is added, with no place left
    // neither is, so the size ends at the limit both times.
    Indexer::DeriveMissingTexts(f, both, counts);
    EXPECT_EQ(Indexer::kMaxSourceAttributes, f.attributes.size()) << n;
  }
  // Text length in the code page: 51 syllables "Zhong" are 255 bytes (the
  // pinyin and the one-word English form alike), one more is too long.
  for (size_t chars : {51u, 52u}) {
    std::string name;
    for (size_t i = 0; i < chars; ++i) name += "中";
    SourceFeature f = Feature(SourceLayer::kPoi, name);
    DerivationCounts counts;
    Indexer::DeriveMissingTexts(f, both, counts);
    // 51 * 5 = 255 fits and 52 * 5 = 260 does not, while the name itself stays well below the
    // limit.
    const bool fits = chars * 5 <= Indexer::kMaxPlannedText;
    // A derived text that is too long is left out whole, not cut, so the record has both
    // attributes or none.
    EXPECT_EQ(fits ? 2u : 0u, f.attributes.size()) << chars;
    if (fits) {
      EXPECT_EQ(Indexer::kMaxPlannedText, f.attributes[0].value.size());
    }
  }
}

}  // namespace
