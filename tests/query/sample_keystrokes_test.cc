// Random key sequences of every keypad kind on the real China sample, the
// small one and, when it is prepared (scripts/data/prepare.sh full
// build-sample-full, or VN_FULL_SAMPLE_DIR), the full national one. Every
// keystroke is checked against a scan of the source lines: the exact count
// up to the cap, exactly the characters that may follow, in the pad's
// alphabet order, and the key typed next always among them. The full
// sample is built and scanned in the normal 64-bit build only: its build
// alone needs gigabytes, more than a 32-bit process has, and minutes under
// the sanitizers.
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/query/sample_data_fixture.h"

namespace {

using namespace Velnar;
using Indexer::SourceArea;
using Indexer::SourceFeature;
using Indexer::SourceLayer;
using vntest::Text;

constexpr unsigned kCountCap = 4095;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kFullSampleRuns = false;
#else
constexpr bool kFullSampleRuns = sizeof(void*) == 8;
#endif
constexpr int kSequences = 30;
constexpr size_t kMaxKeys = 10;

// A keypad kind: the index it types into and which names it holds.
enum class Kind { kRoadPinyin, kRoadEnglish, kPoiPinyin, kPoiEnglish, kTelephone };

// The category column of a point of interest under the default rules: the
// digit after "P", 35 for "P899".
int CategoryOf(const SourceFeature& f) {
  if (f.category.compare(0, 4, "P899") == 0) return 35;
  return f.category.size() > 1 ? f.category[1] - '0' : 0;
}

class SampleKeystrokes : public ::testing::TestWithParam<const char*> {
 protected:
  static void TearDownTestSuite() {
    for (auto& s : samples_) delete s.second;
    samples_.clear();
  }
  void SetUp() override {
    const std::string which = GetParam();
    if (which == "full" && !kFullSampleRuns)
      GTEST_SKIP() << "the full sample runs in the normal 64-bit build";
    vntest::SampleIndex*& s = samples_[which];
    if (s == nullptr)
      s = new vntest::SampleIndex(
          "china", which == "full" ? vntest::FullSampleDirectory() : vntest::SampleDirectory());
    sample = s;
    if (!s->present) GTEST_SKIP() << "no prepared sample " << s->sourcePath << ": " << s->Missing();
    ASSERT_TRUE(s->configError.empty()) << s->configError;
    ASSERT_TRUE(s->read.ok);
    ASSERT_TRUE(s->summary.ok) << s->summary.error;
    for (const SourceArea& a : s->source.areas) parent[a.code] = a.parentCode;
    h = VNSearchCreate();
  }
  void TearDown() override {
    if (h != nullptr) VNSearchDestroy(h);
  }

  bool InArea(int32_t admin, int32_t area) const {
    for (int32_t a = admin; a != 0;) {
      if (a == area) return true;
      auto up = parent.find(a);
      if (up == parent.end()) return false;
      a = up->second;
    }
    return area == 0;
  }

  bool Holds(Kind kind, int32_t area, int category, const SourceFeature& f) const {
    if (!InArea(f.adminCode, area)) return false;
    switch (kind) {
      case Kind::kRoadPinyin:
      case Kind::kRoadEnglish:
        return f.layer == SourceLayer::kRoad;
      case Kind::kPoiPinyin:
      case Kind::kPoiEnglish:
        return f.layer == SourceLayer::kPoi && (category == 0 || CategoryOf(f) == category);
      case Kind::kTelephone:
        return f.layer == SourceLayer::kPoi;
    }
    return false;
  }

  static Text TextOf(Kind kind, const SourceFeature& f) {
    switch (kind) {
      case Kind::kRoadPinyin:
      case Kind::kPoiPinyin:
        return vntest::MarkAll(vntest::Initials(vntest::Attr(f, "pnm")));
      case Kind::kRoadEnglish:
      case Kind::kPoiEnglish:
        return vntest::MarkWords(vntest::EnglishWords(vntest::Attr(f, "ENM")));
      case Kind::kTelephone:
        return vntest::MarkFirst(vntest::TelephoneDigits(vntest::Attr(f, "TEL")));
    }
    return {};
  }

  // Types `keys` after a start and checks every answer.
  void TypeAndCheck(Kind kind, int32_t area, const std::vector<Text>& texts,
                    const std::u16string& keys, const std::u16string& alphabet) {
    for (size_t n = 0; n <= keys.size(); ++n) {
      const std::u16string typed = keys.substr(0, n);
      SCOPED_TRACE(::testing::Message() << "kind " << static_cast<int>(kind) << ", area " << area
                                        << ", keys " << std::string(typed.begin(), typed.end()));
      const vntest::KeyAnswer a = n == 0 ? vntest::Start(h) : vntest::Step(h, typed);
      vntest::ExpectScannedAnswer(a, texts, typed, alphabet, kCountCap);
      if (n < keys.size()) {
        ASSERT_NE(std::u16string::npos, a.next.find(keys[n])) << "the next key is not offered";
      }
    }
  }

  void Configure(Kind kind, const SourceArea* area, int category) {
    const bool english = kind == Kind::kRoadEnglish || kind == Kind::kPoiEnglish;
    VNSearchSetSetting(h, vntest::SettingsFor(sample->Directory(), english ? 2 : 1, 50));
    AdaInfo a{};
    a.adminCode = area != nullptr ? area->code : 0;
    VNSearchSetAdaInfo(h, static_cast<VN_AdaLevel>(area != nullptr ? area->level : 0), a);
    VNSearchSetPOICategory(h, static_cast<short>(category));
    const bool road = kind == Kind::kRoadPinyin || kind == Kind::kRoadEnglish;
    VNSearchSetType(h, kind == Kind::kTelephone ? VN_SEARCH_TELEPHONE
                       : road                   ? VN_SEARCH_ROAD
                                                : VN_SEARCH_POI);
  }

  static std::map<std::string, vntest::SampleIndex*> samples_;
  vntest::SampleIndex* sample = nullptr;
  std::map<int32_t, int32_t> parent;
  void* h = nullptr;
};

std::map<std::string, vntest::SampleIndex*> SampleKeystrokes::samples_;

TEST_P(SampleKeystrokes, EveryKeystrokeOfEveryKindIsExact) {
  const std::vector<SourceFeature>& features = sample->source.features;
  std::mt19937 rng(16);
  for (Kind kind : {Kind::kTelephone, Kind::kPoiPinyin, Kind::kPoiEnglish, Kind::kRoadPinyin,
                    Kind::kRoadEnglish}) {
    const bool english = kind == Kind::kRoadEnglish || kind == Kind::kPoiEnglish;
    const std::u16string alphabet =
        vntest::PadAlphabet(sample->Directory() + (kind == Kind::kTelephone ? "/TL.pad"
                                                   : english                ? "/ENG.pad"
                                                                            : "/PY.pad"));
    ASSERT_FALSE(alphabet.empty());
    for (int sequence = 0; sequence < kSequences; ++sequence) {
      // A random name of the kind; every other sequence restricted to the
      // area of that name (the telephone search has no area), points of
      // interest alternately of the name's category and of every one.
      const SourceFeature* f = nullptr;
      for (int tries = 0; tries < 1000 && f == nullptr; ++tries) {
        const SourceFeature& c = features[rng() % features.size()];
        if (Holds(kind, 0, 0, c) && !TextOf(kind, c).text.empty()) f = &c;
      }
      ASSERT_NE(nullptr, f);
      const SourceArea* area = nullptr;
      if (kind != Kind::kTelephone && sequence % 2 == 1) {
        for (const SourceArea& a : sample->source.areas)
          if (a.code == f->adminCode) area = &a;
      }
      const int category =
          (kind == Kind::kPoiPinyin || kind == Kind::kPoiEnglish) && sequence % 4 < 2
              ? CategoryOf(*f)
              : 0;
      std::vector<Text> texts;
      for (const SourceFeature& g : features)
        if (Holds(kind, area != nullptr ? area->code : 0, category, g))
          texts.push_back(TextOf(kind, g));
      const Text t = TextOf(kind, *f);
      std::vector<size_t> starts;
      for (size_t i = 0; i < t.text.size(); ++i)
        if (t.marks[i]) starts.push_back(i);
      const size_t at = starts[rng() % starts.size()];
      Configure(kind, area, category);
      TypeAndCheck(kind, area != nullptr ? area->code : 0, texts, t.text.substr(at, kMaxKeys),
                   alphabet);
      if (HasFatalFailure()) return;
    }
  }
}

TEST_P(SampleKeystrokes, ChineseCharacterCountsAreExact) {
  // Keywords of 1 to 4 characters from random point-of-interest names,
  // typed a character at a time, over the whole map, every other one in
  // the name's category only: the count of names that hold the keyword's
  // segments in order, up to the cap (from the character postings where
  // the index has them).
  const std::vector<SourceFeature>& features = sample->source.features;
  std::vector<std::u16string> all;  // the section's texts
  std::vector<size_t> pois;         // the points of interest among them
  for (const SourceFeature& f : features) {
    all.push_back(vntest::HanziText(*sample, f.name));
    if (f.layer == SourceLayer::kPoi && !all.back().empty()) pois.push_back(all.size() - 1);
  }
  VNSearchSetSetting(h, vntest::SettingsFor(sample->Directory(), 0, 50));
  std::mt19937 rng(17);
  for (int sequence = 0; sequence < 40; ++sequence) {
    const size_t chosen = pois[rng() % pois.size()];
    const std::u16string& name = all[chosen];
    const int category = sequence % 2 == 1 ? CategoryOf(features[chosen]) : 0;
    VNSearchSetPOICategory(h, static_cast<short>(category));
    VNSearchSetType(h, VN_SEARCH_POI);
    vntest::Start(h);
    const size_t at = rng() % name.size();
    const std::u16string key = name.substr(at, 1 + rng() % 4);
    // Typed a character at a time: a keyword that extends one counted
    // below the cap is counted among that one's names.
    for (size_t n = 1; n <= key.size(); ++n) {
      const std::u16string typed = key.substr(0, n);
      const std::vector<std::u16string> terms = vntest::HanziSegments(
          typed, [&](const std::u16string& p) { return vntest::Occurrences(all, p); });
      unsigned expected = 0;
      for (size_t i : pois)
        expected += (category == 0 || CategoryOf(features[i]) == category) &&
                    vntest::HoldsInOrder(all[i], terms);
      SCOPED_TRACE(::testing::Message() << sequence << ": " << n << " characters, " << terms.size()
                                        << " terms, category " << category);
      const vntest::KeyAnswer a = vntest::Step(h, typed);
      EXPECT_EQ(std::min(expected, kCountCap), a.resultCount);
      EXPECT_EQ(0u, a.nextCount);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleKeystrokes, ::testing::Values("small", "full"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           return std::string(i.param);
                         });

}  // namespace
