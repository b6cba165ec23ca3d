// A source with Chinese names only: the small china sample with its
// pinyin taken out (features' "pnm", areas' pinyin) is built, and searched
// by pinyin initials and by full pinyin through the exported functions. Expected answers scan
// the pinyin derived from each name (or the source's, where a record keeps
// it); built with derivation off, nothing is found by pinyin.
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "indexer/builder/name_romaniser.h"
#include "indexer/check/index_check.h"
#include "tests/query/sample_data_fixture.h"

namespace {

using namespace Velnar;
using Indexer::SourceArea;
using Indexer::SourceFeature;
using Indexer::SourceLayer;
using vntest::Text;

constexpr int kMaxResults = 200;

// The sample's villages whose source pinyin gives other initials than the
// derived one (polyphonic characters) keep it: the source field wins.
bool KeepsItsPinyin(const std::string& name, const std::string& pnm) {
  return vntest::Initials(pnm) != vntest::Initials(Indexer::DerivedPinyin(name));
}

struct StrippedSample {
  std::string text;  // JSON Lines
  Indexer::SourceData source;
  std::set<std::string> kept;  // names of the features that keep "pnm"
};

StrippedSample Strip(const std::string& path) {
  StrippedSample s;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    nlohmann::json j = nlohmann::json::parse(line);
    if (j["type"] == "area") {
      j.erase("pinyin");
    } else if (j.contains("attributes") && j["attributes"].contains("pnm")) {
      const std::string name = j["name"];
      if (j["layer"] == "poi" && KeepsItsPinyin(name, j["attributes"]["pnm"])) {
        s.kept.insert(name);
      } else {
        j["attributes"].erase("pnm");
      }
    }
    s.text += j.dump() + "\n";
  }
  std::istringstream parsed(s.text);
  Indexer::ReadSource(parsed, true, s.source);
  return s;
}

class DerivedPinyin : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string dir = vntest::SampleDirectory();
    present_ = std::ifstream(dir + "/china.jsonl").good() && Indexer::RomaniserAvailable();
    if (!present_) return;
    sample_ = new StrippedSample(Strip(dir + "/china.jsonl"));
    temp_ = new vntest::TempDir();
    for (bool derive : {true, false}) {
      Indexer::BuildOptions options;
      options.strict = true;
      options.jobs = 3;
      options.derive = derive;
      const VnBase::Status loaded =
          Indexer::LoadBuildConfig(dir + "/china.config.json", options.config);
      ASSERT_TRUE(loaded.ok()) << loaded.ToString();
      Indexer::BuildSummary& s = derive ? derived_ : underived_;
      s = Indexer::BuildIndexDirectoryFromText(
          sample_->text, temp_->File(derive ? "derived" : "underived"), options);
    }
  }
  static void TearDownTestSuite() {
    delete sample_;
    delete temp_;
  }
  void SetUp() override {
    if (!present_)
      GTEST_SKIP() << "needs the prepared small sample (scripts/data/prepare.sh) and ICU";
    ASSERT_TRUE(derived_.ok) << derived_.error;
    ASSERT_TRUE(underived_.ok) << underived_.error;
    h = VNSearchCreate();
  }
  void TearDown() override {
    if (h != nullptr) VNSearchDestroy(h);
  }

  static std::string Directory(bool derive) {
    return temp_->File(derive ? "derived" : "underived");
  }

  void Configure(bool derive, VN_SearchStatusType type, int inputMethod = 1) {
    VNSearchSetSetting(h, vntest::SettingsFor(Directory(derive), inputMethod, kMaxResults));
    VNSearchSetType(h, type);
  }

  // Types `keys` one at a time, each answer checked against the scan of
  // `texts`; answers the names delivered at the end.
  std::multiset<std::string> TypeAndCheck(const char* pad, const std::u16string& keys,
                                          const std::vector<Text>& texts) {
    const std::u16string alphabet = vntest::PadAlphabet(Directory(true) + "/" + pad);
    EXPECT_FALSE(alphabet.empty()) << pad;
    for (size_t n = 0; n <= keys.size(); ++n) {
      const std::u16string typed = keys.substr(0, n);
      SCOPED_TRACE(::testing::Message() << "after " << n << " keys");
      const vntest::KeyAnswer a = n == 0 ? vntest::Start(h) : vntest::Step(h, typed);
      vntest::ExpectScannedAnswer(a, texts, typed, alphabet, 4095);
    }
    return Delivered();
  }

  std::multiset<std::string> Delivered() {
    std::vector<SearchResult> r(kMaxResults);
    const short n = VNSearchGetResult(h, r.data());
    std::multiset<std::string> names;
    for (short i = 0; i < n && i < kMaxResults; ++i) names.insert(r[i].name);
    return names;
  }

  // The villages and communities (category 8) and their pinyin initials
  // (their full pinyin with `full`): the source's where a record kept it,
  // else derived from the name.
  static void Villages(std::vector<const SourceFeature*>& villages, std::vector<Text>& texts,
                       bool full = false) {
    for (const SourceFeature& f : sample_->source.features) {
      if (f.layer != SourceLayer::kPoi || f.category.compare(0, 2, "P8") != 0) continue;
      const std::string pnm = vntest::Attr(f, "pnm");
      EXPECT_EQ(pnm.empty(), sample_->kept.count(f.name) == 0) << f.name;
      villages.push_back(&f);
      const std::string pinyin = pnm.empty() ? Indexer::DerivedPinyin(f.name) : pnm;
      texts.push_back(full ? vntest::MarkSyllables(pinyin)
                           : vntest::MarkAll(vntest::Initials(pinyin)));
    }
  }

  static bool present_;
  static StrippedSample* sample_;
  static vntest::TempDir* temp_;
  static Indexer::BuildSummary derived_, underived_;
  void* h = nullptr;
};

bool DerivedPinyin::present_ = false;
StrippedSample* DerivedPinyin::sample_ = nullptr;
vntest::TempDir* DerivedPinyin::temp_ = nullptr;
Indexer::BuildSummary DerivedPinyin::derived_;
Indexer::BuildSummary DerivedPinyin::underived_;

TEST_F(DerivedPinyin, VillagesByDerivedInitials) {
  std::vector<const SourceFeature*> villages;
  std::vector<Text> texts;
  Villages(villages, texts);
  ASSERT_GT(villages.size(), 100u);
  // Villages whose derived initials are typed, and one that kept its own.
  const SourceFeature* keeping = nullptr;
  for (const SourceFeature* f : villages)
    if (keeping == nullptr && sample_->kept.count(f->name) != 0) keeping = f;
  ASSERT_NE(nullptr, keeping) << "no village of the sample reads otherwise in ICU";
  for (const SourceFeature* typed :
       {villages[villages.size() / 3], villages[villages.size() / 2], keeping}) {
    SCOPED_TRACE(typed->name);
    const std::string own = vntest::Attr(*typed, "pnm");
    const std::u16string keys =
        vntest::Initials(own.empty() ? Indexer::DerivedPinyin(typed->name) : own);
    ASSERT_FALSE(keys.empty());
    VNSearchSetPOICategory(h, 8);
    Configure(true, VN_SEARCH_POI);
    const std::multiset<std::string> delivered = TypeAndCheck("PY.pad", keys, texts);
    std::vector<size_t> hits;
    ASSERT_LE(vntest::Scan(texts, keys, nullptr, &hits), static_cast<unsigned>(kMaxResults));
    std::multiset<std::string> expected;
    for (size_t i : hits) expected.insert(vntest::Gbk(villages[i]->name));
    EXPECT_EQ(expected, delivered);
    EXPECT_GE(expected.count(vntest::Gbk(typed->name)), 1u);

    // Built without derivation, only the records that kept their pinyin
    // are found.
    VNSearchSetPOICategory(h, 8);
    Configure(false, VN_SEARCH_POI);
    vntest::Start(h);
    const vntest::KeyAnswer a = vntest::Step(h, keys);
    size_t keptHits = 0;
    for (size_t i : hits) keptHits += sample_->kept.count(villages[i]->name) != 0;
    EXPECT_EQ(keptHits, a.resultCount);
  }
}

TEST_F(DerivedPinyin, VillagesByDerivedFullPinyin) {
  // Full pinyin (input method 3) from the first and from a later syllable
  // of a village's derived pinyin, key by key.
  std::vector<const SourceFeature*> villages;
  std::vector<Text> texts;
  Villages(villages, texts, true);
  ASSERT_GT(villages.size(), 100u);
  const size_t pick = villages.size() / 3;
  ASSERT_TRUE(vntest::Attr(*villages[pick], "pnm").empty()) << "this village keeps its pinyin";
  const Text& full = texts[pick];
  size_t later = 1;
  while (later < full.text.size() && !full.marks[later]) ++later;
  ASSERT_LT(later, full.text.size()) << "a name of one syllable";
  for (const std::u16string& keys : {full.text.substr(0, 10), full.text.substr(later, 8)}) {
    SCOPED_TRACE(std::string(keys.begin(), keys.end()));
    VNSearchSetPOICategory(h, 8);
    Configure(true, VN_SEARCH_POI, 3);
    const std::multiset<std::string> delivered = TypeAndCheck("FPY.pad", keys, texts);
    std::vector<size_t> hits;
    ASSERT_LE(vntest::Scan(texts, keys, nullptr, &hits), static_cast<unsigned>(kMaxResults));
    std::multiset<std::string> expected;
    for (size_t i : hits) expected.insert(vntest::Gbk(villages[i]->name));
    EXPECT_EQ(expected, delivered);
    EXPECT_GE(expected.count(vntest::Gbk(villages[pick]->name)), 1u);
  }
}

TEST_F(DerivedPinyin, AreasByDerivedInitials) {
  const SourceArea* province = nullptr;
  for (const SourceArea& a : sample_->source.areas)
    if (a.level == 0 && province == nullptr) province = &a;
  ASSERT_NE(nullptr, province);
  EXPECT_TRUE(province->pinyin.empty());
  std::vector<const SourceArea*> cities;
  std::vector<Text> texts;
  for (const SourceArea& a : sample_->source.areas) {
    if (a.parentCode != province->code) continue;
    cities.push_back(&a);
    texts.push_back(vntest::MarkFirst(vntest::Initials(Indexer::DerivedPinyin(a.name))));
  }
  ASSERT_GT(cities.size(), 1u);
  const std::u16string keys = texts.back().text;
  for (bool derive : {true, false}) {
    SCOPED_TRACE(derive ? "derived" : "not derived");
    AdaInfo area{};
    area.adminCode = province->code;
    VNSearchSetAdaInfo(h, VN_ADA_LEVEL0, area);
    Configure(derive, VN_SEARCH_ADA);
    if (!derive) {
      vntest::Start(h);
      EXPECT_EQ(0u, vntest::Step(h, keys.substr(0, 1)).resultCount);
      continue;
    }
    const std::multiset<std::string> delivered = TypeAndCheck("Ada_PY.pad", keys, texts);
    std::vector<size_t> hits;
    vntest::Scan(texts, keys, nullptr, &hits);
    std::multiset<std::string> expected;
    for (size_t i : hits) expected.insert(vntest::Gbk(cities[i]->name));
    EXPECT_EQ(expected, delivered);
  }
}

TEST_F(DerivedPinyin, KeptReadingsAreThoseOfWholeNames) {
  // The builder reads each character once and keeps it; ICU reading every
  // name of the sample whole gives the same.
  size_t names = 0;
  auto same = [&](const std::string& name) {
    ++names;
    EXPECT_EQ(Indexer::DerivedPinyinReadWhole(name), Indexer::DerivedPinyin(name)) << name;
  };
  for (const SourceArea& a : sample_->source.areas) same(a.name);
  for (const SourceFeature& f : sample_->source.features) {
    same(f.name);
    if (!vntest::Attr(f, "xrd").empty()) same(vntest::Attr(f, "xrd"));
  }
  EXPECT_GT(names, 3000u);
}

TEST_F(DerivedPinyin, BuildsCountWhatWasDerived) {
  // Every area and every feature but the crossroads (which carry no pnm)
  // and those that kept theirs; the sample's crossroads keep their pxrd.
  uint64_t expected = sample_->source.areas.size();
  for (const SourceFeature& f : sample_->source.features)
    if (f.layer != SourceLayer::kCrossroad && vntest::Attr(f, "pnm").empty()) ++expected;
  EXPECT_EQ(expected, derived_.derivedPinyin);
  EXPECT_EQ(0u, derived_.derivedEnglish);  // the configuration does not ask
  EXPECT_EQ(0u, underived_.derivedPinyin);
  // The derived texts are in the map data the deep check regenerates from.
  const VnBase::Status check = Indexer::CheckIndexDirectory(Directory(true), nullptr, true);
  EXPECT_TRUE(check.ok()) << check.message();
}

}  // namespace
