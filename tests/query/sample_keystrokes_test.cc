// Random key sequences of every keypad kind on the real China sample, the
// small one and, when it is prepared (scripts/data/prepare.sh full
// build-sample-full, or VN_FULL_SAMPLE_DIR), the full national one. Every
// keystroke is checked against a scan of the source lines: the exact count
// up to the cap, exactly the characters that may follow, in the pad's
// alphabet order, and the key typed next always among them; and every
// page holds the first names of all matches in the order of the result
// order oracle (tests/support/result_order_oracle.h). The full
// sample is built and scanned in the normal 64-bit build only: its build
// alone needs gigabytes, more than a 32-bit process has, and minutes under
// the sanitizers.
#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/query/sample_data_fixture.h"
#include "tests/support/result_order_oracle.h"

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
enum class Kind { kRoadPinyin, kRoadEnglish, kPoiPinyin, kPoiEnglish, kTelephone, kPoiHanzi };

const char* KindName(Kind k) {
  switch (k) {
    case Kind::kRoadPinyin:
      return "roads, pinyin";
    case Kind::kRoadEnglish:
      return "roads, English";
    case Kind::kPoiPinyin:
      return "points of interest, pinyin";
    case Kind::kPoiEnglish:
      return "points of interest, English";
    case Kind::kTelephone:
      return "telephone";
    case Kind::kPoiHanzi:
      return "points of interest, Chinese characters";
  }
  return "";
}

int CategoryOf(const SourceFeature& f) { return vntest::DefaultCategoryOf(f); }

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
      case Kind::kPoiHanzi:
        return f.layer == SourceLayer::kPoi && (category == 0 || CategoryOf(f) == category);
      case Kind::kTelephone:
        return f.layer == SourceLayer::kPoi;
    }
    return false;
  }

  Text TextOf(Kind kind, const SourceFeature& f) const {
    switch (kind) {
      case Kind::kRoadPinyin:
      case Kind::kPoiPinyin:
        return vntest::MarkAll(vntest::Initials(vntest::Attr(f, "pnm")));
      case Kind::kRoadEnglish:
      case Kind::kPoiEnglish:
        return vntest::MarkWords(vntest::EnglishWords(vntest::Attr(f, "ENM")));
      case Kind::kTelephone:
        return vntest::MarkFirst(vntest::TelephoneDigits(vntest::Attr(f, "TEL")));
      case Kind::kPoiHanzi:
        return vntest::MarkAll(vntest::HanziText(*sample, f.name));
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

  void Configure(Kind kind, const SourceArea* area, int category, int page = 50) {
    const bool english = kind == Kind::kRoadEnglish || kind == Kind::kPoiEnglish;
    const int method = kind == Kind::kPoiHanzi ? 0 : english ? 2 : 1;
    VNSearchSetSetting(h, vntest::SettingsFor(sample->Directory(), method, page));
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
  // the index has them), and the characters that follow the last segment
  // there, by the number of names.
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
      std::vector<std::u16string> admitted;
      for (size_t i : pois) {
        if (category != 0 && CategoryOf(features[i]) != category) continue;
        admitted.push_back(all[i]);
        expected += vntest::HoldsInOrder(all[i], terms);
      }
      const std::u16string next = vntest::OrderedTermFollowers(admitted, terms);
      SCOPED_TRACE(::testing::Message() << sequence << ": " << n << " characters, " << terms.size()
                                        << " terms, category " << category);
      const vntest::KeyAnswer a = vntest::Step(h, typed);
      EXPECT_EQ(std::min(expected, kCountCap), a.resultCount);
      EXPECT_EQ(next.size(), a.nextCount);
      EXPECT_EQ(next, a.next);
    }
  }
}

TEST_P(SampleKeystrokes, PagesAreTheFirstOfAllMatchesInOrder) {
  // Keywords of 1 to 8 keys read off random names of every keypad kind,
  // typed a key at a time; the searches of names alternately over the
  // whole map and in the name's area (the Chinese characters and the
  // telephone over the whole map), points of interest alternately in the
  // name's category and in every one. Each page (of 10, 50 or 200) holds
  // the first names of all matches by match class, rank and name id
  // (tests/support/result_order_oracle.h). A record is told by its position
  // and, but for English pages, its name.
  const std::vector<SourceFeature>& features = sample->source.features;
  const std::vector<uint32_t> ids = vntest::SourceNameIds(sample->source);
  std::vector<std::u16string> section;  // the Chinese-character index's texts
  for (const SourceFeature& f : features) section.push_back(vntest::HanziText(*sample, f.name));
  auto recordKey = [](bool english, const std::string& name, double lon, double lat) {
    char at[64];
    std::snprintf(at, sizeof at, "%.9f,%.9f", lon, lat);
    return std::string(at) + (english ? "" : " " + name);
  };
  constexpr int kPages[] = {10, 50, 200};
  std::mt19937 rng(18);
  unsigned checked = 0;
  std::vector<std::string> failures;  // the first of each kind
  std::map<Kind, unsigned> failed;
  for (Kind kind : {Kind::kTelephone, Kind::kPoiPinyin, Kind::kPoiEnglish, Kind::kRoadPinyin,
                    Kind::kRoadEnglish, Kind::kPoiHanzi}) {
    const bool english = kind == Kind::kRoadEnglish || kind == Kind::kPoiEnglish;
    for (int sequence = 0; sequence < 12; ++sequence) {
      const SourceFeature* f = nullptr;
      for (int tries = 0; tries < 1000 && f == nullptr; ++tries) {
        const SourceFeature& c = features[rng() % features.size()];
        if (Holds(kind, 0, 0, c) && !TextOf(kind, c).text.empty()) f = &c;
      }
      ASSERT_NE(nullptr, f);
      const SourceArea* area = nullptr;
      if (kind != Kind::kTelephone && kind != Kind::kPoiHanzi && sequence % 2 == 1) {
        for (const SourceArea& a : sample->source.areas)
          if (a.code == f->adminCode) area = &a;
      }
      const int category =
          (kind == Kind::kPoiPinyin || kind == Kind::kPoiEnglish || kind == Kind::kPoiHanzi) &&
                  sequence % 4 < 2
              ? CategoryOf(*f)
              : 0;
      // The names of the search: their texts, sort keys and records.
      std::vector<size_t> held;
      std::vector<Text> texts;
      for (size_t i = 0; i < features.size(); ++i) {
        if (!Holds(kind, area != nullptr ? area->code : 0, category, features[i])) continue;
        held.push_back(i);
        texts.push_back(TextOf(kind, features[i]));
      }
      auto rankOf = [&](const SourceFeature& g) -> uint32_t {
        if (kind == Kind::kTelephone) return 0;  // no rank file
        // enm.rnk ranks by "ENM", or the name without one; name.rnk by the name.
        std::string ranked = g.name;
        for (const auto& a : g.attributes)
          if (english && a.key == "ENM") ranked = a.value;
        return vntest::RankOf(g.hasRank, g.rank, vntest::Utf16(ranked));
      };
      const Text t = TextOf(kind, *f);
      std::vector<size_t> starts;
      for (size_t i = 0; i < t.text.size(); ++i)
        if (t.marks[i]) starts.push_back(i);
      const std::u16string keys = t.text.substr(starts[rng() % starts.size()], 8);
      const int page = kPages[sequence % 3];
      Configure(kind, area, category, page);
      vntest::Start(h);
      std::vector<SearchResult> results(static_cast<size_t>(page));
      for (size_t n = 1; n <= keys.size(); ++n) {
        const std::u16string typed = keys.substr(0, n);
        std::vector<std::u16string> terms;
        if (kind == Kind::kPoiHanzi)
          terms = vntest::HanziSegments(
              typed, [&](const std::u16string& p) { return vntest::Occurrences(section, p); });
        std::vector<vntest::OrderedMatch> all;
        for (size_t i = 0; i < held.size(); ++i) {
          const vntest::MatchClass m =
              kind == Kind::kPoiHanzi
                  ? vntest::HanziClass(texts[i].text, typed, terms)
                  : vntest::ContiguousClass(texts[i].text, texts[i].marks, typed);
          if (m != vntest::MatchClass::kNone)
            all.push_back({held[i], m, rankOf(features[held[i]]), ids[held[i]]});
        }
        std::ostringstream where;
        where << KindName(kind) << ", area " << (area != nullptr ? area->code : 0) << ", category "
              << category << ", page " << page << ", " << n << " keys (" << all.size() << " match)";
        const vntest::KeyAnswer a = vntest::Step(h, typed);
        ASSERT_EQ(std::min<size_t>(all.size(), kCountCap), a.resultCount) << where.str();
        std::vector<std::string> expected, delivered;
        std::map<std::string, vntest::OrderedMatch> byKey;
        for (const vntest::OrderedMatch& m : all) {
          const SourceFeature& g = features[m.item];
          byKey.emplace(recordKey(english, vntest::Gbk(g.name).substr(0, 127), g.points[0].lon,
                                  g.points[0].lat),
                        m);
        }
        for (const vntest::OrderedMatch& m : vntest::FirstInOrder(all, static_cast<size_t>(page))) {
          const SourceFeature& g = features[m.item];
          expected.push_back(recordKey(english, vntest::Gbk(g.name).substr(0, 127), g.points[0].lon,
                                       g.points[0].lat));
        }
        const short got = VNSearchGetResult(h, results.data());
        for (short i = 0; i < got; ++i) {
          const SearchResult& r = results[static_cast<size_t>(i)];
          delivered.push_back(recordKey(english, r.name, r.lon, r.lat));
        }
        ++checked;
        if (expected == delivered) continue;
        auto describe = [&](const std::string& key) {
          auto m = byKey.find(key);
          if (m == byKey.end()) return std::string("a name that does not match");
          std::ostringstream d;
          d << "class " << vntest::ClassLetter(m->second.cls) << ", rank " << m->second.rank
            << ", id " << m->second.nameId;
          return d.str();
        };
        size_t first = 0;
        while (first < expected.size() && first < delivered.size() &&
               expected[first] == delivered[first])
          ++first;
        where << ": " << delivered.size() << " delivered, " << expected.size() << " expected";
        if (first < expected.size() && first < delivered.size())
          where << "; at " << first << " expected " << describe(expected[first]) << ", got "
                << describe(delivered[first]);
        ++failed[kind];
        if (failed[kind] == 1) failures.push_back(where.str());
      }
    }
  }
  std::ostringstream shown;
  unsigned pages = 0;
  for (const auto& k : failed) pages += k.second;
  for (const std::string& f : failures) shown << "\n  " << f;
  EXPECT_EQ(0u, pages) << pages << " of " << checked
                       << " pages are not the first of the order; the first of each kind:"
                       << shown.str();
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleKeystrokes, ::testing::Values("small", "full"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           return std::string(i.param);
                         });

}  // namespace
