// A search answers from the files of one build from its start to the next:
// instances on one directory that another build replaces, instances of
// different search types side by side, and builds alternating under running
// searches. Every page is checked against a scan of the source of the set it
// came from.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/query/engine_fixture.h"
#include "tests/support/typed_text_rules.h"

namespace {

using namespace Velnar;

struct Area {
  int32_t code;
  const char* name;
  const char* pinyin;
};

struct Feature {
  bool road;
  std::string name, pinyin, tel;
};

// One source: its areas (all of level 0) and features (all in 北京市).
struct Source {
  std::vector<Area> areas;
  std::vector<Feature> features;

  std::string Text() const {
    std::string s;
    for (const Area& a : areas)
      s += "{\"type\":\"area\",\"code\":" + std::to_string(a.code) + ",\"level\":0,\"name\":\"" +
           a.name + "\",\"pinyin\":\"" + a.pinyin + "\",\"bounds\":[115,39,117,41]}\n";
    size_t n = 0;
    for (const Feature& f : features) {
      s += std::string("{\"type\":\"feature\",\"layer\":\"") + (f.road ? "road" : "poi") + "\"";
      if (!f.road) s += ",\"category\":\"P101\"";
      s += ",\"name\":\"" + f.name + "\",\"admin\":110000,\"lon\":" +
           std::to_string(116.0 + 0.001 * static_cast<double>(n++)) + ",\"lat\":40";
      s += ",\"attributes\":{\"pnm\":\"" + f.pinyin + "\",\"ENM\":\"" + f.pinyin + "\"";
      if (!f.tel.empty()) s += ",\"TEL\":\"" + f.tel + "\"";
      s += "}}\n";
    }
    return s;
  }
};

Feature Poi(const char* name, const char* pinyin, const char* tel) {
  return Feature{false, name, pinyin, tel};
}
Feature Road(const char* name, const char* pinyin) { return Feature{true, name, pinyin, ""}; }

// Two sources whose name ids name other things in the other one: B puts
// names without the keyword where A has it, and its areas are others.
Source SourceA() {
  Source s;
  s.areas = {{110000, "北京市", "BeiJingShi"}, {310000, "上海市", "ShangHaiShi"}};
  s.features = {Poi("东华社区居委会", "DongHuaSheQuJuWeiHui", "010-65110001"),
                Poi("北京饭店", "BeiJingFanDian", "010-65110002"),
                Poi("西华社区居委会", "XiHuaSheQuJuWeiHui", "010-65110003"),
                Poi("天坛公园", "TianTanGongYuan", "021-65110004"),
                Poi("南苑社区居委会", "NanYuanSheQuJuWeiHui", ""),
                Road("中路", "ZhongLu"),
                Road("张路", "ZhangLu"),
                Road("西街", "XiJie")};
  return s;
}

Source SourceB() {
  Source s;
  s.areas = {{110000, "北京市", "BeiJingShi"},
             {140000, "山西省", "ShanXiSheng"},
             {370000, "山东省", "ShanDongSheng"}};
  s.features = {Poi("长城饭店", "ChangChengFanDian", "010-77000001"),
                Poi("颐和园", "YiHeYuan", "010-77000002"),
                Poi("景山公园", "JingShanGongYuan", "021-77000003"),
                Poi("和平社区居委会", "HePingSheQuJuWeiHui", "010-77000004"),
                Poi("幸福社区居委会", "XingFuSheQuJuWeiHui", "010-77000005"),
                Poi("光明社区居委会", "GuangMingSheQuJuWeiHui", "010-77000006"),
                Poi("团结社区居委会", "TuanJieSheQuJuWeiHui", ""),
                Road("朱路", "ZhuLu"),
                Road("周路", "ZhouLu"),
                Road("赵路", "ZhaoLu"),
                Road("东街", "DongJie")};
  return s;
}

// A search through the exported functions: its settings and one keyword.
struct Search {
  const char* label;
  VN_SearchStatusType type;
  int inputMethod;
  std::u16string keyword;
};

const Search kArea{"area", VN_SEARCH_ADA, 1, u"S"};
const Search kRoad{"road", VN_SEARCH_ROAD, 1, u"ZL"};
const Search kPoi{"poi", VN_SEARCH_POI, 0, u"社区居委会"};
const Search kTelephone{"telephone", VN_SEARCH_TELEPHONE, 0, u"010"};
const Search kAll[] = {kArea, kRoad, kPoi, kTelephone};

// What a search answers: the count after its keyword and the page's names.
struct Page {
  unsigned count = 0;
  std::vector<std::string> names;
  bool operator==(const Page& o) const { return count == o.count && names == o.names; }
};

std::string Describe(const Page& p) {
  std::string s = std::to_string(p.count) + " [";
  for (const std::string& n : p.names) s += n + " ";
  return s + "]";
}

void PrintTo(const Page& p, std::ostream* out) { *out << Describe(p); }

bool HoldsInOrder(const std::u16string& text, const std::u16string& key) {
  size_t at = 0;
  for (char16_t c : key) {
    const size_t p = text.find(c, at);
    if (p == std::u16string::npos) return false;
    at = p + 1;
  }
  return true;
}

// The page a scan of `source` gives: every matching name (each search
// here matches fewer than a page holds), in the map's code page, sorted.
Page Expected(const Source& source, const Search& s) {
  Page p;
  if (s.type == VN_SEARCH_ADA) {
    for (const Area& a : source.areas)
      if (vntest::Initials(a.pinyin).compare(0, s.keyword.size(), s.keyword) == 0)
        p.names.push_back(vntest::Gbk(a.name));
  }
  for (const Feature& f : source.features) {
    bool match = false;
    if (s.type == VN_SEARCH_ROAD)
      match = f.road && vntest::Initials(f.pinyin).find(s.keyword) != std::u16string::npos;
    else if (s.type == VN_SEARCH_POI)
      match = !f.road && HoldsInOrder(vntest::Utf16(f.name), s.keyword);
    else if (s.type == VN_SEARCH_TELEPHONE)
      match = vntest::TelephoneDigits(f.tel).compare(0, s.keyword.size(), s.keyword) == 0 &&
              !f.tel.empty();
    if (match) p.names.push_back(vntest::Gbk(f.name));
  }
  p.count = static_cast<unsigned>(p.names.size());
  std::sort(p.names.begin(), p.names.end());
  return p;
}

Page Sorted(Page p) {
  std::sort(p.names.begin(), p.names.end());
  return p;
}

constexpr int kPageSize = 20;

// Starts `s` on `directory` and types its keyword; the count.
unsigned StartAndType(void* h, const std::string& directory, const Search& s) {
  VNSearchSetSetting(h, vntest::SettingsFor(directory, s.inputMethod, kPageSize));
  VNSearchSetType(h, s.type);
  VNSearchSetCountryID(h, 0);
  VNSearchSetPOICategory(h, 1);
  vntest::Start(h);
  return vntest::Step(h, s.keyword).resultCount;
}

// The names of the page of the search last typed, in page order.
std::vector<std::string> PageNames(void* h) {
  SearchResult results[kPageSize];
  std::memset(results, 0, sizeof results);
  const short n = VNSearchGetResult(h, results);
  std::vector<std::string> names;
  for (short i = 0; i < n; ++i)
    names.emplace_back(results[i].name, strnlen(results[i].name, sizeof results[i].name));
  return names;
}

Page RunSearch(void* h, const std::string& directory, const Search& s) {
  Page p;
  p.count = StartAndType(h, directory, s);
  p.names = PageNames(h);
  return p;
}

class OneIndexSet : public ::testing::Test {
 protected:
  void SetUp() override { directory = dir.File("index"); }

  void Install(const Source& source) {
    const Indexer::BuildSummary s =
        Indexer::BuildIndexDirectoryFromText(source.Text(), directory, Indexer::BuildOptions());
    ASSERT_TRUE(s.ok) << s.error;
  }

  vntest::TempDir dir;
  std::string directory;
};

TEST_F(OneIndexSet, EverySearchFindsWhatItsSourceHolds) {
  // The scan's answers are what each set gives, so that the tests below
  // tell the two sets apart.
  for (const Source& source : {SourceA(), SourceB()}) {
    Install(source);
    void* h = VNSearchCreate();
    for (const Search& s : kAll) {
      SCOPED_TRACE(s.label);
      const Page expected = Expected(source, s);
      ASSERT_GT(expected.count, 0u);
      EXPECT_EQ(Sorted(RunSearch(h, directory, s)), expected);
      EXPECT_FALSE(Expected(SourceA(), s) == Expected(SourceB(), s));
    }
    VNSearchDestroy(h);
  }
}

TEST_F(OneIndexSet, ASearchKeepsItsSetWhenAnotherInstanceStartsOnANewBuild) {
  Install(SourceA());
  void* poi = VNSearchCreate();
  void* area = VNSearchCreate();
  void* later = VNSearchCreate();
  const unsigned poiCount = StartAndType(poi, directory, kPoi);
  const unsigned areaCount = StartAndType(area, directory, kArea);
  // A map update installs set B in the same directory; another instance
  // starts a road search there, on B's map data.
  Install(SourceB());
  EXPECT_EQ(Sorted(RunSearch(later, directory, kRoad)), Expected(SourceB(), kRoad));
  // The searches started on A still deliver A's names.
  Page page{poiCount, PageNames(poi)};
  EXPECT_EQ(Sorted(page), Expected(SourceA(), kPoi)) << Describe(page);
  page = Page{areaCount, PageNames(area)};
  EXPECT_EQ(Sorted(page), Expected(SourceA(), kArea)) << Describe(page);
  // Keystrokes go on in A's set.
  Search shorter = kPoi;
  shorter.keyword = u"社区";
  page = Page{vntest::Step(poi, shorter.keyword).resultCount, PageNames(poi)};
  EXPECT_EQ(Sorted(page), Expected(SourceA(), shorter)) << Describe(page);
  // Their next start sees B.
  EXPECT_EQ(Sorted(RunSearch(poi, directory, kPoi)), Expected(SourceB(), kPoi));
  EXPECT_EQ(Sorted(RunSearch(area, directory, kArea)), Expected(SourceB(), kArea));
  for (void* h : {poi, area, later}) VNSearchDestroy(h);
}

TEST_F(OneIndexSet, InstancesOfDifferentTypesSideBySideAnswerAsAlone) {
  Install(SourceA());
  std::vector<Page> alone;
  {
    void* h = VNSearchCreate();
    for (const Search& s : kAll) alone.push_back(RunSearch(h, directory, s));
    VNSearchDestroy(h);
  }
  for (size_t i = 0; i < alone.size(); ++i)
    ASSERT_EQ(Sorted(alone[i]), Expected(SourceA(), kAll[i])) << kAll[i].label;

  // Three threads, each with its own instance, each going through the
  // four search types from another one on.
  constexpr int kThreads = 3;
  constexpr int kRounds = 40;
  std::vector<std::string> faults[kThreads];
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      void* h = VNSearchCreate();
      for (int r = 0; r < kRounds; ++r) {
        const size_t i = static_cast<size_t>(t + r) % alone.size();
        const Page page = RunSearch(h, directory, kAll[i]);
        if (!(page == alone[i]))
          faults[t].push_back(std::string(kAll[i].label) + ": " + Describe(page));
      }
      VNSearchDestroy(h);
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_TRUE(faults[t].empty()) << faults[t][0];
}

TEST_F(OneIndexSet, PagesUnderAlternatingBuildsComeFromOneSet) {
  const Source sources[] = {SourceA(), SourceB()};
  const Search searches[] = {kRoad, kPoi, kTelephone};
  Install(sources[0]);
  std::atomic<bool> done{false};
  constexpr int kThreads = 3;
  std::vector<std::string> faults[kThreads];
  unsigned fromSet[kThreads][2] = {};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      void* h = VNSearchCreate();
      for (size_t r = static_cast<size_t>(t); !done.load(); ++r) {
        const Search& s = searches[r % 3];
        const Page page = Sorted(RunSearch(h, directory, s));
        bool known = false;
        for (int set = 0; set < 2; ++set) {
          if (page == Expected(sources[set], s)) {
            ++fromSet[t][set];
            known = true;
          }
        }
        if (!known) faults[t].push_back(std::string(s.label) + ": " + Describe(page));
      }
      VNSearchDestroy(h);
    });
  }
  // Builds of the two sources in turn, for about two seconds, a new one
  // every 10 ms at most: a set-up survives a swap during each of its
  // attempts but its last (ChineseQuery::kOpenAttempts), and a sanitizer
  // build on a loaded machine makes a set-up slow.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  int builds = 0;
  while (std::chrono::steady_clock::now() < end || builds < 4) {
    const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(10);
    Install(sources[++builds % 2]);
    if (HasFatalFailure()) break;
    std::this_thread::sleep_until(next);
  }
  done = true;
  for (std::thread& th : threads) th.join();
  unsigned pages[2] = {};
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_TRUE(faults[t].empty())
        << faults[t].size() << " pages from neither set, first " << faults[t][0];
    pages[0] += fromSet[t][0];
    pages[1] += fromSet[t][1];
  }
  EXPECT_GT(pages[0] + pages[1], 0u);
  RecordProperty("builds", builds);
  RecordProperty("pages_of_a", static_cast<int>(pages[0]));
  RecordProperty("pages_of_b", static_cast<int>(pages[1]));
}

}  // namespace
