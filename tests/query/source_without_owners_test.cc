// The small China sample with every "OWN" taken out, and a few records of
// real map data (Latin names, a point of interest of the whole map),
// built and searched through the exported functions: every record comes
// back with every field its source line has, its owner being its area's
// name, as the sample's own "OWN" says; and a Latin name is found by its
// pinyin initials and full pinyin. Expected records come from the source
// lines.
#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/query/sample_data_fixture.h"

namespace {

using namespace Velnar;
using Indexer::SourceFeature;
using Indexer::SourceLayer;

constexpr int kMaxResults = 200;

// Records that the sample lacks: areas and features named in Latin
// letters without pinyin, and a point of interest of the whole map (no
// area, so no owner either).
const char kExtraLines[] =
    "{\"type\":\"area\",\"code\":1,\"level\":0,\"name\":\"Goethe Land\","
    "\"bounds\":[10,50,11,51]}\n"
    "{\"type\":\"feature\",\"layer\":\"road\",\"name\":\"Goethestrasse\",\"admin\":1,"
    "\"lon\":10.5,\"lat\":50.5}\n"
    "{\"type\":\"feature\",\"layer\":\"poi\",\"category\":\"P101\",\"name\":\"Cafe Nord\","
    "\"admin\":1,\"lon\":10.25,\"lat\":50.25,\"attributes\":{\"ADD\":\"Nordweg 1\","
    "\"TEL\":\"0049-3055\"}}\n"
    "{\"type\":\"feature\",\"layer\":\"poi\",\"category\":\"P101\",\"name\":\"无主店\","
    "\"admin\":0,\"lon\":100.5,\"lat\":30.5,\"attributes\":{\"ADD\":\"无名路1号\","
    "\"TEL\":\"99887766\"}}\n";

// `line` without its "OWN" attribute (and the comma that joined it).
std::string WithoutOwner(std::string line) {
  const std::string key = "\"OWN\":\"";
  const size_t at = line.find(key);
  if (at == std::string::npos) return line;
  size_t end = at + key.size();
  while (end < line.size() && line[end] != '"') end += line[end] == '\\' ? 2 : 1;
  ++end;  // the closing quote
  if (end < line.size() && line[end] == ',') {
    line.erase(at, end + 1 - at);
  } else if (at > 0 && line[at - 1] == ',') {
    line.erase(at - 1, end - at + 1);
  } else {
    line.erase(at, end - at);
  }
  return line;
}

class SourceWithoutOwners : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string dir = vntest::SampleDirectory();
    std::ifstream in(dir + "/china.jsonl");
    if (!in) return;
    std::string line, stripped;
    while (std::getline(in, line)) stripped += WithoutOwner(line) + "\n";
    stripped += kExtraLines;
    std::istringstream text(stripped);
    state_ = new State;
    // Expected records come from the sample as written, its owners kept.
    state_->read = Indexer::ReadSourceFile(dir + "/china.jsonl", true, state_->original);
    std::istringstream extra(kExtraLines);
    Indexer::SourceData added;
    Indexer::ReadSource(extra, true, added);
    for (auto& a : added.areas) state_->original.areas.push_back(a);
    for (auto& f : added.features) state_->original.features.push_back(f);
    Indexer::BuildOptions options;
    options.strict = true;
    state_->configStatus = Indexer::LoadBuildConfig(dir + "/china.config.json", options.config);
    state_->summary =
        Indexer::BuildIndexDirectoryFromText(stripped, state_->dir.File("index"), options);
    state_->stripped = stripped;
  }
  static void TearDownTestSuite() {
    delete state_;
    state_ = nullptr;
  }
  void SetUp() override {
    if (state_ == nullptr) GTEST_SKIP() << "no prepared sample in " << vntest::SampleDirectory();
    ASSERT_TRUE(state_->read.ok);
    ASSERT_TRUE(state_->configStatus.ok()) << state_->configStatus.ToString();
    ASSERT_TRUE(state_->summary.ok) << state_->summary.error;
    ASSERT_EQ(std::string::npos, state_->stripped.find("\"OWN\""));
    h = VNSearchCreate();
  }
  void TearDown() override {
    if (h != nullptr) VNSearchDestroy(h);
  }

  void Configure(VN_SearchStatusType type, int inputMethod) {
    VNSearchSetSetting(h, vntest::SettingsFor(state_->dir.File("index"), inputMethod, kMaxResults));
    VNSearchSetType(h, type);
  }
  void SetArea(VN_AdaLevel level, int32_t code) {
    AdaInfo a{};
    a.adminCode = code;
    VNSearchSetAdaInfo(h, level, a);
  }
  std::vector<SearchResult> Results() {
    std::vector<SearchResult> r(kMaxResults);
    const short n = VNSearchGetResult(h, r.data());
    r.resize(n < 0 ? 0 : static_cast<size_t>(std::min<int>(n, kMaxResults)));
    return r;
  }

  // The name of area `code` in the source; empty for the root.
  static std::string AreaName(int32_t code) {
    for (const auto& a : state_->original.areas)
      if (a.code == code) return a.name;
    return "";
  }
  // The owner a record delivers: the source's "OWN", else its area's name.
  static std::string OwnerOf(const SourceFeature& f) {
    const std::string own = vntest::Attr(f, "OWN");
    return own.empty() ? AreaName(f.adminCode) : own;
  }

  struct State {
    vntest::TempDir dir;
    Indexer::SourceReadResult read;
    Indexer::SourceData original;
    VnBase::Status configStatus;
    Indexer::BuildSummary summary;
    std::string stripped;
  };
  static State* state_;
  void* h = nullptr;
};

SourceWithoutOwners::State* SourceWithoutOwners::state_ = nullptr;

// A record as "code|name|own|address|phone", in the code page (a keypad
// search of features delivers no area code: the public record fills it for
// area searches only).
std::string Row(const std::string& code, const std::string& name, const std::string& own,
                const std::string& address, const std::string& phone) {
  return code + "|" + name + "|" + own + "|" + address + "|" + phone;
}

std::string Row(const SearchResult& r) { return Row(r.code, r.name, r.own, r.address, r.phone); }

TEST_F(SourceWithoutOwners, EveryCrossroadComesBackComplete) {
  // Every road and area with crossroads: the crossings with their names,
  // code, area code and owner.
  std::map<std::pair<std::string, int32_t>, std::multiset<std::string>> expected;
  for (const SourceFeature& f : state_->original.features) {
    if (f.layer != SourceLayer::kCrossroad) continue;
    expected[{f.name, f.adminCode}].insert(
        Row("P898", vntest::Gbk(vntest::Attr(f, "xrd")), vntest::Gbk(OwnerOf(f)), "", ""));
  }
  ASSERT_FALSE(expected.empty());
  for (const auto& road : expected) {
    SCOPED_TRACE(road.first.first + " in " + std::to_string(road.first.second));
    RoadInfo info{};
    const std::u16string name = vntest::Utf16(road.first.first);
    std::copy(name.begin(), name.end(), info.roadName);
    VNSearchSetRoadInfo(h, info);
    SetArea(VN_ADA_LEVEL2, road.first.second);
    Configure(VN_SEARCH_CROSSROAD, 0);
    unsigned rc = 0, nc = 0;
    VNSearchStartAdvanced(h, rc, nc);
    std::multiset<std::string> delivered;
    for (const SearchResult& r : Results()) delivered.insert(Row(r));
    EXPECT_EQ(road.second, delivered);
  }
}

TEST_F(SourceWithoutOwners, EveryPointOfInterestComesBackComplete) {
  // Listed by area and category (the first kMaxResults of each): each
  // delivered record is one of the source's, with all its fields.
  std::map<std::pair<int32_t, int>, std::multiset<std::string>> expected;
  for (const SourceFeature& f : state_->original.features) {
    if (f.layer != SourceLayer::kPoi || f.adminCode == 0) continue;
    expected[{f.adminCode, vntest::DefaultCategoryOf(f)}].insert(
        Row(f.category, vntest::Gbk(f.name), vntest::Gbk(OwnerOf(f)),
            vntest::Gbk(vntest::Attr(f, "ADD")), vntest::Gbk(vntest::Attr(f, "TEL"))));
  }
  ASSERT_GT(expected.size(), 10u);
  size_t checked = 0;
  for (const auto& cell : expected) {
    SCOPED_TRACE("area " + std::to_string(cell.first.first) + ", category " +
                 std::to_string(cell.first.second));
    const int32_t area = cell.first.first;
    const bool top =
        std::any_of(state_->original.areas.begin(), state_->original.areas.end(),
                    [&](const Indexer::SourceArea& a) { return a.code == area && a.level == 0; });
    ASSERT_TRUE(area == 1 || !top) << "sample points of interest lie in districts";
    SetArea(area == 1 ? VN_ADA_LEVEL0 : VN_ADA_LEVEL2, area);
    VNSearchSetPOICategory(h, static_cast<short>(cell.first.second));
    Configure(VN_SEARCH_POI, 1);
    unsigned rc = 0, nc = 0;
    VNSearchStartAdvanced(h, rc, nc);
    const std::vector<SearchResult> results = Results();
    EXPECT_EQ(std::min<size_t>(cell.second.size(), kMaxResults), results.size());
    std::multiset<std::string> left = cell.second;
    for (const SearchResult& r : results) {
      auto it = left.find(Row(r));
      EXPECT_NE(left.end(), it) << "not a source record: " << Row(r);
      if (it != left.end()) left.erase(it);
      ++checked;
    }
  }
  EXPECT_GT(checked, 1000u);
}

TEST_F(SourceWithoutOwners, APointOfInterestOfTheWholeMapKeepsItsFields) {
  // No area, so no owner: the address and telephone still come back.
  Configure(VN_SEARCH_TELEPHONE, 0);
  VNSearchSetCountryID(h, 0);
  vntest::Start(h);
  ASSERT_EQ(1u, vntest::Step(h, u"99887766").resultCount);
  const std::vector<SearchResult> r = Results();
  ASSERT_EQ(1u, r.size());
  EXPECT_EQ(Row("P101", vntest::Gbk("无主店"), "", vntest::Gbk("无名路1号"), "99887766"),
            Row(r[0]));
}

TEST_F(SourceWithoutOwners, LatinNamesByInitialsAndFullPinyin) {
  const struct {
    VN_SearchStatusType type;
    int inputMethod;
    std::u16string keys;
    const char* name;
  } cases[] = {
      {VN_SEARCH_ADA, 1, u"GL", "Goethe Land"},
      {VN_SEARCH_ADA, 3, u"GOETHELAND", "Goethe Land"},
      {VN_SEARCH_ROAD, 1, u"G", "Goethestrasse"},
      {VN_SEARCH_ROAD, 3, u"GOETHESTRASSE", "Goethestrasse"},
      {VN_SEARCH_POI, 1, u"CN", "Cafe Nord"},
      {VN_SEARCH_POI, 3, u"CAFENORD", "Cafe Nord"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Areas over the whole map; features in their area.
    if (c.type == VN_SEARCH_ADA) {
      VNSearchSetCountryID(h, 0);
    } else {
      SetArea(VN_ADA_LEVEL0, 1);
    }
    VNSearchSetPOICategory(h, 1);
    Configure(c.type, c.inputMethod);
    vntest::Start(h);
    EXPECT_EQ(1u, vntest::Step(h, c.keys).resultCount);
    const std::vector<SearchResult> r = Results();
    ASSERT_EQ(1u, r.size());
    EXPECT_STREQ(c.name, r[0].name);
    if (c.type != VN_SEARCH_ADA) {
      EXPECT_STREQ("Goethe Land", r[0].own);
    }
  }
}

}  // namespace
