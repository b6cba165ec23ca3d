// Traditional and simplified Chinese characters as one: a small source
// holding names in both forms (臺北路 and 台北路, 長安街 and 长安街, ...)
// built twice, with the plain Chinese-character generator and with the
// folding one, and searched through the exported functions with either
// form typed. Every expected answer is a scan of the source lines: on the
// folding index over their folded texts, on the plain one over the names
// as written.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "indexer/builder/index_builder.h"
#include "indexer/builder/source_parser.h"
#include "indexer/check/index_check.h"
#include "keyword/hanzi_fold.h"
#include "tests/query/engine_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/typed_text_rules.h"

namespace {

using namespace Velnar;
using Indexer::SourceFeature;
using Indexer::SourceLayer;

constexpr int kMaxResults = 100;
constexpr int32_t kCounty = 710101;

// Roads, points of interest and the crossings of 臺北路 / 台北路 with
// 中山北路 and 長安街, each road written in both forms somewhere; points
// named with 乾 and 干, which are both simplified characters, and with 幹,
// the traditional form of 干.
const char kSource[] =
    R"({"type":"area","code":710000,"level":0,"name":"台湾省","pinyin":"TaiWanSheng","english":"Taiwan","bounds":[120.0,22.0,122.0,25.5]}
{"type":"area","code":710100,"parent":710000,"level":1,"name":"台北市","pinyin":"TaiBeiShi","english":"Taipei","bounds":[121.4,24.9,121.7,25.2]}
{"type":"area","code":710101,"parent":710100,"level":2,"name":"中正区","pinyin":"ZhongZhengQu","english":"Zhongzheng","bounds":[121.5,25.0,121.55,25.06]}
{"type":"feature","layer":"road","name":"臺北路","admin":710101,"points":[[121.51,25.03],[121.53,25.03]],"attributes":{"OWN":"中正区","pnm":"TaiBeiLu","ENM":"Taibei Road"}}
{"type":"feature","layer":"road","name":"台北路","admin":710101,"points":[[121.51,25.04],[121.53,25.04]],"attributes":{"OWN":"中正区","pnm":"TaiBeiLu","ENM":"Taibei Road"}}
{"type":"feature","layer":"road","name":"台北東路","admin":710101,"points":[[121.52,25.05],[121.54,25.05]],"attributes":{"OWN":"中正区","pnm":"TaiBeiDongLu","ENM":"Taibei East Road"}}
{"type":"feature","layer":"road","name":"長安街","admin":710101,"points":[[121.52,25.01],[121.52,25.05]],"attributes":{"OWN":"中正区","pnm":"ChangAnJie","ENM":"Chang'an Street"}}
{"type":"feature","layer":"road","name":"长安街","admin":710101,"points":[[121.53,25.01],[121.53,25.05]],"attributes":{"OWN":"中正区","pnm":"ChangAnJie","ENM":"Chang'an Street"}}
{"type":"feature","layer":"road","name":"中山北路","admin":710101,"points":[[121.51,25.01],[121.51,25.05]],"attributes":{"OWN":"中正区","pnm":"ZhongShanBeiLu","ENM":"Zhongshan North Road"}}
{"type":"feature","layer":"road","name":"裡仁路","admin":710101,"points":[[121.50,25.02],[121.52,25.02]],"attributes":{"OWN":"中正区","pnm":"LiRenLu","ENM":"Liren Road"}}
{"type":"feature","layer":"road","name":"里仁路","admin":710101,"points":[[121.50,25.021],[121.52,25.021]],"attributes":{"OWN":"中正区","pnm":"LiRenLu","ENM":"Liren Road"}}
{"type":"feature","layer":"poi","category":"P101","name":"臺灣銀行","admin":710101,"lon":121.512,"lat":25.032,"attributes":{"OWN":"中正区","pnm":"TaiWanYinHang","ENM":"Bank of Taiwan"}}
{"type":"feature","layer":"poi","category":"P101","name":"台湾银行","admin":710101,"lon":121.513,"lat":25.033,"attributes":{"OWN":"中正区","pnm":"TaiWanYinHang","ENM":"Bank of Taiwan"}}
{"type":"feature","layer":"poi","category":"P101","name":"台灣kfc","admin":710101,"lon":121.514,"lat":25.034,"attributes":{"OWN":"中正区","pnm":"TaiWanKfc","ENM":"Taiwan KFC"}}
{"type":"feature","layer":"poi","category":"P101","name":"長城飯店","admin":710101,"lon":121.515,"lat":25.035,"attributes":{"OWN":"中正区","pnm":"ChangChengFanDian","ENM":"Great Wall Hotel"}}
{"type":"feature","layer":"poi","category":"P101","name":"北京站","admin":710101,"lon":121.516,"lat":25.036,"attributes":{"OWN":"中正区","pnm":"BeiJingZhan","ENM":"Beijing Station"}}
{"type":"feature","layer":"poi","category":"P101","name":"乾县人民医院","admin":710101,"lon":121.517,"lat":25.037,"attributes":{"OWN":"中正区","pnm":"QianXianRenMinYiYuan","ENM":"Qianxian Hospital"}}
{"type":"feature","layer":"poi","category":"P101","name":"余干县城市社区","admin":710101,"lon":121.518,"lat":25.038,"attributes":{"OWN":"中正区","pnm":"YuGanXianChengShiSheQu","ENM":"Yugan Community"}}
{"type":"feature","layer":"poi","category":"P101","name":"乾华园社区","admin":710101,"lon":121.519,"lat":25.039,"attributes":{"OWN":"中正区","pnm":"QianHuaYuanSheQu","ENM":"Qianhuayuan Community"}}
{"type":"feature","layer":"poi","category":"P101","name":"干华园","admin":710101,"lon":121.520,"lat":25.040,"attributes":{"OWN":"中正区","pnm":"GanHuaYuan","ENM":"Ganhuayuan"}}
{"type":"feature","layer":"poi","category":"P101","name":"幹華園","admin":710101,"lon":121.521,"lat":25.041,"attributes":{"OWN":"中正区","pnm":"GanHuaYuan","ENM":"Ganhuayuan"}}
{"type":"feature","layer":"crossroad","name":"臺北路","admin":710101,"lon":121.51,"lat":25.03,"attributes":{"OWN":"中正区","ENM":"Taibei Road","xrd":"中山北路","pxrd":"ZhongShanBeiLu","exrd":"Zhongshan North Road"}}
{"type":"feature","layer":"crossroad","name":"中山北路","admin":710101,"lon":121.51,"lat":25.03,"attributes":{"OWN":"中正区","ENM":"Zhongshan North Road","xrd":"臺北路","pxrd":"TaiBeiLu","exrd":"Taibei Road"}}
{"type":"feature","layer":"crossroad","name":"台北路","admin":710101,"lon":121.52,"lat":25.04,"attributes":{"OWN":"中正区","ENM":"Taibei Road","xrd":"長安街","pxrd":"ChangAnJie","exrd":"Chang'an Street"}}
{"type":"feature","layer":"crossroad","name":"長安街","admin":710101,"lon":121.52,"lat":25.04,"attributes":{"OWN":"中正区","ENM":"Chang'an Street","xrd":"台北路","pxrd":"TaiBeiLu","exrd":"Taibei Road"}}
{"type":"feature","layer":"crossroad","name":"台北路","admin":710101,"lon":121.52,"lat":25.04,"attributes":{"OWN":"中正区","ENM":"Taibei Road","xrd":"長安街","pxrd":"ChangAnJie","exrd":"Chang'an Street"}}
{"type":"feature","layer":"crossroad","name":"台北東路","admin":710101,"lon":121.52,"lat":25.05,"attributes":{"OWN":"中正区","ENM":"Taibei East Road","xrd":"長安街","pxrd":"ChangAnJie","exrd":"Chang'an Street"}}
)";

// The text of the Chinese-character index for a name or a typed keyword:
// a-z upper-cased, and on a folding index every character folded.
std::u16string IndexText(const std::u16string& s, bool folding) {
  std::u16string t = s;
  for (char16_t& c : t) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    if (folding) c = Query::Internal::FoldHanzi(c);
  }
  return t;
}

std::string Utf8(const std::u16string& s) {
  std::vector<char> b(4 * s.size() + 1);
  if (!WcharToMbyte(65001, s.c_str(), b.data(), static_cast<unsigned>(b.size()))) return "?";
  return b.data();
}

// A name as delivered (GBK) in 16-bit units.
std::u16string FromGbk(const std::string& gbk) {
  std::vector<char16_t> w(gbk.size() + 1);
  if (!MbyteToWchar(936, gbk.c_str(), w.data(), static_cast<unsigned>(2 * w.size()))) return u"?";
  return w.data();
}

class FoldingSearch : public ::testing::TestWithParam<bool> {
 protected:
  static void SetUpTestSuite() {
    std::istringstream in(kSource);
    ASSERT_TRUE(Indexer::ReadSource(in, true, source_).ok);
    dir_ = new vntest::TempDir();
    for (bool folding : {false, true}) {
      Indexer::BuildOptions options;
      options.strict = true;
      if (folding) options.config.hanzi.name = "CHN-hanzi-fold-gb-vordex";
      const Indexer::BuildSummary s =
          Indexer::BuildIndexDirectoryFromText(kSource, Directory(folding), options);
      ASSERT_TRUE(s.ok) << s.error;
    }
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string Directory(bool folding) { return dir_->File(folding ? "folding" : "plain"); }

  void SetUp() override {
    // Every traditional form used here survives the map data's code page.
    for (const SourceFeature& f : source_.features)
      ASSERT_FALSE(vntest::Gbk(f.name).empty()) << f.name;
    h = VNSearchCreate();
  }
  void TearDown() override { VNSearchDestroy(h); }

  bool Folding() const { return GetParam(); }

  void Configure(VN_SearchStatusType type) {
    VNSearchSetSetting(h, vntest::SettingsFor(Directory(Folding()), 0, kMaxResults));
    VNSearchSetType(h, type);
  }

  std::multiset<std::string> Results() {
    std::vector<SearchResult> r(kMaxResults);
    const short n = VNSearchGetResult(h, r.data());
    std::multiset<std::string> names;
    for (short i = 0; i < n && i < kMaxResults; ++i) names.insert(r[i].name);
    return names;
  }

  // The names of `layer` (points of interest: category 1) holding the
  // typed keyword's terms in order, as written (in GBK, as delivered).
  // `folding`: over the folded texts with the keyword folded.
  static std::multiset<std::string> Scan(SourceLayer layer, const std::u16string& typed,
                                         bool folding) {
    std::vector<std::u16string> all;
    for (const SourceFeature& f : source_.features)
      all.push_back(IndexText(vntest::Utf16(f.name), folding));
    const std::u16string key = folding ? IndexText(typed, true) : typed;
    const std::vector<std::u16string> terms =
        vntest::HanziSegments(key, [&](const std::u16string& p) {
          unsigned n = 0;  // every position of every text is marked
          for (const std::u16string& t : all)
            for (size_t at = t.find(p); at != std::u16string::npos; at = t.find(p, at + 1)) ++n;
          return n;
        });
    std::multiset<std::string> names;
    for (size_t i = 0; i < source_.features.size(); ++i) {
      const SourceFeature& f = source_.features[i];
      if (f.layer == layer && vntest::HoldsInOrder(all[i], terms))
        names.insert(vntest::Gbk(f.name));
    }
    return names;
  }

  static Indexer::SourceData source_;
  static vntest::TempDir* dir_;
  void* h = nullptr;
};

Indexer::SourceData FoldingSearch::source_;
vntest::TempDir* FoldingSearch::dir_ = nullptr;

TEST_P(FoldingSearch, EitherFormTypedFindsEitherFormWritten) {
  const struct {
    VN_SearchStatusType type;
    const char16_t* typed;
  } cases[] = {
      {VN_SEARCH_ROAD, u"臺北"},   {VN_SEARCH_ROAD, u"台北"},    {VN_SEARCH_ROAD, u"臺北路"},
      {VN_SEARCH_ROAD, u"台北东"}, {VN_SEARCH_ROAD, u"長安街"},  {VN_SEARCH_ROAD, u"长安"},
      {VN_SEARCH_ROAD, u"裡仁"},   {VN_SEARCH_ROAD, u"里仁路"},  {VN_SEARCH_ROAD, u"中山"},
      {VN_SEARCH_POI, u"臺灣"},    {VN_SEARCH_POI, u"台湾银行"}, {VN_SEARCH_POI, u"长城"},
      {VN_SEARCH_POI, u"灣KFC"},   {VN_SEARCH_POI, u"湾kfc"},
  };
  unsigned differ = 0;
  for (const auto& c : cases) {
    const std::u16string typed = c.typed;
    SCOPED_TRACE(Utf8(typed));
    const SourceLayer layer = c.type == VN_SEARCH_ROAD ? SourceLayer::kRoad : SourceLayer::kPoi;
    const std::multiset<std::string> expected = Scan(layer, typed, Folding());
    VNSearchSetPOICategory(h, 1);
    Configure(c.type);
    vntest::Start(h);
    const vntest::KeyAnswer a = vntest::Step(h, typed);
    EXPECT_EQ(expected.size(), a.resultCount);
    // The names as the map data writes them, not their folded texts.
    EXPECT_EQ(expected, Results());
    if (Folding()) {
      EXPECT_FALSE(expected.empty());
    }
    differ += expected != Scan(layer, typed, !Folding());
  }
  // Most keywords find other names on the other index.
  EXPECT_GE(differ, 10u);
}

// The areas' Chinese-character index folds as the names' index does: an
// area typed in either form is found on the folding index, as written on
// the plain one, at each level under its parent.
TEST_P(FoldingSearch, AreasTypedInEitherForm) {
  const struct {
    int32_t parent;  // 0: the whole map
    VN_AdaLevel level;
    const char16_t* typed;
  } cases[] = {
      {0, VN_ADA_LEVEL0, u"臺灣"},        {0, VN_ADA_LEVEL0, u"台湾省"},
      {0, VN_ADA_LEVEL0, u"臺灣省"},      {710000, VN_ADA_LEVEL0, u"臺北"},
      {710000, VN_ADA_LEVEL0, u"台北市"}, {710100, VN_ADA_LEVEL1, u"中正區"},
      {710100, VN_ADA_LEVEL1, u"中正区"},
  };
  unsigned differ = 0;
  for (const auto& c : cases) {
    const std::u16string typed = c.typed;
    SCOPED_TRACE(Utf8(typed));
    // The areas listed under the parent holding the typed characters in
    // order (each its own term: too few areas for a longer one).
    auto scan = [&](bool folding) {
      std::multiset<std::string> names;
      const std::u16string key = IndexText(typed, folding);
      std::vector<std::u16string> terms;
      for (char16_t u : key) terms.push_back(std::u16string(1, u));
      for (const Indexer::SourceArea& a : source_.areas) {
        if (a.parentCode == c.parent &&
            vntest::HoldsInOrder(IndexText(vntest::Utf16(a.name), folding), terms))
          names.insert(vntest::Gbk(a.name));
      }
      return names;
    };
    const std::multiset<std::string> expected = scan(Folding());
    if (c.parent == 0) {
      VNSearchSetCountryID(h, 0);
    } else {
      AdaInfo a{};
      a.adminCode = c.parent;
      VNSearchSetAdaInfo(h, c.level, a);
    }
    Configure(VN_SEARCH_ADA);
    vntest::Start(h);
    const vntest::KeyAnswer step = vntest::Step(h, typed);
    EXPECT_EQ(expected.size(), step.resultCount);
    EXPECT_EQ(expected, Results());
    if (Folding()) {
      EXPECT_EQ(1u, expected.size());
    }
    differ += expected != scan(!Folding());
  }
  EXPECT_EQ(4u, differ) << "the keywords with a traditional character";
}

TEST_P(FoldingSearch, SimplifiedCharactersAreFoundOnlyAsWritten) {
  // 乾 and 干 are both GB2312 characters: neither finds the other, on either
  // index. 幹 (traditional) is found by 干 on the folding index only.
  const struct {
    const char16_t* typed;
    char16_t mustNotHold;  // no result's name holds it
  } cases[] = {
      {u"乾县", u'干'},   {u"乾", u'干'},     {u"干", u'乾'},
      {u"干华园", u'乾'}, {u"乾华园", u'干'}, {u"幹華", u'乾'},
  };
  for (const auto& c : cases) {
    const std::u16string typed = c.typed;
    SCOPED_TRACE(Utf8(typed));
    const std::multiset<std::string> expected = Scan(SourceLayer::kPoi, typed, Folding());
    VNSearchSetPOICategory(h, 1);
    Configure(VN_SEARCH_POI);
    vntest::Start(h);
    EXPECT_EQ(expected.size(), vntest::Step(h, typed).resultCount);
    const std::multiset<std::string> found = Results();
    EXPECT_EQ(expected, found);
    EXPECT_FALSE(found.empty());
    for (const std::string& name : found)
      EXPECT_EQ(std::u16string::npos, FromGbk(name).find(c.mustNotHold)) << Utf8(FromGbk(name));
  }
  // The names written with 乾 or 干 are found as written, folding or not.
  for (const char16_t* typed : {u"乾县", u"乾华园", u"余干"})
    EXPECT_EQ(Scan(SourceLayer::kPoi, typed, false), Scan(SourceLayer::kPoi, typed, true));
  // 干 finds 幹華園 on the folding index, not on the plain one.
  EXPECT_EQ(Folding() ? 3u : 2u, Scan(SourceLayer::kPoi, u"干", Folding()).size());
}

TEST_P(FoldingSearch, CrossingsOfARoadTypedInTheOtherForm) {
  // 台北路 is written 臺北路 at one crossing: the folding index finds both
  // crossings whichever form is typed, the plain one the crossings written
  // as typed.
  for (const char16_t* road : {u"台北路", u"臺北路", u"長安街", u"长安街"}) {
    const std::u16string typed = road;
    SCOPED_TRACE(Utf8(typed));
    std::set<std::tuple<int32_t, int32_t, std::string>> crossings;
    std::multiset<std::string> expected;
    for (const SourceFeature& f : source_.features) {
      if (f.layer != SourceLayer::kCrossroad || f.adminCode != kCounty) continue;
      const std::u16string name = vntest::Utf16(f.name);
      if (Folding() ? IndexText(name, true) != IndexText(typed, true) : name != typed) continue;
      std::string xrd;
      for (const auto& a : f.attributes)
        if (a.key == "xrd") xrd = a.value;
      // One crossing at one place is delivered once.
      const auto key = std::make_tuple(static_cast<int32_t>(f.points[0].lon * 1000000.0),
                                       static_cast<int32_t>(f.points[0].lat * 1000000.0), xrd);
      if (crossings.insert(key).second) expected.insert(vntest::Gbk(xrd));
    }
    RoadInfo info{};
    std::copy(typed.begin(), typed.end(), info.roadName);
    VNSearchSetRoadInfo(h, info);
    AdaInfo area{};
    area.adminCode = kCounty;
    VNSearchSetAdaInfo(h, VN_ADA_LEVEL2, area);
    Configure(VN_SEARCH_CROSSROAD);
    vntest::Start(h);
    EXPECT_EQ(expected, Results());
    EXPECT_EQ(expected.size(), vntest::Step(h, u"").resultCount);
  }
}

TEST_P(FoldingSearch, DeepCheckVerifiesTheIndex) {
  const VnBase::Status r = Indexer::CheckIndexDirectory(Directory(Folding()), nullptr, true);
  EXPECT_TRUE(r.ok()) << r.file() << ": " << r.message();
}

INSTANTIATE_TEST_SUITE_P(Indexes, FoldingSearch, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? "Folding" : "Plain";
                         });

}  // namespace
