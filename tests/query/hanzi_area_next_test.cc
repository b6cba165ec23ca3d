// The characters after a Chinese-character keyword and its count in an
// area when the area term followers file (ZW_anx.idx) answers them,
// against a brute-force scan of the source texts, through the exported
// functions: a province and a city (each with a section of its own), a
// district (its city's section: not served), categories and roads,
// keywords matched in the area by as many names as the threshold and by
// one fewer; and the same answers from copies of the directory without the
// file, with it cut and with its area table damaged, which the check
// refuses.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "indexer/check/index_check.h"
#include "mapdata/feature_range_list.h"
#include "sfx/area_term_next_file.h"
#include "sfx/area_term_next_format.h"
#include "tests/query/generated_index.h"
#include "tests/query/generated_source.h"
#include "tests/query/sample_data_fixture.h"
#include "tests/support/result_order_oracle.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace Velnar;
using namespace vntest::generated;

constexpr unsigned kThreshold = 30;

// 焱 in exactly kThreshold names of the city 110100 (its two districts),
// 垚 in one fewer, each followed by 林 and one of three characters, over
// roads and categories; a few more of each in the other province.
constexpr char16_t kAt = u'焱', kBelow = u'垚';

void AddCounted(std::vector<Feature>& out, char16_t first, unsigned names, int32_t a, int32_t b) {
  const char16_t third[] = {u'东', u'西', u'南'};
  for (unsigned i = 0; i < names; ++i) {
    const std::u16string name{first, u'林', third[i % 3], static_cast<char16_t>(u'一' + i % 5)};
    out.push_back({i % 4 == 0, 1 + static_cast<int>(i % 3), i % 2 == 0 ? a : b, "YanLin", "Yan Lin",
                   "", Utf8(name)});
  }
}

// The directory copies beside the index.
const char* const kWithout = "without-anx";
const char* const kCut = "cut-anx";
const char* const kDamaged = "damaged-anx";

class AreaNextIndex {
 public:
  AreaNextIndex() {
    Generator g(20270102);
    for (int i = 0; i < 3000; ++i) features.push_back(g.Random());
    AddCounted(features, kAt, kThreshold, 110101, 110102);
    AddCounted(features, kBelow, kThreshold - 1, 110101, 110102);
    AddCounted(features, kAt, 5, 310101, 310201);
    std::vector<std::pair<int32_t, int32_t>> codes;
    for (const Area& a : kAreas) codes.emplace_back(a.code, a.parent);
    records = vntest::AreaRecords(codes);
    summary = BuildGeneratedIndex(dir, features, [](Indexer::BuildOptions& options) {
      // Provinces and cities get sections of their own, districts not.
      options.config.sectionLevel = 1;
      options.config.hanziNextThreshold = 8;
      options.config.hanziAreaNextThreshold = kThreshold;
      options.config.hanziNextLength = 3;
    });
    for (const Feature& f : features) texts.push_back(vntest::Utf16(f.name));
    if (!summary.ok) return;
    namespace fs = std::filesystem;
    CopyDirectoryWithout(dir.File("index"), dir.File(kWithout),
                         [](const std::string& f) { return f == "ZW_anx.idx"; });
    for (const char* copy : {kCut, kDamaged})
      CopyDirectoryWithout(dir.File("index"), dir.File(copy),
                           [](const std::string&) { return false; });
    const std::string cut = dir.File(std::string(kCut) + "/ZW_anx.idx");
    fs::resize_file(cut, fs::file_size(cut) - 1);
    // The first two areas of the table swapped: no longer ascending.
    namespace af = Query::Internal::AreaTermNextFormat;
    std::fstream damaged(dir.File(std::string(kDamaged) + "/ZW_anx.idx"),
                         std::ios::in | std::ios::out | std::ios::binary);
    char first[4], second[4];
    damaged.seekg(af::kHeaderSize + af::kAreaOffset);
    damaged.read(first, 4);
    damaged.seekg(af::kHeaderSize + af::kAreaEntrySize + af::kAreaOffset);
    damaged.read(second, 4);
    damaged.seekp(af::kHeaderSize + af::kAreaOffset);
    damaged.write(second, 4);
    damaged.seekp(af::kHeaderSize + af::kAreaEntrySize + af::kAreaOffset);
    damaged.write(first, 4);
  }
  std::vector<std::string> Directories() const {
    return {dir.File("index"), dir.File(kWithout), dir.File(kCut), dir.File(kDamaged)};
  }

  vntest::TempDir dir;
  std::vector<Feature> features;
  std::vector<std::u16string> texts;
  std::map<int32_t, uint32_t> records;  // area code -> record
  Indexer::BuildSummary summary;
};

struct Case {
  bool road;
  int32_t area;
  VN_AdaLevel level;
  int category;     // points of interest: 0 every category
  int32_t section;  // the area whose section the search reads
  const char* label;
};

class HanziAreaNext : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { index_ = new AreaNextIndex(); }
  static void TearDownTestSuite() { delete index_; }
  void SetUp() override {
    ASSERT_TRUE(index_->summary.ok) << index_->summary.error;
    h = VNSearchCreate();
  }
  void TearDown() override { VNSearchDestroy(h); }

  void Configure(const Case& c) {
    VNSearchSetSetting(h, vntest::SettingsFor(directory, 0, 50));
    AdaInfo a{};
    a.adminCode = c.area;
    VNSearchSetAdaInfo(h, c.level, a);
    VNSearchSetPOICategory(h, static_cast<short>(c.category));
    VNSearchSetType(h, c.road ? VN_SEARCH_ROAD : VN_SEARCH_POI);
    vntest::Start(h);
  }

  // The texts of the names of `area` and its subtree, of every kind, and
  // those the case admits.
  static std::vector<std::u16string> Section(int32_t area) {
    std::vector<std::u16string> out;
    for (size_t i = 0; i < index_->features.size(); ++i)
      if (InArea(index_->features[i].admin, area)) out.push_back(index_->texts[i]);
    return out;
  }
  static std::vector<std::u16string> Admitted(const Case& c) {
    return AdmittedTexts(index_->features, index_->texts, c.road, c.area, c.category);
  }

  // Types `keys` a character at a time; every answer must be the scan's,
  // the terms split by the occurrences in the section searched.
  void TypeAndCheck(const Case& c, const std::u16string& keys) {
    const std::vector<std::u16string> names = Admitted(c);
    const std::vector<std::u16string> section = Section(c.section);
    for (size_t n = 1; n <= keys.size(); ++n) {
      const std::u16string typed = keys.substr(0, n);
      const std::vector<std::u16string> terms = vntest::HanziSegments(
          typed, [&section](const std::u16string& p) { return vntest::Occurrences(section, p); });
      unsigned count = 0;
      for (const std::u16string& name : names) count += vntest::HoldsInOrder(name, terms);
      const std::u16string expected = vntest::OrderedTermFollowers(names, terms);
      SCOPED_TRACE(::testing::Message() << directory << ": " << c.label << ", " << Utf8(typed)
                                        << ", " << count << " names");
      const vntest::KeyAnswer a = vntest::Step(h, typed);
      EXPECT_EQ(std::min(count, kCountCap), a.resultCount);
      EXPECT_EQ(Utf8(expected), Utf8(a.next));
    }
  }

  static AreaNextIndex* index_;
  void* h = nullptr;
  std::string directory = index_->dir.File("index");
};

AreaNextIndex* HanziAreaNext::index_ = nullptr;

// Every name id: each area's spans hold only its section's names.
Query::Internal::FeatureRangeList Everything() {
  Query::Internal::FeatureRangeList list;
  const Query::Internal::FeatureRange all{0, 1 << 24};
  list.AssignRanges(&all, 1);
  return list;
}

TEST_F(HanziAreaNext, HoldsAnAreasKeywordsFromTheThresholdOn) {
  Query::Internal::AreaTermNextFile file;
  Query::Utility::FileDataReader index;
  ASSERT_TRUE(index.Open(index_->dir.File("index/ZW_sfx.idx").c_str()).ok());
  ASSERT_TRUE(file.Open(index_->dir.File("index/ZW_anx.idx").c_str(), index).ok());
  struct Held {
    int32_t area;
    std::u16string keyword;
    bool served;  // the area has a part
    bool held;
    uint32_t count;
  };
  // In the city 焱 and 焱林 have kThreshold names, 垚 one fewer; the
  // province adds random names with neither; the other province holds 5
  // of 焱; a district has no section of its own.
  const Held cases[] = {{110100, {kAt}, true, true, kThreshold},
                        {110100, {kAt, u'林'}, true, true, kThreshold},
                        {110100, {kAt, u'林', u'东'}, true, false, 0},
                        {110100, {kBelow}, true, false, 0},
                        {110000, {kAt}, true, true, kThreshold},
                        {110000, {kBelow, u'林'}, true, false, 0},
                        {310000, {kAt}, true, false, 0},
                        {110101, {kAt}, false, false, 0}};
  const std::vector<uint32_t> none;
  for (const Held& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.area << " " << Utf8(c.keyword));
    Query::Internal::TermNextFile* part = file.Section(index_->records.at(c.area));
    ASSERT_EQ(c.served, part != nullptr);
    if (part == nullptr) continue;
    EXPECT_EQ(kThreshold, part->Threshold());
    std::vector<uint32_t> spans;
    ASSERT_TRUE(part->SpansOf(Everything(), spans));
    bool held = false;
    uint32_t count = 0;
    std::vector<char16_t> next;
    ASSERT_TRUE(part->Answer(c.keyword.data(), static_cast<uint32_t>(c.keyword.size()), spans, 256,
                             kCountCap, held, count, next));
    EXPECT_EQ(c.held, held);
    EXPECT_EQ(c.count, count);
  }
}

TEST_F(HanziAreaNext, AnswersAsTheScanInEveryArea) {
  const Case cases[] = {
      {false, 110000, VN_ADA_LEVEL0, 0, 110000, "points of interest of a province"},
      {false, 110000, VN_ADA_LEVEL0, 2, 110000, "a province, category 2"},
      {true, 110000, VN_ADA_LEVEL0, 0, 110000, "roads of a province"},
      {false, 110100, VN_ADA_LEVEL1, 0, 110100, "points of interest of a city"},
      {false, 110100, VN_ADA_LEVEL1, 1, 110100, "a city, category 1"},
      {true, 110100, VN_ADA_LEVEL1, 0, 110100, "roads of a city"},
      {false, 110101, VN_ADA_LEVEL2, 0, 110100, "a district (its city's section)"},
      {false, 310000, VN_ADA_LEVEL0, 3, 310000, "the other province, category 3"},
  };
  const std::u16string keys[] = {
      {kAt, u'林', u'东', u'一'}, {kBelow, u'林', u'西'}, u"中山路", u"山山街", {kAt, u'一'}};
  for (const std::string& d : index_->Directories()) {
    directory = d;
    for (const Case& c : cases) {
      for (const std::u16string& k : keys) {
        Configure(c);
        TypeAndCheck(c, k);
      }
    }
  }
}

TEST_F(HanziAreaNext, TheCheckPassesTheFileAndRefusesItCutOrDamaged) {
  for (bool deep : {false, true}) {
    const VnBase::Status ok =
        Indexer::CheckIndexDirectory(index_->dir.File("index"), nullptr, deep);
    EXPECT_TRUE(ok.ok()) << ok.file() << ": " << ok.message();
  }
  const VnBase::Status without =
      Indexer::CheckIndexDirectory(index_->dir.File(kWithout), nullptr, false);
  EXPECT_TRUE(without.ok()) << without.file() << ": " << without.message();
  for (const char* copy : {kCut, kDamaged}) {
    const VnBase::Status refused =
        Indexer::CheckIndexDirectory(index_->dir.File(copy), nullptr, false);
    EXPECT_FALSE(refused.ok()) << copy;
    EXPECT_EQ("ZW_anx.idx", refused.file()) << copy;
  }
}

}  // namespace
