// Keypad answers at every keystroke against a brute-force scan of the
// source, on a generated source (fixed seed) large enough that keywords of
// 4 to 8 keys match more than 64 and more than 4095 names: every keypad
// kind (full pinyin of names and areas too), with and without an area and
// a category, through the exported functions. Families of names with
// exactly 63, 64, 65, 4095 and 4096 members put counts on either side of 64
// and at the count cap.
// Every kind is typed four times: with the name texts and range keys the
// builder writes; in a copy of the directory without the texts, where the
// search regenerates each text from the map data; in a copy without the
// range keys, where each keyword past the pad's is searched for in the
// sections; and in a directory built with pads of two keys and no deeper
// keywords, whose range keys then hold the large ranges of three keys.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/code_page.h"
#include "tests/query/generated_index.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace Velnar;
using vntest::Text;
using namespace vntest::generated;

class GeneratedIndex {
 public:
  GeneratedIndex() {
    Generator g(20261218);
    for (int i = 0; i < 20000; ++i) features.push_back(g.Random());
    AddFamily(features, "WWWWWA", 63);
    AddFamily(features, "WWWWWB", 64);
    AddFamily(features, "WWWWWC", 65);
    AddFamily(features, "XXXXXXXA", kCountCap);
    AddFamily(features, "XXXXXXXB", kCountCap + 1);
    // Two names whose last character is rare beside frequent ones: their
    // Chinese-character count is taken from the texts of the rare term's
    // names.
    for (int i = 0; i < 2; ++i)
      features.push_back({false, 4, 110102, "ZhongShanCi", "Zhongshan Ci", "", "中山词"});
    summary = BuildGeneratedIndex(dir, features);
    if (!summary.ok) return;
    CopyDirectoryWithout(Directory(), WithoutTexts(),
                         [](const std::string& f) { return EndsWith(f, "_txt.idx"); });
    CopyDirectoryWithout(Directory(), WithoutRangeKeys(),
                         [](const std::string& f) { return EndsWith(f, "_rng.idx"); });
    // The same source with pads of two keys and no deep keywords, whose
    // range keys hold large ranges.
    Indexer::BuildOptions options;
    options.strict = true;
    options.config.padDepth = 2;
    options.config.padThreshold = 0;
    shallow =
        Indexer::BuildIndexDirectoryFromFile(dir.File("source.jsonl"), ShallowPads(), options);
  }
  std::string Directory() const { return dir.File("index"); }
  std::string WithoutTexts() const { return dir.File("regenerated"); }
  std::string WithoutRangeKeys() const { return dir.File("searched"); }
  std::string ShallowPads() const { return dir.File("shallow"); }

  vntest::TempDir dir;
  std::vector<Feature> features;
  Indexer::BuildSummary summary;
  Indexer::BuildSummary shallow;
};

// Which names a search kind holds and how their texts read.
enum class Kind {
  kRoadPinyin,
  kRoadEnglish,
  kPoiPinyin,
  kPoiEnglish,
  kTelephone,
  kRoadFullPinyin,
  kPoiFullPinyin,
  kAreaFullPinyin,  // the areas one level below `area`
};

struct Case {
  Kind kind;
  int32_t area;  // 0: the whole map
  int category;  // points of interest: 0 every category
  const char* label;
};

bool IsFullPinyin(Kind k) {
  return k == Kind::kRoadFullPinyin || k == Kind::kPoiFullPinyin || k == Kind::kAreaFullPinyin;
}
bool IsEnglish(Kind k) { return k == Kind::kRoadEnglish || k == Kind::kPoiEnglish; }
bool IsRoad(Kind k) {
  return k == Kind::kRoadPinyin || k == Kind::kRoadEnglish || k == Kind::kRoadFullPinyin;
}

const char* PadOf(Kind k) {
  if (k == Kind::kTelephone) return "TL.pad";
  if (k == Kind::kAreaFullPinyin) return "Ada_FPY.pad";
  return IsFullPinyin(k) ? "FPY.pad" : IsEnglish(k) ? "ENG.pad" : "PY.pad";
}

// The level of an area code of kAreas; -1 for the whole map.
int LevelOf(int32_t code) {
  for (const Area& a : kAreas)
    if (a.code == code) return a.level;
  return -1;
}

Text TextOf(Kind kind, const Feature& f) {
  switch (kind) {
    case Kind::kRoadPinyin:
    case Kind::kPoiPinyin:
      return vntest::MarkAll(vntest::Initials(f.pnm));
    case Kind::kRoadEnglish:
    case Kind::kPoiEnglish:
      return vntest::MarkWords(vntest::EnglishWords(f.english));
    case Kind::kTelephone:
      return vntest::MarkFirst(vntest::TelephoneDigits(f.tel));
    case Kind::kRoadFullPinyin:
    case Kind::kPoiFullPinyin:
    case Kind::kAreaFullPinyin:
      return vntest::MarkSyllables(f.pnm);
  }
  return {};
}

bool Holds(const Case& c, const Feature& f) {
  if (!InArea(f.admin, c.area)) return false;
  switch (c.kind) {
    case Kind::kRoadPinyin:
    case Kind::kRoadEnglish:
    case Kind::kRoadFullPinyin:
      return f.road;
    case Kind::kPoiPinyin:
    case Kind::kPoiEnglish:
    case Kind::kPoiFullPinyin:
      return !f.road && (c.category == 0 || f.category == c.category);
    case Kind::kTelephone:
      return !f.road && !f.tel.empty();
    case Kind::kAreaFullPinyin:
      return false;  // areas are no features
  }
  return false;
}

class ExactKeypad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { index_ = new GeneratedIndex(); }
  static void TearDownTestSuite() { delete index_; }
  void SetUp() override {
    ASSERT_TRUE(index_->summary.ok) << index_->summary.error;
    ASSERT_TRUE(index_->shallow.ok) << index_->shallow.error;
    h = VNSearchCreate();
  }
  void TearDown() override { VNSearchDestroy(h); }

  void Configure(const Case& c) {
    const int method = IsFullPinyin(c.kind) ? 3 : IsEnglish(c.kind) ? 2 : 1;
    VNSearchSetSetting(h, vntest::SettingsFor(directory, method, 50));
    AdaInfo a{};
    a.adminCode = c.area;
    if (c.kind == Kind::kAreaFullPinyin) {
      // The areas below `area`: its level names the level listed.
      if (c.area == 0)
        VNSearchSetCountryID(h, 0);
      else
        VNSearchSetAdaInfo(h, static_cast<VN_AdaLevel>(LevelOf(c.area)), a);
      VNSearchSetType(h, VN_SEARCH_ADA);
      return;
    }
    VNSearchSetAdaInfo(h, c.area == 0 ? VN_ADA_LEVEL0 : VN_ADA_LEVEL2, a);
    VNSearchSetPOICategory(h, static_cast<short>(c.category));
    VNSearchSetType(h, c.kind == Kind::kTelephone ? VN_SEARCH_TELEPHONE
                       : IsRoad(c.kind)           ? VN_SEARCH_ROAD
                                                  : VN_SEARCH_POI);
  }

  // Types `keys` one at a time after a start; every answer must be the
  // scan's: the count up to the cap, the followers in the order of the
  // pad's alphabet.
  void TypeAndCheck(const Case& c, const std::vector<Text>& texts, const std::u16string& keys) {
    const char* pad = PadOf(c.kind);
    const std::u16string alphabet = vntest::PadAlphabet(directory + "/" + pad);
    ASSERT_FALSE(alphabet.empty()) << pad;
    Configure(c);
    for (size_t n = 0; n <= keys.size(); ++n) {
      const std::u16string typed = keys.substr(0, n);
      SCOPED_TRACE(::testing::Message() << c.label << " after " << n << " keys of "
                                        << std::string(keys.begin(), keys.end()));
      vntest::ExpectScannedAnswer(n == 0 ? vntest::Start(h) : vntest::Step(h, typed), texts, typed,
                                  alphabet, kCountCap);
    }
  }

  static std::vector<Text> Texts(const Case& c) {
    std::vector<Text> texts;
    if (c.kind == Kind::kAreaFullPinyin) {
      for (const Area& a : kAreas)
        if (a.level == LevelOf(c.area) + 1 && InArea(a.code, c.area))
          texts.push_back(vntest::MarkSyllables(a.pinyin));
      return texts;
    }
    for (const Feature& f : index_->features)
      if (Holds(c, f)) texts.push_back(TextOf(c.kind, f));
    return texts;
  }

  static GeneratedIndex* index_;
  void* h = nullptr;
  std::string directory = index_->Directory();  // the one Configure sets
};

GeneratedIndex* ExactKeypad::index_ = nullptr;

TEST_F(ExactKeypad, EveryKindAtEveryDepth) {
  // Keywords of up to 8 keys, read off random names at a marked position.
  const Case cases[] = {
      {Kind::kRoadPinyin, 0, 0, "roads, pinyin"},
      {Kind::kRoadPinyin, 110000, 0, "roads, pinyin, a province"},
      {Kind::kRoadEnglish, 0, 0, "roads, english"},
      {Kind::kRoadEnglish, 310101, 0, "roads, english, a district"},
      {Kind::kPoiPinyin, 0, 0, "points of interest, pinyin, every category"},
      {Kind::kPoiPinyin, 0, 2, "points of interest, pinyin, category 2"},
      {Kind::kPoiPinyin, 110101, 1, "points of interest, pinyin, a district and category 1"},
      {Kind::kPoiEnglish, 0, 0, "points of interest, english"},
      {Kind::kPoiEnglish, 310000, 3, "points of interest, english, a province and category 3"},
      {Kind::kTelephone, 0, 0, "telephone"},
      // Full pinyin spells about three times as many keys per name: up to
      // 16 keys, from the first syllable or a later one.
      {Kind::kRoadFullPinyin, 0, 0, "roads, full pinyin"},
      {Kind::kRoadFullPinyin, 310000, 0, "roads, full pinyin, a province"},
      {Kind::kPoiFullPinyin, 0, 0, "points of interest, full pinyin, every category"},
      {Kind::kPoiFullPinyin, 0, 3, "points of interest, full pinyin, category 3"},
      {Kind::kPoiFullPinyin, 110102, 2,
       "points of interest, full pinyin, a district and category 2"},
  };
  for (const std::string& d : {index_->Directory(), index_->WithoutTexts(),
                               index_->WithoutRangeKeys(), index_->ShallowPads()}) {
    directory = d;
    SCOPED_TRACE(d);
    Generator pick(7);
    for (const Case& c : cases) {
      const std::vector<Text> texts = Texts(c);
      ASSERT_GT(texts.size(), 100u) << c.label;
      const size_t keys = IsFullPinyin(c.kind) ? 16 : 8;
      for (int sequence = 0; sequence < 6; ++sequence) {
        const Text& t = texts[pick.Below(static_cast<uint32_t>(texts.size()))];
        std::vector<size_t> starts;
        for (size_t i = 0; i < t.text.size(); ++i)
          if (t.marks[i]) starts.push_back(i);
        if (starts.empty()) continue;
        const size_t at = starts[pick.Below(static_cast<uint32_t>(starts.size()))];
        TypeAndCheck(c, texts, t.text.substr(at, keys));
      }
    }
  }
}

TEST_F(ExactKeypad, FullPinyinFromTheFirstOrALaterSyllable) {
  // Keys past the pad's depth that match more than 64 and more than 4095
  // names, a syllable typed from its middle (no match there), and areas.
  const struct {
    Case c;
    std::u16string keys;
  } typed[] = {
      {{Kind::kPoiFullPinyin, 0, 0, "beyond the cap"}, u"XIXIXIXIXIXIXIAN"},
      {{Kind::kPoiFullPinyin, 0, 4, "category 4, the other family"}, u"XIXIXIXIXIXIXIBO"},
      {{Kind::kPoiFullPinyin, 110000, 4, "a province, 65 names"}, u"WUWUWUWUWUCI"},
      {{Kind::kPoiFullPinyin, 0, 0, "a later syllable"}, u"SHANLUZHONG"},
      {{Kind::kPoiFullPinyin, 0, 1, "inside a syllable"}, u"HANLU"},
      {{Kind::kRoadFullPinyin, 110101, 0, "roads of a district"}, u"ZHANGSHILI"},
      {{Kind::kPoiFullPinyin, 0, 4, "the end of a name"}, u"ZHONGSHANCI"},
      {{Kind::kAreaFullPinyin, 0, 0, "provinces"}, u"SHANGHAISHI"},
      {{Kind::kAreaFullPinyin, 0, 0, "provinces, a later syllable"}, u"SHI"},
      {{Kind::kAreaFullPinyin, 110000, 0, "cities of a province"}, u"BEIJINGJIAOQU"},
      {{Kind::kAreaFullPinyin, 310000, 0, "cities, a later syllable"}, u"CHENGQU"},
      {{Kind::kAreaFullPinyin, 310100, 0, "districts of a city"}, u"XUHUIQU"},
      {{Kind::kAreaFullPinyin, 310100, 0, "districts, the last syllable"}, u"QU"},
  };
  for (const auto& t : typed) TypeAndCheck(t.c, Texts(t.c), t.keys);
}

TEST_F(ExactKeypad, LongKeywordsMatchingManyNames) {
  // 4 to 8 keys that match more than 64 and more than 4095 names, and keys
  // past every match.
  const struct {
    Case c;
    std::u16string keys;
  } typed[] = {
      {{Kind::kPoiPinyin, 0, 0, "pinyin, beyond the cap"}, u"XXXXXXXAB"},
      {{Kind::kPoiPinyin, 0, 4, "pinyin, category 4, the other family"}, u"XXXXXXXB"},
      {{Kind::kPoiPinyin, 110000, 4, "pinyin, a province"}, u"WWWWWC"},
      {{Kind::kPoiPinyin, 0, 0, "pinyin, frequent initials"}, u"ZSLZSLZS"},
      {{Kind::kPoiEnglish, 0, 0, "english, across a word"}, u"XXXXXXX A"},
      {{Kind::kPoiEnglish, 0, 0, "english, frequent words"}, u"ZHONGSHAN LU"},
      {{Kind::kRoadEnglish, 0, 0, "english roads"}, u"SHANZHONG"},
      {{Kind::kTelephone, 0, 0, "telephone"}, u"09511121"},
  };
  for (const auto& t : typed) TypeAndCheck(t.c, Texts(t.c), t.keys);
}

TEST_F(ExactKeypad, CountsAtTheLimits) {
  // 63, 64 and 65 names, either side of 64; 4095 and 4096, where the count
  // stops.
  const Case c{Kind::kPoiPinyin, 0, 4, "families"};
  Configure(c);
  vntest::Start(h);
  const struct {
    std::u16string keys;
    unsigned count;
    std::u16string next;
  } expected[] = {
      {u"WWWWWA", 63, u""},           {u"WWWWWB", 64, u""},     {u"WWWWWC", 65, u""},
      {u"WWWWW", 192, u"ABC"},        {u"XXXXXXXA", 4095, u""}, {u"XXXXXXXB", kCountCap, u""},
      {u"XXXXXXX", kCountCap, u"AB"}, {u"XXXXXXXC", 0, u""},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(std::string(e.keys.begin(), e.keys.end()));
    const vntest::KeyAnswer a = vntest::Step(h, e.keys);
    EXPECT_EQ(e.count, a.resultCount);
    EXPECT_EQ(e.next, a.next);
  }
}

TEST_F(ExactKeypad, AMatchAtTheLastCharacterOfAText) {
  // "WWWWWA" ends every name of its family: no follower, every name counted.
  const Case c{Kind::kPoiPinyin, 0, 0, "last character"};
  std::vector<Text> texts = Texts(c);
  TypeAndCheck(c, texts, u"WWWWA");
  TypeAndCheck(c, texts, u"A");
}

TEST_F(ExactKeypad, ChineseCharactersCountEveryNameUpToTheCap) {
  // The Chinese-character index counts every name that holds the
  // keyword's segments in order, and offers what follows the last of them. Single characters of
  // this source are frequent enough to form segments, so the count follows the search's own
  // segmentation, written out here from the texts.
  std::vector<std::u16string> names, pois;
  for (const Feature& f : index_->features) {
    names.push_back(vntest::Utf16(f.name));
    if (!f.road) pois.push_back(names.back());
  }
  VNSearchSetSetting(h, vntest::SettingsFor(index_->Directory(), 0, 50));
  VNSearchSetPOICategory(h, 0);
  VNSearchSetType(h, VN_SEARCH_POI);
  vntest::Start(h);
  for (const std::u16string key :
       {u"中", u"桥路", u"中山路", u"路街中桥", u"西西西西西西西安", u"吴吴吴吴吴词", u"中词",
        u"中山词", u"山中词", u"词中", u"中山词词"}) {
    // Typed a character at a time, and at once after another keyword.
    for (size_t n = 1; n <= key.size(); ++n) {
      for (const std::u16string& typed : {key.substr(0, n), key}) {
        const std::vector<std::u16string> terms = vntest::HanziSegments(
            typed, [&](const std::u16string& p) { return vntest::Occurrences(names, p); });
        unsigned expected = 0;
        for (size_t i = 0; i < names.size(); ++i)
          expected += !index_->features[i].road && vntest::HoldsInOrder(names[i], terms);
        SCOPED_TRACE(::testing::Message() << terms.size() << " terms, " << n << " typed");
        const vntest::KeyAnswer a = vntest::Step(h, typed);
        EXPECT_EQ(std::min(expected, kCountCap), a.resultCount);
        const std::u16string next = vntest::OrderedTermFollowers(pois, terms);
        EXPECT_EQ(next.size(), a.nextCount);
        EXPECT_EQ(next, a.next);
      }
    }
  }
}

TEST_F(ExactKeypad, DamagedCharacterPostingsAreAnsweredAsWithoutThem) {
  // A character postings file whose header disagrees with itself or the
  // file is refused: every keystroke counts as in the same directory
  // without the file, and as the scan of the names. Each limit is damaged
  // at one past it (a whole posting, one character more or fewer).
  namespace fs = std::filesystem;
  std::vector<std::u16string> names;
  for (const Feature& f : index_->features) names.push_back(vntest::Utf16(f.name));
  const std::string good = vntest::ReadAll(index_->Directory() + "/ZW_chr.idx");
  ASSERT_GT(good.size(), 48u);
  const uint32_t characters = vntest::U32At(good, 28), postings = vntest::U32At(good, 36);
  const struct {
    const char* what;
    size_t at;
    uint32_t value;
  } damages[] = {
      {"the character table at 49", 32, 49},
      {"the character table at 47", 32, 47},
      {"the postings one past the table's end", 36, postings + 1},
      {"the postings a posting past the table's end", 36, postings + 4},
      {"the postings a posting before the table's end", 36, postings - 4},
      {"one character", 28, 1},
      {"one character fewer", 28, characters - 1},
      {"one character more", 28, characters + 1},
      {"one name more", 24, static_cast<uint32_t>(names.size() + 1)},
  };
  vntest::TempDir tmp;
  const std::string without = tmp.File("without");
  fs::copy(index_->Directory(), without);
  fs::remove(without + "/ZW_chr.idx");
  auto counts = [&](const std::string& indexDir, const std::u16string& key) {
    void* search = VNSearchCreate();
    VNSearchSetSetting(search, vntest::SettingsFor(indexDir, 0, 50));
    VNSearchSetPOICategory(search, 0);
    VNSearchSetType(search, VN_SEARCH_POI);
    vntest::Start(search);
    std::vector<unsigned> out;
    for (size_t n = 1; n <= key.size(); ++n)
      out.push_back(vntest::Step(search, key.substr(0, n)).resultCount);
    VNSearchDestroy(search);
    return out;
  };
  const std::u16string keys[] = {u"中山路", u"路街中桥", u"中山词", u"山中词"};
  std::vector<std::vector<unsigned>> scanned;
  for (const std::u16string& key : keys) {
    std::vector<unsigned> expected;
    for (size_t n = 1; n <= key.size(); ++n) {
      const std::vector<std::u16string> terms = vntest::HanziSegments(
          key.substr(0, n), [&](const std::u16string& p) { return vntest::Occurrences(names, p); });
      unsigned count = 0;
      for (size_t i = 0; i < names.size(); ++i)
        count += !index_->features[i].road && vntest::HoldsInOrder(names[i], terms);
      expected.push_back(std::min(count, kCountCap));
    }
    scanned.push_back(expected);
    ASSERT_EQ(expected, counts(without, key));
    ASSERT_EQ(expected, counts(index_->Directory(), key));
  }
  for (const auto& d : damages) {
    SCOPED_TRACE(d.what);
    const std::string damaged = tmp.File("damaged");
    fs::remove_all(damaged);
    fs::copy(without, damaged);
    std::string bytes = good;
    vntest::PutU32At(bytes, d.at, d.value);
    ASSERT_TRUE(vntest::WriteFile(damaged + "/ZW_chr.idx", bytes));
    for (size_t k = 0; k < std::size(keys); ++k)
      EXPECT_EQ(scanned[k], counts(damaged, keys[k]))
          << std::string(keys[k].begin(), keys[k].end());
  }
}

TEST_F(ExactKeypad, ChineseCharacterPagesHoldMatchingNames) {
  // A page after a Chinese-character keystroke holds as many names as
  // match, up to the page, each holding the keyword's segments in order,
  // whether the keystroke's count found them by the suffix ranges or by
  // the texts of the rare term's names (the page may take them from the
  // count); read twice, the same records.
  std::vector<std::u16string> names;
  for (const Feature& f : index_->features) names.push_back(vntest::Utf16(f.name));
  constexpr unsigned kPage = 50;
  VNSearchSetSetting(h, vntest::SettingsFor(index_->Directory(), 0, kPage));
  VNSearchSetPOICategory(h, 0);
  VNSearchSetType(h, VN_SEARCH_POI);
  vntest::Start(h);
  std::vector<SearchResult> page(kPage);
  for (const std::u16string key :
       {u"中", u"桥路", u"中山路", u"路街中桥", u"西西西西西西西安", u"中词", u"中山词", u"山中词",
        u"词中", u"吴吴吴吴吴词", u"中山词词"}) {
    const std::vector<std::u16string> terms = vntest::HanziSegments(
        key, [&](const std::u16string& p) { return vntest::Occurrences(names, p); });
    unsigned matching = 0;
    for (size_t i = 0; i < names.size(); ++i)
      matching += !index_->features[i].road && vntest::HoldsInOrder(names[i], terms);
    SCOPED_TRACE(::testing::Message() << terms.size() << " terms, " << matching << " names");
    vntest::Step(h, key);
    std::vector<std::u16string> first;
    for (int pass = 0; pass < 2; ++pass) {
      const short n = VNSearchGetResult(h, page.data());
      ASSERT_EQ(static_cast<short>(std::min(matching, kPage)), n);
      std::vector<std::u16string> delivered;
      for (int i = 0; i < n; ++i) {
        char16_t name[128];
        ASSERT_TRUE(MbyteToWchar(936, page[static_cast<size_t>(i)].name, name, sizeof name));
        EXPECT_TRUE(vntest::HoldsInOrder(name, terms)) << i;
        delivered.push_back(name);
      }
      if (pass == 0)
        first = delivered;
      else
        EXPECT_EQ(first, delivered);
    }
  }
}

}  // namespace
