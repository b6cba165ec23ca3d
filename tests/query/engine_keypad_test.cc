// Keypad searches end to end through the exported functions, on an index
// directory built from the builder fixture. Expected next characters and
// counts come from a scan of the fixture's texts with the indexes' text
// rules written out here.
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "indexset/index_set_manifest.h"
#include "tests/query/engine_fixture.h"
#include "tests/support/typed_text_rules.h"

namespace {

using namespace Velnar;
using Indexer::SourceFeature;
using Indexer::SourceLayer;

// A search text and the positions where a keyword may begin.
struct Text {
  std::u16string text;
  std::vector<bool> marks;
};

// The value of the first attribute whose key matches. A missing attribute gives the same empty
// string as one stored empty, so callers cannot tell the two apart.
std::string Attr(const SourceFeature& f, const std::string& key) {
  for (const auto& a : f.attributes)
    if (a.key == key) return a.value;
  return "";
}

// One mark per UTF-16 unit, so a keyword may begin at any character; `marks` must stay as long as
// `text`, since Scan indexes both with the same position.
Text AllMarked(std::u16string t) { return {t, std::vector<bool>(t.size(), true)}; }

// Pinyin initials, every position marked.
Text Initials(const std::string& pinyin) { return AllMarked(vntest::Initials(pinyin)); }

// Full pinyin; syllables start where a keyword may begin.
Text Syllables(const std::string& pinyin) {
  Text t;
  t.text = vntest::FullPinyin(pinyin, &t.marks);
  return t;
}

// English words; words start where a keyword may begin.
Text Words(const std::string& english) {
  Text t{vntest::EnglishWords(english), {}};
  // A word starts at a character other than a space with nothing or a space before it. "CHANG AN"
  // is marked at 0 and 6. The space stays in the text, so it can itself be an expected next
  // character, as after "CHANG" here.
  for (size_t i = 0; i < t.text.size(); ++i)
    t.marks.push_back(t.text[i] != u' ' && (i == 0 || t.text[i - 1] == u' '));
  return t;
}

// The names whose text holds `key` at a marked position, and what follows.
void Scan(const std::vector<Text>& texts, const std::u16string& key, unsigned& count,
          std::set<char16_t>& next) {
  // Both outputs are reset first, which lets callers pass an uninitialised count and reuse a set.
  count = 0;
  next.clear();
  for (const Text& t : texts) {
    bool hit = false;
    // The bound is written as a sum because the sizes are unsigned: with a key longer than the
    // text, a subtraction would wrap round to a huge limit.
    for (size_t i = 0; i + key.size() <= t.text.size(); ++i) {
      if (!t.marks[i] || t.text.compare(i, key.size(), key) != 0) continue;
      hit = true;
      // All marked positions are tried, not just the first, since each may add a follower. In
      // "CSSH" with every position marked, "S" hits at 1 and 2 and offers S and H. A hit that
      // reaches the end of the text counts but offers nothing.
      if (i + key.size() < t.text.size()) next.insert(t.text[i + key.size()]);
    }
    // A text adds at most one, however many positions matched: the engine's result count is
    // compared as a number of names, not of matches.
    count += hit;
  }
}

// The index directory is built once and shared by the suite, while each test gets its own search
// handle, so scope and settings made in one test do not reach the next. Tests must leave the
// shared directory as it is; the one that removes files works on a copy.
class EngineKeypad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { index_ = new vntest::EngineIndex(); }
  static void TearDownTestSuite() { delete index_; }
  void SetUp() override {
    // A failed build ends the test here with the builder's message, instead of showing up later as
    // puzzling wrong counts.
    ASSERT_TRUE(index_->summary.ok) << index_->summary.error;
    h = VNSearchCreate();
  }
  void TearDown() override { VNSearchDestroy(h); }

  // Called again before each new keyword sequence. The default of 20 matches the SearchResult
  // arrays of 20 that the tests pass to VNSearchGetResult; a larger maxResults needs a larger
  // array.
  void Configure(VN_SearchStatusType type, int inputMethod, int maxResults = 20) {
    VNSearchSetSetting(h, vntest::SettingsFor(index_->Directory(), inputMethod, maxResults));
    VNSearchSetType(h, type);
  }

  // An empty prefix compares zero characters and so accepts every category of the layer; "P1"
  // accepts each category code beginning with those two characters.
  std::vector<const SourceFeature*> Features(SourceLayer layer,
                                             const std::string& codePrefix = "") {
    std::vector<const SourceFeature*> out;
    for (const SourceFeature& f : index_->source.features)
      if (f.layer == layer && f.category.compare(0, codePrefix.size(), codePrefix) == 0)
        out.push_back(&f);
    return out;
  }

  // Types `keys` one at a time and checks each answer against the scan.
  void TypeAndCheck(const std::u16string& keys, const std::vector<Text>& texts) {
    // Start opens the sequence and its answer stands for the empty keyword, so "DSH" gives four
    // checks: nothing typed, "D", "DS" and "DSH".
    vntest::KeyAnswer first = vntest::Start(h);
    for (size_t n = 0; n <= keys.size(); ++n) {
      std::u16string typed = keys.substr(0, n);
      SCOPED_TRACE(::testing::Message() << "after " << n << " keys");
      vntest::KeyAnswer a = n == 0 ? first : vntest::Step(h, typed);
      unsigned count;
      std::set<char16_t> next;
      Scan(texts, typed, count, next);
      // A keyword that matches nothing must still answer with an empty string rather than null. A
      // failure here leaves this helper only; the calling test goes on.
      ASSERT_FALSE(a.isNull);
      EXPECT_EQ(count, a.resultCount);
      // Compared as sets, so the order of the offered characters is not checked here. The next
      // check ties the reported count to the length of the string itself.
      EXPECT_EQ(next, std::set<char16_t>(a.next.begin(), a.next.end()));
      EXPECT_EQ(a.next.size(), a.nextCount);
    }
  }

  static vntest::EngineIndex* index_;
  void* h = nullptr;
};

vntest::EngineIndex* EngineKeypad::index_ = nullptr;

TEST_F(EngineKeypad, RoadsByPinyinAndEnglish) {
  // The two lists are filled from the same roads, one for each input method tested below: 1 types
  // pinyin initials, 2 types English words.
  std::vector<Text> pinyin, english;
  for (const SourceFeature* f : Features(SourceLayer::kRoad)) {
    pinyin.push_back(Initials(Attr(*f, "pnm")));
    english.push_back(Words(Attr(*f, "ENM")));
  }
  Configure(VN_SEARCH_ROAD, 1);
  VNSearchSetCountryID(h, 0);
  TypeAndCheck(u"DSH", pinyin);
  Configure(VN_SEARCH_ROAD, 1);
  TypeAndCheck(u"JGLX", pinyin);  // past the last matching key
  Configure(VN_SEARCH_ROAD, 2);
  TypeAndCheck(u"CHANG", english);
  Configure(VN_SEARCH_ROAD, 2);
  TypeAndCheck(u"RO", english);  // a second word of several names
}

TEST_F(EngineKeypad, PointsOfInterestOfOneCategory) {
  std::vector<Text> pinyin, english;
  // The "P1" prefix must name the same points as category 1 set on the handle below, or the scan
  // and the search would cover different records.
  for (const SourceFeature* f : Features(SourceLayer::kPoi, "P1")) {
    pinyin.push_back(Initials(Attr(*f, "pnm")));
    english.push_back(Words(Attr(*f, "ENM")));
  }
  VNSearchSetPOICategory(h, 1);
  Configure(VN_SEARCH_POI, 1);
  TypeAndCheck(u"DLS", pinyin);
  Configure(VN_SEARCH_POI, 2);
  TypeAndCheck(u"HOT", english);
}

TEST_F(EngineKeypad, HanziCountsNamesHoldingTheCharactersInOrder) {
  // Without a pad the Chinese-character index counts and offers what
  // follows the last term; every typed character is its own term, matched
  // at increasing positions.
  auto holdsInOrder = [](const std::u16string& name, const std::u16string& key) {
    // `at` is the first position still free for the next character. Taking the earliest match
    // leaves the most room for the rest: "长街" is found in "长安街" at 0 and 2, while "街长" fails
    // because nothing follows position 2.
    size_t at = 0;
    for (char16_t c : key) {
      size_t p = name.find(c, at);
      if (p == std::u16string::npos) return false;
      // Moving past the match means a character typed twice needs two occurrences in the name.
      at = p + 1;
    }
    return true;
  };
  std::vector<std::u16string> roads;
  for (const SourceFeature* f : Features(SourceLayer::kRoad))
    roads.push_back(vntest::Utf16(f->name));
  Configure(VN_SEARCH_ROAD, 0);
  vntest::Start(h);
  for (const std::u16string& key :
       {std::u16string(u"长"), std::u16string(u"长街"), std::u16string(u"路"),
        std::u16string(u"大道"), std::u16string(u"街长")}) {
    // Each key is sent as a whole keyword that replaces the previous one, so the expected values
    // are worked out afresh and do not depend on the order of the list.
    unsigned expected = 0;
    for (const std::u16string& r : roads) expected += holdsInOrder(r, key);
    std::vector<std::u16string> terms;
    for (char16_t c : key) terms.push_back(std::u16string(1, c));
    // The expected followers come as a string and are compared exactly, so unlike in TypeAndCheck
    // the order of the offered characters matters here.
    const std::u16string next = vntest::OrderedTermFollowers(roads, terms);
    vntest::KeyAnswer a = vntest::Step(h, key);
    EXPECT_EQ(expected, a.resultCount);
    EXPECT_EQ(next.size(), a.nextCount);
    EXPECT_EQ(next, a.next);
  }
}

TEST_F(EngineKeypad, RoadResultsFieldByField) {
  Configure(VN_SEARCH_ROAD, 1);
  VNSearchSetCountryID(h, 0);
  vntest::Start(h);
  // The initials of 长安街 (Chang An Jie), sent in one step: a keyword need not be built up key by
  // key.
  vntest::KeyAnswer a = vntest::Step(h, u"CAJ");
  ASSERT_EQ(1u, a.resultCount);
  SearchResult results[20];
  // A non-zero pattern in every byte shows which fields the call writes. Zeroed memory could not
  // tell an untouched field from one set to zero.
  std::memset(results, 0x5A, sizeof results);
  ASSERT_EQ(1, VNSearchGetResult(h, results));
  const SearchResult& r = results[0];
  EXPECT_EQ(vntest::Gbk("长安街"), r.name);
  EXPECT_STREQ("P898", r.code);
  EXPECT_DOUBLE_EQ(116.39, r.lon);
  EXPECT_DOUBLE_EQ(39.905, r.lat);
  EXPECT_EQ(vntest::Gbk("东城区"), r.own);
  EXPECT_EQ(0x5A5A5A5A, r.distance) << "keypad searches leave the caller's bytes";
  EXPECT_EQ(0x5A, static_cast<unsigned char>(r.phone[0])) << "no telephone: untouched";

  SearchResult single;
  std::memset(&single, 0, sizeof single);
  // The index counts from 0, so with one result found index 0 delivers it and index 1 answers 0.
  EXPECT_EQ(1, VNSearchGetSingleResult(h, single, 0));
  EXPECT_STREQ(r.name, single.name);
  EXPECT_EQ(0, VNSearchGetSingleResult(h, single, 1));

  // English input: the English name and the English address in `own`.
  Configure(VN_SEARCH_ROAD, 2);
  // The new input method needs a new Start; the buffer filled above is then reused for the English
  // result.
  vntest::Start(h);
  ASSERT_EQ(1u, vntest::Step(h, u"JIANGUO").resultCount);
  ASSERT_EQ(1, VNSearchGetResult(h, results));
  EXPECT_STREQ("Chaoyang", results[0].own);
}

TEST_F(EngineKeypad, AreaRestrictsRoads) {
  AdaInfo beijing{};
  beijing.adminCode = 110000;
  VNSearchSetAdaInfo(h, VN_ADA_LEVEL0, beijing);
  Configure(VN_SEARCH_ROAD, 1);
  vntest::KeyAnswer all = vntest::Start(h);
  // Dividing a six-digit area code by 10000 leaves its first two digits: 110101 gives 11, the same
  // as 110000, so roads coded to a district count towards the province.
  unsigned expected = 0;
  for (const SourceFeature* f : Features(SourceLayer::kRoad))
    expected += f->adminCode / 10000 == 11;
  EXPECT_EQ(expected, all.resultCount);
  AdaInfo unknown{};
  unknown.adminCode = 990000;
  // This replaces the Beijing restriction on the same handle. An area code that matches nothing
  // must give no roads, not fall back to the whole map.
  VNSearchSetAdaInfo(h, VN_ADA_LEVEL0, unknown);
  Configure(VN_SEARCH_ROAD, 1);
  EXPECT_EQ(0u, vntest::Start(h).resultCount) << "an unknown area finds nothing";
}

TEST_F(EngineKeypad, AdministrativeAreasByPinyinInitials) {
  std::vector<Text> provinces;
  for (const auto& a : index_->source.areas) {
    if (a.level != 0) continue;
    Text t = Initials(a.pinyin);
    // Keeping the first mark alone makes "GDS" match but not "DS" inside it. The pinyin must not
    // be empty, since the fill begins one past the first mark.
    std::fill(t.marks.begin() + 1, t.marks.end(), false);  // names are typed from the start
    provinces.push_back(t);
  }
  Configure(VN_SEARCH_ADA, 1);
  VNSearchSetCountryID(h, 0);
  TypeAndCheck(u"GDS", provinces);

  // The level-1 areas of one province; repeated Step(null) answers alike.
  AdaInfo guangdong{};
  // With a level-0 area set, the area search lists the areas directly below it instead of the
  // provinces.
  guangdong.adminCode = 440000;
  VNSearchSetAdaInfo(h, VN_ADA_LEVEL0, guangdong);
  Configure(VN_SEARCH_ADA, 1);
  EXPECT_EQ(2u, vntest::Start(h).resultCount);
  vntest::KeyAnswer s = vntest::Step(h, u"S");
  EXPECT_EQ(1u, s.resultCount);
  unsigned r = 0, n = 0;
  // A null keyword repeats the current one, so count and next characters must equal those of the
  // "S" just typed, and the results read afterwards are still those of "S".
  const char16_t* again = VNSearchStep(h, nullptr, r, n);
  ASSERT_NE(nullptr, again);
  EXPECT_EQ(1u, r);
  EXPECT_EQ(s.next, std::u16string(again));
  SearchResult results[20] = {};
  ASSERT_EQ(1, VNSearchGetResult(h, results));
  EXPECT_EQ(440300, results[0].adminCode);
  EXPECT_EQ(vntest::Gbk("深圳市"), results[0].name);
  EXPECT_STREQ("Shenzhen", results[0].englishName);

  AdaInfo district{};
  district.adminCode = 440106;
  VNSearchSetAdaInfo(h, VN_ADA_LEVEL2, district);
  Configure(VN_SEARCH_ADA, 1);
  // Here the start itself fails: the answer is null, unlike the empty string given when a keyword
  // merely has no match.
  vntest::KeyAnswer fail = vntest::Start(h);
  EXPECT_TRUE(fail.isNull) << "no level below the third";
  EXPECT_EQ(0u, fail.resultCount);
}

TEST_F(EngineKeypad, TelephoneNumbersByTheirFirstDigits) {
  std::vector<Text> numbers;
  // Features of all layers are taken, since the telephone search is not given a layer or category;
  // those without a number are left out of the expected counts.
  for (const SourceFeature& f : index_->source.features) {
    std::string tel = Attr(f, "TEL");
    if (tel.empty()) continue;
    Text t = AllMarked(vntest::TelephoneDigits(tel));
    // A number is matched from its first digit only, so digits from its middle must not count as a
    // hit in the scan.
    std::fill(t.marks.begin() + 1, t.marks.end(), false);
    numbers.push_back(t);
  }
  Configure(VN_SEARCH_TELEPHONE, 0);
  TypeAndCheck(u"0106513", numbers);
  Configure(VN_SEARCH_TELEPHONE, 0);
  vntest::Start(h);
  // The keyword holds digits only. 010-65112418 is searched as 01065112418, whose first seven
  // digits are 0106511; the result below still shows the number with its hyphen.
  ASSERT_EQ(1u, vntest::Step(h, u"0106511").resultCount);
  SearchResult r[20] = {};
  ASSERT_EQ(1, VNSearchGetResult(h, r));
  EXPECT_EQ(vntest::Gbk("全聚德烤鸭店"), r[0].name);
  EXPECT_STREQ("010-65112418", r[0].phone);
  EXPECT_EQ(vntest::Gbk("前门大街30号"), r[0].address);
}

TEST_F(EngineKeypad, CrossroadsOfOneRoadStayTheSame) {
  RoadInfo road{};
  std::u16string name = vntest::Utf16("长安街");
  // Only the three characters are copied; the terminator comes from the zero-initialised struct.
  std::copy(name.begin(), name.end(), road.roadName);
  VNSearchSetRoadInfo(h, road);
  AdaInfo dongcheng{};
  dongcheng.adminCode = 110101;
  VNSearchSetAdaInfo(h, VN_ADA_LEVEL2, dongcheng);
  Configure(VN_SEARCH_CROSSROAD, 0);
  // 77 is an arbitrary marker: if the call wrote the counts, even with zero, the check below would
  // see it.
  unsigned rc = 77, nc = 77;
  EXPECT_EQ(nullptr, VNSearchStartAdvanced(h, rc, nc));
  EXPECT_EQ(77u, rc) << "the caller's counts stay";

  // Two stored copies of one crossing, and a longer road name that merely
  // holds the name: one crossing.
  auto crossings = [&]() {
    // Reads the whole result list as "name|address" strings, so that lists taken at different
    // moments can be compared, order included.
    SearchResult r[20] = {};
    short n = VNSearchGetResult(h, r);
    std::vector<std::string> out;
    for (short i = 0; i < n && i < 20; ++i)
      out.push_back(std::string(r[i].name) + "|" + r[i].address);
    return out;
  };
  std::vector<std::string> first = crossings();
  ASSERT_EQ(1u, first.size());
  EXPECT_EQ(first, crossings()) << "a second GetResult";
  // The keyword matches no crossing on purpose: this search type is fixed by road and area, and
  // typing must not filter its results.
  vntest::KeyAnswer a = vntest::Step(h, u"anything");
  EXPECT_EQ(first, crossings()) << "after a Step";
  (void)a;
}

TEST_F(EngineKeypad, KeywordLimits) {
  Configure(VN_SEARCH_ROAD, 1);
  vntest::Start(h);
  // 128 units is the longest keyword accepted. Both lengths are really searched, which shows as a
  // non-null answer with no hits.
  for (size_t n : {127u, 128u}) {
    vntest::KeyAnswer a = vntest::Step(h, std::u16string(n, u'C'));
    EXPECT_FALSE(a.isNull) << n;
    EXPECT_EQ(0u, a.resultCount);
  }
  // 129 units are refused: the previous keyword is searched again.
  vntest::Step(h, u"CAJ");
  // One result is the count for "CAJ". Searching the long keyword would give 0, as for 128 units
  // above, so the 1 shows that the old keyword was kept.
  vntest::KeyAnswer tooLong = vntest::Step(h, std::u16string(129, u'C'));
  EXPECT_EQ(1u, tooLong.resultCount);
}

TEST_F(EngineKeypad, MaxResultsCapsDelivery) {
  Configure(VN_SEARCH_ROAD, 1, 2);
  VNSearchSetCountryID(h, 0);
  // The count is not capped by maxResults. It has to exceed 2 here, or the delivery check below
  // would prove nothing.
  vntest::KeyAnswer all = vntest::Start(h);
  EXPECT_GT(all.resultCount, 2u);
  SearchResult r[3] = {};
  // The third entry is a guard behind the two that may be written; its bytes must survive the
  // call.
  std::memset(&r[2], 0x33, sizeof r[2]);
  EXPECT_EQ(2, VNSearchGetResult(h, r));
  EXPECT_EQ(0x33, static_cast<unsigned char>(r[2].name[0])) << "room for maxResults only";
}

TEST_F(EngineKeypad, FullPinyinFromAnySyllable) {
  // Counts, followers and the names delivered, from the first syllable and
  // from later ones, for roads, points of interest and areas.
  struct Named {
    std::string name;
    Text text;
  };
  // Checks one keyword in two ways: the answers after each key, then the names delivered for the
  // complete keyword. The handle must already be configured for the same records as `names`.
  auto check = [&](const std::vector<Named>& names, const std::u16string& keys) {
    SCOPED_TRACE(std::string(keys.begin(), keys.end()));
    std::vector<Text> texts;
    for (const Named& n : names) texts.push_back(n.text);
    TypeAndCheck(keys, texts);
    // Sets are used because several records may share a name. Expected names are turned into GBK,
    // the code page of the delivered ones. The comparison needs a keyword with no more than 20
    // matches, as further ones would not be delivered.
    std::set<std::string> expected;
    for (const Named& n : names) {
      std::vector<Text> one{n.text};
      unsigned count;
      std::set<char16_t> next;
      Scan(one, keys, count, next);
      if (count != 0) expected.insert(vntest::Gbk(n.name));
    }
    ASSERT_FALSE(expected.empty()) << "a keyword that finds something";
    SearchResult r[20] = {};
    const short delivered = VNSearchGetResult(h, r);
    std::set<std::string> got;
    for (short i = 0; i < delivered && i < 20; ++i) got.insert(r[i].name);
    EXPECT_EQ(expected, got);
  };
  std::vector<Named> roads, dining;
  for (const SourceFeature* f : Features(SourceLayer::kRoad))
    roads.push_back({f->name, Syllables(Attr(*f, "pnm"))});
  for (const SourceFeature* f : Features(SourceLayer::kPoi, "P1"))
    dining.push_back({f->name, Syllables(Attr(*f, "pnm"))});
  VNSearchSetCountryID(h, 0);
  // The later keywords begin inside longer names: "DAJIE" and "JIE" both match WANGFUJINGDAJIE, at
  // its fourth and fifth syllables.
  for (const char16_t* keys : {u"WANGFUJINGDAJIE", u"JIE", u"DAJIE", u"LU", u"HUANLU"}) {
    Configure(VN_SEARCH_ROAD, 3);
    check(roads, keys);
  }
  VNSearchSetPOICategory(h, 1);
  for (const char16_t* keys : {u"QUANJUDE", u"KAOYA", u"DIAN"}) {
    Configure(VN_SEARCH_POI, 3);
    check(dining, keys);
  }

  std::vector<Named> provinces, guangdong;
  for (const auto& a : index_->source.areas) {
    if (a.level == 0) provinces.push_back({a.name, Syllables(a.pinyin)});
    // 440300 / 10000 is 44, so this picks the level-1 areas of the province set below with code
    // 440000.
    if (a.level == 1 && a.code / 10000 == 44) guangdong.push_back({a.name, Syllables(a.pinyin)});
  }
  VNSearchSetCountryID(h, 0);
  // "SH" stops in the middle of a syllable. In GUANGDONGSHENG it matches at position 9, where
  // SHENG starts, and offers E: a keyword must begin at a syllable but may end anywhere.
  for (const char16_t* keys : {u"GUANGDONGSHENG", u"SHI", u"SH", u"HAISHI"}) {
    Configure(VN_SEARCH_ADA, 3);
    check(provinces, keys);
  }
  AdaInfo province{};
  province.adminCode = 440000;
  VNSearchSetAdaInfo(h, VN_ADA_LEVEL0, province);
  for (const char16_t* keys : {u"SHENZHEN", u"ZHOU"}) {
    Configure(VN_SEARCH_ADA, 3);
    check(guangdong, keys);
  }
}

TEST_F(EngineKeypad, FullPinyinFindsNothingInADirectoryWithoutItsFiles) {
  // A directory without the four full-pinyin files and without the
  // optional ones (character postings, name texts): input method 3 finds
  // nothing, the others answer as in the complete directory.
  vntest::TempDir tmp;
  const std::string old = tmp.File("old");
  // The removals are done on a copy because the other tests share the built directory.
  std::filesystem::copy(index_->Directory(), old);
  for (const std::string& name : Query::GroupFileNames(Query::FileGroup::kFullPinyin)) {
    // remove answers false for a file that is not there, so this also proves that the full build
    // wrote each listed file.
    ASSERT_TRUE(std::filesystem::remove(old + "/" + name)) << name;
  }
  for (const std::string& name : Query::OptionalIndexFileNames()) {
    ASSERT_TRUE(std::filesystem::remove(old + "/" + name)) << name;
  }
  AdaInfo beijing{};
  beijing.adminCode = 110000;
  for (bool inArea : {false, true}) {
    for (VN_SearchStatusType type : {VN_SEARCH_ADA, VN_SEARCH_ROAD, VN_SEARCH_POI}) {
      SCOPED_TRACE(::testing::Message()
                   << "type " << type << (inArea ? ", Beijing" : ", whole map"));
      if (inArea)
        VNSearchSetAdaInfo(h, VN_ADA_LEVEL0, beijing);
      else
        VNSearchSetCountryID(h, 0);
      VNSearchSetPOICategory(h, 1);
      for (int method : {3, 1, 2}) {
        VNSearchSetSetting(h, vntest::SettingsFor(old, method, 20));
        VNSearchSetType(h, type);
        const vntest::KeyAnswer start = vntest::Start(h);
        // All three answers are taken before the handle is pointed at the complete directory
        // further down; the comparison there relies on these saved values.
        const vntest::KeyAnswer step = vntest::Step(h, u"J");
        SearchResult r[20] = {};
        const short delivered = VNSearchGetResult(h, r);
        if (method == 3) {
          EXPECT_EQ(0u, start.resultCount);
          EXPECT_EQ(0u, start.nextCount);
          EXPECT_EQ(0u, step.resultCount);
          EXPECT_EQ(0u, step.nextCount);
          EXPECT_EQ(0, delivered);
          continue;
        }
        // The other methods answer as in the complete directory.
        VNSearchSetSetting(h, vntest::SettingsFor(index_->Directory(), method, 20));
        // The same handle is switched to the complete directory for the reference answers. The
        // next round sets the reduced directory again, so neither setting carries over.
        VNSearchSetType(h, type);
        const vntest::KeyAnswer whole = vntest::Start(h);
        EXPECT_EQ(whole.resultCount, start.resultCount) << method;
        EXPECT_EQ(whole.next, start.next) << method;
        EXPECT_EQ(vntest::Step(h, u"J").resultCount, step.resultCount) << method;
      }
    }
  }
}

TEST_F(EngineKeypad, MissingOrDamagedIndexFindsNothing) {
  vntest::TempDir empty;
  for (int type : {0, 1, 2, 4}) {
    // The path names a directory that was never created. Setting it is allowed to pass silently;
    // what is checked is that searching then finds and delivers nothing.
    VNSearchSetSetting(h, vntest::SettingsFor(empty.File("none"), 1, 20));
    VNSearchSetType(h, static_cast<VN_SearchStatusType>(type));
    vntest::KeyAnswer a = vntest::Start(h);
    EXPECT_EQ(0u, a.resultCount) << type;
    EXPECT_EQ(0u, a.nextCount);
    SearchResult r[20] = {};
    EXPECT_EQ(0, VNSearchGetResult(h, r));
  }
}

}  // namespace

// Keys typed in lower or mixed case for pinyin, full pinyin and English
// input answer exactly as the upper-case keys at every keystroke (count,
// next characters, results page), and the upper-case answers agree with the
// scan of the fixture.
TEST_F(EngineKeypad, LowerCaseKeysAnswerAsUpperCase) {
  struct Named {
    std::string name;
    Text text;
  };
  // `textOf` decides where a keyword may begin, so the same area list serves initials, typed from
  // the start, and full pinyin, typed from any syllable.
  auto areas = [](int level, auto textOf) {
    std::vector<Named> out;
    for (const auto& a : index_->source.areas)
      if (a.level == level) out.push_back({a.name, textOf(a.pinyin)});
    return out;
  };
  // English searches deliver the English name.
  auto features = [&](SourceLayer layer, const char* prefix, auto textOf, bool english = false) {
    std::vector<Named> out;
    for (const SourceFeature* f : Features(layer, prefix))
      out.push_back({english ? Attr(*f, "ENM") : f->name, textOf(*f)});
    return out;
  };
  auto initialsFromStart = [](const std::string& pinyin) {
    Text t = Initials(pinyin);
    std::fill(t.marks.begin() + 1, t.marks.end(), false);  // areas are typed from the start
    return t;
  };
  auto pinyinOf = [](const SourceFeature& f) { return Initials(Attr(f, "pnm")); };
  auto englishOf = [](const SourceFeature& f) { return Words(Attr(f, "ENM")); };
  auto syllablesOf = [](const SourceFeature& f) { return Syllables(Attr(f, "pnm")); };

  // One search with its keys in three spellings. They must have equal length, since answers are
  // compared keystroke by keystroke, and `names` must cover exactly the records the search can
  // reach.
  struct Case {
    VN_SearchStatusType type;
    int inputMethod;
    std::u16string upper, lower, mixed;
    std::vector<Named> names;
  };
  const std::vector<Case> cases = {
      {VN_SEARCH_ROAD, 1, u"DSH", u"dsh", u"dSh", features(SourceLayer::kRoad, "", pinyinOf)},
      {VN_SEARCH_ROAD, 2, u"CHANG", u"chang", u"ChAnG",
       features(SourceLayer::kRoad, "", englishOf, true)},
      {VN_SEARCH_ROAD, 3, u"DAJIE", u"dajie", u"DaJie",
       features(SourceLayer::kRoad, "", syllablesOf)},
      {VN_SEARCH_POI, 1, u"DLS", u"dls", u"DlS", features(SourceLayer::kPoi, "P1", pinyinOf)},
      {VN_SEARCH_POI, 2, u"HOT", u"hot", u"hOt",
       features(SourceLayer::kPoi, "P1", englishOf, true)},
      {VN_SEARCH_POI, 3, u"KAOYA", u"kaoya", u"KaoYa",
       features(SourceLayer::kPoi, "P1", syllablesOf)},
      {VN_SEARCH_ADA, 1, u"GDS", u"gds", u"gDs", areas(0, initialsFromStart)},
      {VN_SEARCH_ADA, 3, u"GUANGDONG", u"guangdong", u"GuangDong", areas(0, Syllables)},
  };

  struct Typed {
    std::vector<vntest::KeyAnswer> answers;  // after 0..n keys
    std::vector<std::string> page;
    short delivered = 0;
  };
  // Runs a complete sequence from a fresh Start, so nothing typed in one spelling can affect the
  // next. The results page is read once, after the last key.
  auto type = [&](const Case& c, const std::u16string& keys) {
    Configure(c.type, c.inputMethod);
    Typed t;
    t.answers.push_back(vntest::Start(h));
    for (size_t n = 1; n <= keys.size(); ++n)
      t.answers.push_back(vntest::Step(h, keys.substr(0, n)));
    SearchResult r[20] = {};
    t.delivered = VNSearchGetResult(h, r);
    for (short i = 0; i < t.delivered && i < 20; ++i) t.page.push_back(r[i].name);
    return t;
  };

  // Scope and category are set once for all cases; Configure changes only settings and search
  // type.
  VNSearchSetCountryID(h, 0);
  VNSearchSetPOICategory(h, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.type << ", input method " << c.inputMethod);
    std::vector<Text> texts;
    for (const Named& n : c.names) texts.push_back(n.text);
    // The upper-case run is checked against the fixture first and then serves as the reference.
    // Without that check, three equally wrong answers would pass.
    const Typed upper = type(c, c.upper);
    for (size_t n = 0; n < upper.answers.size(); ++n) {
      SCOPED_TRACE(::testing::Message() << "after " << n << " keys");
      unsigned count;
      std::set<char16_t> next;
      Scan(texts, c.upper.substr(0, n), count, next);
      ASSERT_FALSE(upper.answers[n].isNull);
      EXPECT_EQ(count, upper.answers[n].resultCount);
      EXPECT_EQ(next,
                std::set<char16_t>(upper.answers[n].next.begin(), upper.answers[n].next.end()));
    }
    std::set<std::string> expected;
    for (const Named& n : c.names) {
      unsigned count;
      std::set<char16_t> next;
      Scan({n.text}, c.upper, count, next);
      if (count != 0) expected.insert(vntest::Gbk(n.name));
    }
    ASSERT_FALSE(expected.empty()) << "a keyword that finds something";
    // Against the scan the page is compared as a set, because the scan knows nothing of the
    // delivery order.
    EXPECT_EQ(expected, std::set<std::string>(upper.page.begin(), upper.page.end()));

    for (const std::u16string& keys : {c.lower, c.mixed}) {
      SCOPED_TRACE(::testing::Message()
                   << "keys " << vntest::Gbk(std::string(keys.begin(), keys.end())));
      const Typed other = type(c, keys);
      // Stops before the loop below could index past the end of the shorter list.
      ASSERT_EQ(upper.answers.size(), other.answers.size());
      for (size_t n = 0; n < upper.answers.size(); ++n) {
        EXPECT_EQ(upper.answers[n].isNull, other.answers[n].isNull) << n;
        EXPECT_EQ(upper.answers[n].resultCount, other.answers[n].resultCount) << n;
        EXPECT_EQ(upper.answers[n].next, other.answers[n].next) << n;
        EXPECT_EQ(upper.answers[n].nextCount, other.answers[n].nextCount) << n;
      }
      EXPECT_EQ(upper.delivered, other.delivered);
      // Between spellings the pages are compared as lists, so the order of the results must be the
      // same too.
      EXPECT_EQ(upper.page, other.page);
    }
  }
}
