// The hand-made OpenStreetMap fixture (tests/data/osm_fixture.osm) imported
// with the China configuration, built and searched through the exported
// functions. What each record must be is written out below from the
// fixture's tags; every search answer is checked against those records.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/importer/imported_index.h"
#include "tests/support/source_dir.h"
#include "tests/support/typed_text_rules.h"

namespace {

using Indexer::SourceFeature;
using Indexer::SourceLayer;
using vntest::Search;

constexpr int32_t kProvince = 990000;
constexpr int32_t kCity = 990100;
constexpr int32_t kEast = 990101;
// The west district has no code tag: the derived code of relation 3004.
constexpr int32_t kWest = 1000003004;

// A feature as the fixture's tags make it: its layer, name, category, the
// area it lies in, its pinyin (as the builder derives it), and its English
// name, telephone and address.
struct Expected {
  SourceLayer layer;
  const char* name;
  const char* category;
  int32_t admin;
  const char* pinyin;
  const char* english;
  const char* phone;
  const char* address;
};

const Expected kFeatures[] = {
    // Ways 2001 and 2002 share node 102: one road.
    {SourceLayer::kRoad, "解放路", "", kEast, "JieFangLu", "Jiefang Road", "", ""},
    {SourceLayer::kRoad, "中山路", "", kEast, "ZhongShanLu", "Zhongshan Road", "", ""},
    {SourceLayer::kRoad, "环城路", "", kEast, "HuanChengLu", "Ring Road", "", ""},
    // The same name in the other district: a road of its own.
    {SourceLayer::kRoad, "中山路", "", kWest, "ZhongShanLu", "Zhongshan Road", "", ""},
    {SourceLayer::kPoi, "全聚德烤鸭店", "P101", kEast, "QuanJuDeKaoYaDian", "Quanjude Roast Duck",
     "0571-65112418", "解放路30号"},
    {SourceLayer::kPoi, "青山宾馆", "P201", kWest, "QingShanBinGuan", "Qingshan Hotel",
     "0571-88886666", "西岭区中山路8号"},
    // Only name:zh-Hant: the name in traditional characters.
    {SourceLayer::kPoi, "臺北書店", "P399", kEast, "TaiBeiShuDian", "", "", ""},
    // name:zh-Hans wins over name.
    {SourceLayer::kPoi, "东湖公园", "P411", kEast, "DongHuGongYuan", "Donghu Park", "", ""},
    {SourceLayer::kPoi, "解放路站", "P505", kEast, "JieFangLuZhan", "", "", ""},
    // Outside every boundary: the root.
    {SourceLayer::kPoi, "海岛灯塔", "P401", 0, "HaiDaoDengTa", "Island Lighthouse", "", ""},
    // In the province, outside the city.
    {SourceLayer::kPoi, "青山中学", "P701", kProvince, "QingShanZhongXue", "", "", ""},
    // A closed way and a multipolygon relation.
    {SourceLayer::kPoi, "东湖医院", "P601", kEast, "DongHuYiYuan", "Donghu Hospital",
     "0571-12345678", ""},
    {SourceLayer::kPoi, "西岭森林公园", "P411", kWest, "XiLingSenLinGongYuan", "Xiling Forest Park",
     "", ""},
};

struct ExpectedArea {
  int32_t code;
  int32_t parent;
  int32_t level;
  const char* name;
  const char* pinyin;
  const char* english;
};

const ExpectedArea kAreas[] = {
    {kProvince, 0, 0, "青山省", "QingShanSheng", "Qingshan Province"},
    {kCity, kProvince, 1, "青山市", "QingShanShi", "Qingshan City"},
    {kEast, kCity, 2, "东湖区", "DongHuQu", "Donghu District"},
    {kWest, kCity, 2, "西岭区", "XiLingQu", "Xiling District"},
};

// The crossroads: 解放路 meets 中山路 at one node and 环城路 at two, one
// record each way for each pair.
const std::multiset<std::pair<std::string, std::string>> kCrossroads = {
    {"解放路", "中山路"}, {"中山路", "解放路"}, {"解放路", "环城路"}, {"环城路", "解放路"}};

class OsmFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    index_ =
        new vntest::ImportedIndex(vntest::SourceDir() + "/tests/data/osm_fixture.osm", "china");
  }
  static void TearDownTestSuite() { delete index_; }
  void SetUp() override { ASSERT_TRUE(index_->Built()) << index_->Why(); }

  static std::string Gbk(const std::string& utf8) { return vntest::InCodePage(utf8, 936); }

  static vntest::ImportedIndex* index_;
};

vntest::ImportedIndex* OsmFixture::index_ = nullptr;

TEST_F(OsmFixture, ImportsEveryNamedFeatureAsItsTagsSay) {
  const Importer::ImportCounts& c = index_->import.counts;
  EXPECT_EQ(4u, c.areas);
  EXPECT_EQ(4u, c.roads);
  EXPECT_EQ(5u, c.roadWays);
  EXPECT_EQ(2u, c.crossroads);
  EXPECT_EQ(9u, c.poiNodes + c.poiWays + c.poiAreas);
  EXPECT_TRUE(index_->import.notes.empty());

  std::multiset<std::string> expected, imported;
  for (const Expected& e : kFeatures) {
    expected.insert(std::to_string(static_cast<int>(e.layer)) + "|" + e.name + "|" + e.category +
                    "|" + std::to_string(e.admin) + "|" + e.english + "|" + e.phone + "|" +
                    e.address);
  }
  std::multiset<std::pair<std::string, std::string>> crossroads;
  for (const SourceFeature& f : index_->source.features) {
    if (f.layer == SourceLayer::kCrossroad) {
      crossroads.insert({f.name, vntest::Attribute(f, "xrd")});
      EXPECT_EQ(kEast, f.adminCode) << f.name;
      EXPECT_EQ("东湖区", vntest::Attribute(f, "OWN"));
      continue;
    }
    imported.insert(std::to_string(static_cast<int>(f.layer)) + "|" + f.name + "|" + f.category +
                    "|" + std::to_string(f.adminCode) + "|" + vntest::Attribute(f, "ENM") + "|" +
                    vntest::Attribute(f, "TEL") + "|" + vntest::Attribute(f, "ADD"));
    // Its area's name, none in the root.
    std::string own;
    for (const ExpectedArea& a : kAreas)
      if (a.code == f.adminCode) own = a.name;
    EXPECT_EQ(own, vntest::Attribute(f, "OWN")) << f.name;
  }
  EXPECT_EQ(expected, imported);
  EXPECT_EQ(kCrossroads, crossroads);

  ASSERT_EQ(std::size(kAreas), index_->source.areas.size());
  for (size_t i = 0; i < std::size(kAreas); ++i) {
    const Indexer::SourceArea& a = index_->source.areas[i];
    EXPECT_EQ(kAreas[i].code, a.code);
    EXPECT_EQ(kAreas[i].parent, a.parentCode) << a.name;
    EXPECT_EQ(kAreas[i].level, a.level) << a.name;
    EXPECT_EQ(kAreas[i].name, a.name);
    EXPECT_EQ(kAreas[i].english, a.english);
  }
  // Bounds from the boundary ways: the east district is 120.5 .. 120.8 E,
  // 30.2 .. 30.8 N.
  const Indexer::SourceArea& east = index_->source.areas[2];
  EXPECT_DOUBLE_EQ(120.5, east.southWest.lon);
  EXPECT_DOUBLE_EQ(30.2, east.southWest.lat);
  EXPECT_DOUBLE_EQ(120.8, east.northEast.lon);
  EXPECT_DOUBLE_EQ(30.8, east.northEast.lat);
}

// The keywords a name allows by each input method: the name itself, its
// pinyin initials and full pinyin, its English words.
std::vector<std::pair<int, std::u16string>> Keywords(const Expected& e) {
  std::vector<std::pair<int, std::u16string>> keys = {
      {0, vntest::Utf16Of(e.name)},
      {1, vntest::Initials(e.pinyin)},
      {3, vntest::FullPinyin(e.pinyin)},
  };
  if (*e.english != '\0') keys.push_back({2, vntest::EnglishWords(e.english)});
  return keys;
}

TEST_F(OsmFixture, EveryFeatureIsFoundByEachInputMethodItsNamesAllow) {
  if (index_->summary.derivedPinyin == 0) GTEST_SKIP() << "a builder without ICU derives no pinyin";
  for (const Expected& e : kFeatures) {
    for (const auto& key : Keywords(e)) {
      SCOPED_TRACE(std::string(e.name) + " by input method " + std::to_string(key.first));
      Search s;
      s.type = e.layer == SourceLayer::kRoad ? VN_SEARCH_ROAD : VN_SEARCH_POI;
      s.inputMethod = key.first;
      s.keyword = key.second;
      s.level = 2;
      s.adminCode = e.admin;
      if (e.admin == 0 || e.admin == kProvince) s.level = e.admin == 0 ? -1 : 0;
      if (e.layer == SourceLayer::kPoi) s.category = static_cast<short>(e.category[1] - '0');
      // An English search delivers the English name.
      const std::string shown = key.first == 2 ? e.english : e.name;
      EXPECT_TRUE(vntest::Holds(vntest::ResultNames(index_->Directory(), s), Gbk(shown)));
    }
  }
}

TEST_F(OsmFixture, TraditionalNameIsFoundByItsSimplifiedForm) {
  // The China configuration's Chinese-character index folds traditional
  // characters: 臺北書店 is typed 台北书店 too.
  Search s;
  s.category = 3;
  s.keyword = u"台北书店";
  EXPECT_TRUE(vntest::Holds(vntest::ResultNames(index_->Directory(), s), Gbk("臺北書店")));
}

TEST_F(OsmFixture, TelephoneNumbersFindTheirPointsOfInterest) {
  for (const Expected& e : kFeatures) {
    if (*e.phone == '\0') continue;
    SCOPED_TRACE(e.name);
    Search s;
    s.type = VN_SEARCH_TELEPHONE;
    s.keyword = vntest::TelephoneDigits(e.phone);
    EXPECT_EQ(std::vector<std::string>{Gbk(e.name)}, vntest::ResultNames(index_->Directory(), s));
  }
}

TEST_F(OsmFixture, AnAreaHoldsExactlyTheFeaturesPlacedInItOrBelow) {
  // Each area, and the root: the names of the features found by the hanzi
  // of every name are those whose area is it or lies below it.
  auto below = [](int32_t admin, int32_t area) {
    for (int32_t a = admin; a != 0;) {
      if (a == area) return true;
      const ExpectedArea* found = nullptr;
      for (const ExpectedArea& x : kAreas)
        if (x.code == a) found = &x;
      a = found == nullptr ? 0 : found->parent;
    }
    return area == 0;
  };
  for (const ExpectedArea* area : {&kAreas[0], &kAreas[1], &kAreas[2], &kAreas[3],
                                   static_cast<const ExpectedArea*>(nullptr)}) {
    const int32_t code = area == nullptr ? 0 : area->code;
    SCOPED_TRACE(code);
    for (const Expected& e : kFeatures) {
      Search s;
      s.type = e.layer == SourceLayer::kRoad ? VN_SEARCH_ROAD : VN_SEARCH_POI;
      s.keyword = vntest::Utf16Of(e.name);
      s.level = area == nullptr ? -1 : area->level;
      s.adminCode = code;
      if (e.layer == SourceLayer::kPoi) s.category = static_cast<short>(e.category[1] - '0');
      // Roads of one name in two areas: count those that lie below.
      size_t expected = 0;
      for (const Expected& other : kFeatures) {
        expected +=
            std::string(other.name) == e.name && other.layer == e.layer && below(other.admin, code);
      }
      const std::vector<std::string> names = vntest::ResultNames(index_->Directory(), s);
      EXPECT_EQ(expected, static_cast<size_t>(std::count(names.begin(), names.end(), Gbk(e.name))))
          << e.name;
    }
  }
}

TEST_F(OsmFixture, CategoriesAreTheTablesOnly) {
  // A point of interest is found in its category's search and in no other.
  for (const Expected& e : kFeatures) {
    if (e.layer != SourceLayer::kPoi) continue;
    for (short category = 1; category <= 9; ++category) {
      Search s;
      s.keyword = vntest::Utf16Of(e.name);
      s.category = category;
      const bool found = vntest::Holds(vntest::ResultNames(index_->Directory(), s), Gbk(e.name));
      EXPECT_EQ(category == e.category[1] - '0', found) << e.name << " in " << category;
    }
  }
}

TEST_F(OsmFixture, CrossroadsOfARoadAreItsCrossingRoads) {
  std::map<std::string, std::set<std::string>> crossing;
  for (const auto& c : kCrossroads) crossing[c.first].insert(c.second);
  for (const auto& road : crossing) {
    SCOPED_TRACE(road.first);
    Search s;
    s.type = VN_SEARCH_CROSSROAD;
    s.level = 2;
    s.adminCode = kEast;
    s.road = vntest::Utf16Of(road.first);
    std::set<std::string> expected;
    for (const std::string& other : road.second) expected.insert(Gbk(other));
    const std::vector<std::string> names = vntest::ResultNames(index_->Directory(), s);
    EXPECT_EQ(expected, std::set<std::string>(names.begin(), names.end()));
    EXPECT_EQ(expected.size(), names.size()) << "one crossroad per pair of roads";
  }
}

TEST_F(OsmFixture, AreasAreFoundByTheirPinyinInitials) {
  if (index_->summary.derivedPinyin == 0) GTEST_SKIP() << "a builder without ICU derives no pinyin";
  for (const ExpectedArea& a : kAreas) {
    Search s;
    s.type = VN_SEARCH_ADA;
    s.inputMethod = 1;
    s.keyword = vntest::Initials(a.pinyin);
    // The areas listed are the children of the area chosen.
    for (const ExpectedArea& parent : kAreas) {
      if (parent.code != a.parent) continue;
      s.level = parent.level;
      s.adminCode = parent.code;
    }
    EXPECT_TRUE(vntest::Holds(vntest::ResultNames(index_->Directory(), s), Gbk(a.name))) << a.name;
  }
}

}  // namespace
