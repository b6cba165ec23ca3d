// Real names end to end: the small sample (one province of China's
// divisions, one country of the world's cities; scripts/data/prepare.sh
// small) is built and searched through the exported functions. Keywords
// are taken from the source lines and every expected answer is a scan of
// those lines with the index text rules of sample_data_fixture.h.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "keyword/hanzi_fold.h"
#include "platform/code_page.h"
#include "platform/geometry.h"
#include "tests/query/sample_data_fixture.h"
#include "tests/support/recording_query.h"

namespace {

using namespace Velnar;
using Indexer::SourceArea;
using Indexer::SourceFeature;
using Indexer::SourceLayer;
using vntest::Text;

// Used both as the result limit in the settings and as the length of the buffer in Results(), so
// the two change together. Tests that compare whole deliveries keep their expected sets within it;
// a longer set would be cut short and fail for the wrong reason.
constexpr int kMaxResults = 200;

// Both sample indexes are built once for the suite and are only read by the tests, while each test
// gets a search handle of its own, so settings, area and category do not carry over from one test
// to the next.
class SampleData : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    china_ = new vntest::SampleIndex("china");
    world_ = new vntest::SampleIndex("world");
  }
  static void TearDownTestSuite() {
    delete china_;
    delete world_;
  }
  // The checks follow the order in which the SampleIndex constructor can stop: without the files
  // nothing else is filled in, and with a bad configuration no index is built. A skip or failure
  // here returns before the handle is created and keeps the test body from running.
  void SetUp() override {
    for (const vntest::SampleIndex* s : {china_, world_}) {
      if (!s->present)
        GTEST_SKIP() << "no prepared sample " << s->sourcePath << ": " << s->Missing();
      ASSERT_TRUE(s->configError.empty()) << s->configError;
      ASSERT_TRUE(s->read.ok) << s->sourcePath << " does not read cleanly";
      ASSERT_TRUE(s->summary.ok) << s->summary.error;
      // The streamed message is evaluated only when the assertion fails, that is when there is at
      // least one issue, so issues[0] exists whenever it is read.
      ASSERT_TRUE(s->summary.issues.empty())
          << "line " << s->summary.issues[0].line << ": " << s->summary.issues[0].message;
    }
    h = VNSearchCreate();
  }
  // Runs after a skipped or failed SetUp too, when h is still null.
  void TearDown() override {
    if (h != nullptr) VNSearchDestroy(h);
  }

  void Configure(const vntest::SampleIndex& s, VN_SearchStatusType type, int inputMethod) {
    VNSearchSetSetting(h, vntest::SettingsFor(s.Directory(), inputMethod, kMaxResults));
    VNSearchSetType(h, type);
  }
  void SetArea(VN_AdaLevel level, int32_t code) {
    AdaInfo a{};
    a.adminCode = code;
    VNSearchSetAdaInfo(h, level, a);
  }

  // Types `keys` one at a time (the set-up first) and checks every answer
  // against the scan of `texts`: the count up to the cap, exactly the
  // characters that follow, in the order of the pad's alphabet, and the
  // next typed key among them.
  void TypeAndCheck(const vntest::SampleIndex& s, const char* pad, const std::u16string& keys,
                    const std::vector<Text>& texts) {
    // The alphabet is read from the built index because it fixes the order in which next
    // characters are offered. An empty one would make InAlphabetOrder fall back to ascending
    // order, so an unreadable pad file stops the check here.
    const std::u16string alphabet = vntest::PadAlphabet(s.Directory() + "/" + pad);
    ASSERT_FALSE(alphabet.empty()) << pad;
    // The bound is inclusive: three keys give four answers, the start with nothing typed and then
    // one, two and three characters. Each step passes the whole text typed so far, not just the
    // new key.
    for (size_t n = 0; n <= keys.size(); ++n) {
      const std::u16string typed = keys.substr(0, n);
      SCOPED_TRACE(::testing::Message() << "after " << n << " keys");
      const vntest::KeyAnswer a = n == 0 ? vntest::Start(h) : vntest::Step(h, typed);
      // The scan's count is cut to 4095 before the comparison: 5000 matching texts are expected to
      // be answered as 4095. The set of next characters is not cut.
      vntest::ExpectScannedAnswer(a, texts, typed, alphabet, 4095);
      if (n < keys.size()) {
        EXPECT_NE(std::u16string::npos, a.next.find(keys[n]));
      }
    }
  }

  // A negative return counts as no results, and a count above the buffer length is cut to it, so
  // the resize can only shrink the vector and never adds blank results at its end.
  std::vector<SearchResult> Results() {
    std::vector<SearchResult> r(kMaxResults);
    const short n = VNSearchGetResult(h, r.data());
    r.resize(n < 0 ? 0 : static_cast<size_t>(std::min<int>(n, kMaxResults)));
    return r;
  }

  // Features of one layer in source order, whose category begins with `codePrefix`: "P8" takes
  // "P898", and the default empty prefix takes every category. The pointers lead into the source
  // data of `s` and stay valid as long as that index does.
  static std::vector<const SourceFeature*> Features(const vntest::SampleIndex& s, SourceLayer layer,
                                                    const std::string& codePrefix = "") {
    std::vector<const SourceFeature*> out;
    for (const SourceFeature& f : s.source.features)
      if (f.layer == layer && f.category.compare(0, codePrefix.size(), codePrefix) == 0)
        out.push_back(&f);
    return out;
  }

  static vntest::SampleIndex* china_;
  static vntest::SampleIndex* world_;
  void* h = nullptr;
};

vntest::SampleIndex* SampleData::china_ = nullptr;
vntest::SampleIndex* SampleData::world_ = nullptr;

TEST_F(SampleData, AreasByPinyinInitials) {
  // The cities of the province, then the counties of its first city: each
  // typed as the initials of a real name, matched from its start only.
  const SourceArea* province = nullptr;
  for (const SourceArea& a : china_->source.areas)
    if (a.level == 0 && province == nullptr) province = &a;
  ASSERT_NE(nullptr, province);
  const SourceArea* city = nullptr;
  for (const SourceArea& a : china_->source.areas)
    if (a.parentCode == province->code && city == nullptr) city = &a;
  ASSERT_NE(nullptr, city);

  // The level passed to SetArea is that of the parent, not of the areas listed: level 0 with the
  // province's code lists its cities, level 1 with the city's code its counties.
  for (const auto& [level, parent] :
       {std::pair{VN_ADA_LEVEL0, province}, std::pair{VN_ADA_LEVEL1, city}}) {
    SCOPED_TRACE(parent->name);
    std::vector<const SourceArea*> children;
    std::vector<Text> texts;
    // `children` and `texts` grow together, so the positions that Scan reports for the texts also
    // select the areas.
    for (const SourceArea& a : china_->source.areas) {
      if (a.parentCode != parent->code) continue;
      children.push_back(&a);
      texts.push_back(vntest::MarkFirst(vntest::Initials(a.pinyin)));
    }
    ASSERT_GT(children.size(), 1u);
    const SourceArea* typed = children.back();
    const std::u16string keys = vntest::Initials(typed->pinyin);
    SetArea(level, parent->code);
    Configure(*china_, VN_SEARCH_ADA, 1);
    TypeAndCheck(*china_, "Ada_PY.pad", keys, texts);

    std::vector<size_t> hits;
    vntest::Scan(texts, keys, nullptr, &hits);
    std::set<int32_t> expected;
    for (size_t i : hits) expected.insert(children[i]->code);
    std::set<int32_t> delivered;
    // Several areas may share the same initials, so the delivery is compared as a set of codes,
    // and the names are checked just for the area whose initials were typed.
    for (const SearchResult& r : Results()) {
      delivered.insert(r.adminCode);
      if (r.adminCode == typed->code) {
        EXPECT_EQ(vntest::Gbk(typed->name), r.name);
        EXPECT_EQ(typed->english, r.englishName);
      }
    }
    EXPECT_EQ(expected, delivered);
  }
}

TEST_F(SampleData, VillageByCharactersFromTheMiddleOfItsName) {
  // The Chinese-character index matches every typed character as a term
  // of its own at increasing positions of the name.
  auto holdsInOrder = [](const std::u16string& name, const std::u16string& key) {
    // Searching on from p + 1 keeps the positions strictly increasing, so a character typed twice
    // needs two places in the name. For the key AB in XAYB, A is found at 1, the search goes on
    // from 2 and B is found at 3; the key BA fails there.
    size_t at = 0;
    for (char16_t c : key) {
      const size_t p = name.find(c, at);
      if (p == std::u16string::npos) return false;
      at = p + 1;
    }
    return true;
  };
  const std::vector<const SourceFeature*> villages = Features(*china_, SourceLayer::kPoi, "P8");
  std::vector<std::u16string> names;
  for (const SourceFeature* f : villages) names.push_back(vntest::HanziText(*china_, f->name));
  // The first village with two characters after its first that few other
  // names hold in that order: a keyword that is no prefix.
  std::u16string key;
  std::string owner;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::u16string& name = names[i];
    if (name.size() < 5) continue;
    const std::u16string infix = name.substr(1, 2);
    const size_t n = std::count_if(names.begin(), names.end(),
                                   [&](const std::u16string& o) { return holdsInOrder(o, infix); });
    // The count includes the name the infix was taken from, so 2 asks for at least one other
    // match. The upper bound of 20 stays far below kMaxResults, so the whole delivery can be
    // compared.
    if (n >= 2 && n <= 20) {
      key = infix;
      owner = villages[i]->name;
      break;
    }
  }
  ASSERT_FALSE(key.empty());

  // A multiset, because different villages may have the same name and each of them has to be
  // delivered.
  std::multiset<std::string> expected;
  for (size_t i = 0; i < names.size(); ++i)
    if (holdsInOrder(names[i], key)) expected.insert(vntest::Gbk(villages[i]->name));
  // This must select the same features as the "P8" prefix above: the expected names come from a
  // scan of those features alone.
  VNSearchSetPOICategory(h, 8);
  Configure(*china_, VN_SEARCH_POI, 0);
  vntest::Start(h);
  vntest::KeyAnswer a = vntest::Step(h, key);
  EXPECT_EQ(expected.size(), a.resultCount);
  std::multiset<std::string> delivered;
  for (const SearchResult& r : Results()) delivered.insert(r.name);
  EXPECT_EQ(expected, delivered);
  EXPECT_GE(delivered.count(vntest::Gbk(owner)), 1u) << owner;
}

TEST_F(SampleData, RoadsByPinyinInitials) {
  const std::vector<const SourceFeature*> roads = Features(*china_, SourceLayer::kRoad);
  ASSERT_GT(roads.size(), 10u);
  std::vector<Text> texts;
  // Every initial is marked, so a keyword may begin at any syllable of a road name: for ZhongLu
  // both ZL and L match. The area test marks the first position only.
  for (const SourceFeature* f : roads)
    texts.push_back(vntest::MarkAll(vntest::Initials(vntest::Attr(*f, "pnm"))));
  const SourceFeature& typed = *roads[roads.size() / 2];
  const std::u16string keys = vntest::Initials(vntest::Attr(typed, "pnm"));
  VNSearchSetCountryID(h, 0);
  Configure(*china_, VN_SEARCH_ROAD, 1);
  TypeAndCheck(*china_, "PY.pad", keys, texts);

  std::vector<size_t> hits;
  // The scan fills `hits` inside the assertion. It also makes sure that every matching road fits
  // into one delivery, without which the comparison of names below could not hold.
  ASSERT_LE(vntest::Scan(texts, keys, nullptr, &hits), static_cast<unsigned>(kMaxResults));
  std::multiset<std::string> expected, delivered;
  for (size_t i : hits) expected.insert(vntest::Gbk(roads[i]->name));
  for (const SearchResult& r : Results()) delivered.insert(r.name);
  EXPECT_EQ(expected, delivered);
  EXPECT_EQ(1u, expected.count(vntest::Gbk(typed.name)));
}

TEST_F(SampleData, TelephoneNumberWithTheCityPrefix) {
  std::vector<const SourceFeature*> withNumber;
  std::vector<Text> texts;
  // Features of every layer are taken if they have a telephone number. `withNumber` and `texts`
  // are filled side by side, so a position means the same feature in both.
  for (const SourceFeature& f : china_->source.features) {
    const std::string tel = vntest::Attr(f, "TEL");
    if (tel.empty()) continue;
    withNumber.push_back(&f);
    texts.push_back(vntest::MarkFirst(vntest::TelephoneDigits(tel)));
  }
  ASSERT_FALSE(withNumber.empty());
  const SourceFeature& typed = *withNumber[withNumber.size() / 3];
  const std::u16string digits = vntest::TelephoneDigits(vntest::Attr(typed, "TEL"));
  Configure(*china_, VN_SEARCH_TELEPHONE, 0);
  TypeAndCheck(*china_, "TL.pad", digits, texts);

  std::vector<size_t> hits;
  vntest::Scan(texts, digits, nullptr, &hits);
  std::vector<SearchResult> r = Results();
  // Both size checks must stop the test, since r[0] is read below them.
  ASSERT_EQ(hits.size(), r.size());
  ASSERT_EQ(1u, r.size()) << "the generated numbers are unique";
  EXPECT_EQ(vntest::Gbk(typed.name), r[0].name);
  // The digits are what is typed, but the number is delivered as the source writes it. Name,
  // address and owner text are compared in the GBK form, the category code unchanged.
  EXPECT_EQ(vntest::Attr(typed, "TEL"), r[0].phone);
  EXPECT_EQ(vntest::Gbk(vntest::Attr(typed, "ADD")), r[0].address);
  EXPECT_EQ(vntest::Gbk(vntest::Attr(typed, "OWN")), r[0].own);
  EXPECT_EQ(typed.category, r[0].code);
}

TEST_F(SampleData, RoadTypedInTraditionalCharacters) {
  // The china sample folds traditional characters (china.config.json): a
  // real road name typed with the traditional form of each of its
  // characters that has one (长城中路 as 長城中路) finds the names written
  // in simplified characters, as a scan of the folded texts says.
  if (!vntest::FoldsHanzi(*china_))
    GTEST_SKIP() << "the sample was prepared with a configuration that does not fold:"
                    " run scripts/data/prepare.sh again";
  auto traditional = [](char16_t c) {
    for (uint32_t i = 0; i < Query::Internal::kHanziFoldPairCount; ++i)
      if (Query::Internal::kHanziFoldPairs[i].to == c)
        return Query::Internal::kHanziFoldPairs[i].from;
    return c;
  };
  const std::vector<const SourceFeature*> roads = Features(*china_, SourceLayer::kRoad);
  std::u16string written, typed;
  for (const SourceFeature* f : roads) {
    written = vntest::Utf16(f->name);
    typed = written;
    for (char16_t& c : typed) c = traditional(c);
    if (typed != written && !vntest::Gbk(f->name).empty()) break;
  }
  ASSERT_NE(typed, written) << "no road name has a character with a traditional form";
  std::vector<char16_t> narrow16(typed.begin(), typed.end());
  narrow16.push_back(0);
  char narrow[256] = {};
  ASSERT_TRUE(WcharToMbyte(936, narrow16.data(), narrow, sizeof narrow))
      << "typed form outside code page 936";

  std::vector<std::u16string> all;
  for (const SourceFeature& f : china_->source.features)
    all.push_back(vntest::HanziText(*china_, f.name));
  std::u16string folded = typed;
  Query::Internal::FoldHanziText(&folded[0], static_cast<uint32_t>(folded.size()));
  const std::vector<std::u16string> terms = vntest::HanziSegments(
      folded, [&](const std::u16string& p) { return vntest::Occurrences(all, p); });
  std::multiset<std::string> expected;
  for (size_t i = 0; i < all.size(); ++i)
    if (china_->source.features[i].layer == SourceLayer::kRoad &&
        vntest::HoldsInOrder(all[i], terms))
      expected.insert(vntest::Gbk(china_->source.features[i].name));
  ASSERT_FALSE(expected.empty());
  ASSERT_LE(expected.size(), static_cast<size_t>(kMaxResults));

  for (const std::u16string& k : {typed, written}) {
    Configure(*china_, VN_SEARCH_ROAD, 0);
    vntest::Start(h);
    EXPECT_EQ(expected.size(), vntest::Step(h, k).resultCount);
    std::multiset<std::string> delivered;
    for (const SearchResult& r : Results()) delivered.insert(r.name);
    EXPECT_EQ(expected, delivered);
  }
}

TEST_F(SampleData, CrossroadsOfOneRoad) {
  // The crossings of one road by its Chinese name, and by its English name
  // as written and in capitals: the English index compares names in its
  // own form. The count of a step is the number of crossings.
  const std::vector<const SourceFeature*> crossroads = Features(*china_, SourceLayer::kCrossroad);
  ASSERT_FALSE(crossroads.empty());
  const SourceFeature& road = *crossroads[crossroads.size() / 2];
  const std::string english = vntest::Attr(road, "ENM");
  ASSERT_FALSE(english.empty());
  std::string capitals = english;
  for (char& c : capitals) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  const struct {
    int inputMethod;
    std::string typed;
  } cases[] = {{0, road.name}, {2, english}, {2, capitals}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const bool inEnglish = c.inputMethod == 2;
    std::multiset<std::string> expected;
    // The expected names are those of the crossing roads, from "exrd" or "xrd", not of the road
    // itself. The English comparison uses the name as written in both English cases, so capitals
    // must lead to the same set. A road of the same name under another admin code does not count.
    for (const SourceFeature* f : crossroads) {
      const bool same =
          inEnglish ? vntest::EnglishWords(vntest::Attr(*f, "ENM")) == vntest::EnglishWords(english)
                    : vntest::HanziText(*china_, f->name) == vntest::HanziText(*china_, road.name);
      if (same && f->adminCode == road.adminCode)
        expected.insert(inEnglish ? vntest::Attr(*f, "exrd")
                                  : vntest::Gbk(vntest::Attr(*f, "xrd")));
    }
    ASSERT_FALSE(expected.empty());
    // Zeroed first because std::copy writes no terminator: the name ends at the zero left behind
    // it, so it must be shorter than the roadName array.
    RoadInfo info{};
    const std::u16string name = vntest::Utf16(c.typed);
    std::copy(name.begin(), name.end(), info.roadName);
    VNSearchSetRoadInfo(h, info);
    SetArea(VN_ADA_LEVEL2, road.adminCode);
    Configure(*china_, VN_SEARCH_CROSSROAD, c.inputMethod);
    unsigned rc = 0, nc = 0;
    VNSearchStartAdvanced(h, rc, nc);
    std::multiset<std::string> delivered;
    for (const SearchResult& r : Results()) {
      delivered.insert(r.name);
      EXPECT_STREQ("P898", r.code);
    }
    EXPECT_EQ(expected, delivered);
    EXPECT_EQ(expected.size(), vntest::Step(h, u"").resultCount);
  }
}

TEST_F(SampleData, LatinNamesTypedWithoutAccents) {
  // The most populous city with a folded accent in a word after its first,
  // typed without the accent: by word start (English input) and from the
  // start of the name (pinyin input, the prefix generator here).
  std::vector<const SourceFeature*> cities = Features(*world_, SourceLayer::kPoi);
  std::sort(cities.begin(), cities.end(),
            [](const SourceFeature* a, const SourceFeature* b) { return a->rank < b->rank; });
  const SourceFeature* typed = nullptr;
  std::u16string word;
  for (const SourceFeature* f : cities) {
    const std::u16string name = vntest::Utf16(f->name);
    // The search begins at the first space or hyphen, so the first word is never chosen. In "São
    // José dos Campos" start is 3 and end is 8, which gives "José". For the last word end is npos,
    // substr takes the rest, and the loop then ends.
    size_t start = name.find_first_of(u" -");
    while (typed == nullptr && start != std::u16string::npos) {
      const size_t end = name.find_first_of(u" -", start + 1);
      const std::u16string w =
          name.substr(start + 1, end == std::u16string::npos ? end : end - start - 1);
      const bool accented = std::any_of(w.begin(), w.end(), [](char16_t c) { return c >= 0x80; });
      // Every letter kept, so the word typed is the word shown.
      if (accented && w.size() >= 4 && vntest::LatinFold(w).size() == w.size()) {
        typed = f;
        word = vntest::LatinFold(w);
      }
      start = end;
    }
    if (typed != nullptr) break;
  }
  ASSERT_NE(nullptr, typed);
  SCOPED_TRACE(typed->name);

  std::vector<Text> words, prefixes;
  // Built after the sort, so that a position in `words` or `prefixes` is also one in `cities`. The
  // texts come from the ENM attribute, whereas the typed keys come from the name.
  for (const SourceFeature* f : cities) {
    const std::u16string folded = vntest::LatinFold(vntest::Utf16(vntest::Attr(*f, "ENM")));
    words.push_back(vntest::MarkWords(folded));
    prefixes.push_back(vntest::MarkFirst(folded));
  }
  // The same texts with different marks: with English input the word may begin at any word of a
  // name, with pinyin input the whole folded name has to match from its first character. Each
  // input method has its own pad file.
  for (const auto& [inputMethod, keys, texts] :
       {std::tuple{2, word, &words},
        std::tuple{1, vntest::LatinFold(vntest::Utf16(typed->name)), &prefixes}}) {
    SCOPED_TRACE(inputMethod);
    Configure(*world_, VN_SEARCH_POI, inputMethod);
    // The scan covers every POI of the world sample without a category filter, so the expected
    // answers rely on all of them belonging to this category.
    VNSearchSetPOICategory(h, 1);
    TypeAndCheck(*world_, inputMethod == 2 ? "ENG.pad" : "PY.pad", keys, *texts);
    std::vector<size_t> hits;
    vntest::Scan(*texts, keys, nullptr, &hits);
    ASSERT_LE(hits.size(), static_cast<size_t>(kMaxResults));
    std::multiset<std::string> expected, delivered;
    // These names are compared as the source writes them, accents included, without the GBK
    // conversion that the china tests apply.
    for (size_t i : hits) expected.insert(cities[i]->name);
    for (const SearchResult& r : Results()) delivered.insert(r.name);
    EXPECT_EQ(expected, delivered);
    EXPECT_EQ(1u, delivered.count(typed->name)) << "delivered with its accents";
  }
}

// Cities around the most populous one, at its real coordinates: the
// nearest search within a radius, the nearby ring listing and the nearby
// name search each deliver the N nearest of all the cities they reach, by
// distance, then feature number (the name id), for N below, at and above
// the number within reach.
TEST_F(SampleData, AroundARealCity) {
  std::vector<const SourceFeature*> cities = Features(*world_, SourceLayer::kPoi);
  const SourceFeature* centre = *std::min_element(
      cities.begin(), cities.end(),
      [](const SourceFeature* a, const SourceFeature* b) { return a->rank < b->rank; });
  const tagLonLat at = centre->points[0];
  SCOPED_TRACE(centre->name);
  const std::vector<uint32_t> ids = vntest::SourceNameIds(world_->source);
  struct Hit {
    int32_t d;
    uint32_t id;
    std::string name;
    bool operator<(const Hit& o) const { return d != o.d ? d < o.d : id < o.id; }
  };
  // Every city within `radius` metres whose lower-case name holds
  // `keyword` and, when `half` > 0, that lies in the box of that half-size
  // in degrees; nearest first.
  auto reached = [&](int32_t radius, const std::string& keyword, double half) {
    std::vector<Hit> hits;
    for (const SourceFeature* f : cities) {
      std::string lower = f->name;
      for (char& c : lower) c = c >= 'A' && c <= 'Z' ? c + 32 : c;
      const tagLonLat p = f->points[0];
      if (lower.find(keyword) == std::string::npos) continue;
      if (half > 0 && (p.lon < at.lon - half || p.lon > at.lon + half || p.lat < at.lat - half ||
                       p.lat > at.lat + half))
        continue;
      const int32_t d = static_cast<int32_t>(SegmentLength(at, p));
      if (d <= radius)
        hits.push_back({d, ids[static_cast<size_t>(f - &world_->source.features[0])], f->name});
    }
    std::sort(hits.begin(), hits.end());
    return hits;
  };
  auto firstNames = [](const std::vector<Hit>& hits, size_t n) {
    std::vector<std::string> out;
    for (size_t i = 0; i < hits.size() && i < n; ++i) out.push_back(hits[i].name);
    return out;
  };
  auto delivered = [&]() {
    std::vector<std::string> out;
    int32_t last = -1;
    for (const SearchResult& r : Results()) {
      EXPECT_GE(r.distance, last);
      last = r.distance;
      out.push_back(r.name);
    }
    return out;
  };
  vntest::DoneEventCounter events;
  int ended = 0;
  auto limits = [](size_t within) {
    return std::vector<size_t>{1, 3, within - 1, within, within + 5};
  };

  // The nearest search: one box of the radius.
  constexpr int kRadius = 5000;
  const std::vector<Hit> near = reached(kRadius, "", 0);
  ASSERT_GT(near.size(), 3u);
  ASSERT_LT(near.size() + 5, static_cast<size_t>(kMaxResults));
  EXPECT_EQ(centre->name, near[0].name);
  for (size_t n : limits(near.size())) {
    SCOPED_TRACE("nearest, N = " + std::to_string(n));
    VNSearchSetSetting(h, vntest::SettingsFor(world_->Directory(), 0, static_cast<int>(n)));
    VNSearchSetPos(h, at);
    VNSearchSetPOICategory(h, 1);
    VNSearchSetType(h, VN_SEARCH_NEAREST);
    ASSERT_TRUE(VNSearchLonlatNearestInfo(h, '0', kRadius, static_cast<int>(n)));
    ASSERT_TRUE(events.WaitFor(++ended, 20000));
    EXPECT_EQ(firstNames(near, n), delivered());
  }

  // The nearby search: rings up to 20 km without a keyword, boxes of up to
  // half a degree by name with one.
  const std::string keyword = "saint";
  const std::vector<Hit> ring = reached(20000, "", 0);
  const std::vector<Hit> named = reached(200000, keyword, 0.5);
  ASSERT_GT(ring.size(), 3u);
  ASSERT_GT(named.size(), 3u);
  ASSERT_LT(named.size() + 5, static_cast<size_t>(kMaxResults));
  for (size_t n : limits(std::min(ring.size(), named.size()))) {
    SCOPED_TRACE("nearby, N = " + std::to_string(n));
    VNSearchSetSetting(h, vntest::SettingsFor(world_->Directory(), 0, static_cast<int>(n)));
    VNSearchSetPos(h, at);
    VNSearchSetPOICategory(h, 1);
    VNSearchSetType(h, VN_SEARCH_NEARBY);
    unsigned rc = 0, nc = 0;
    VNSearchStartAdvanced(h, rc, nc);  // the ring listing, without a keyword
    ASSERT_TRUE(events.WaitFor(++ended, 20000));
    EXPECT_EQ(firstNames(ring, n), delivered()) << "rings";
    std::u16string key = vntest::Utf16(keyword);
    VNSearchStep(h, &key[0], rc, nc);
    ASSERT_TRUE(events.WaitFor(++ended, 20000));
    EXPECT_EQ(firstNames(named, n), delivered()) << "names";
  }
}

}  // namespace
