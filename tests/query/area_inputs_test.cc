// Areas found by Chinese characters (input method 0) and by English (2),
// end to end through the exported functions on the builder fixture's
// areas, at every level and under a parent area: counts, next characters
// and result pages against a scan of the source's area names. A directory
// built before the areas' Chinese-character and English files finds
// nothing with those methods and answers the others as before.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "indexset/index_set_manifest.h"
#include "tests/query/engine_fixture.h"
#include "tests/support/result_order_oracle.h"
#include "tests/support/typed_text_rules.h"

namespace {

using namespace Velnar;
using Indexer::SourceArea;
using vntest::MatchClass;

constexpr int kHanziInput = 0;
constexpr int kEnglishInput = 2;

// The area's search text and the positions where a keyword may begin.
struct AreaText {
  const SourceArea* area;
  std::u16string text;
  std::vector<bool> marks;
  uint32_t nameId;
};

// Chinese characters: the name, every position marked. English: its
// words, each word's start marked.
AreaText TextOf(const SourceArea& a, int method, uint32_t nameId) {
  AreaText t{&a, {}, {}, nameId};
  if (method == kHanziInput) {
    t.text = vntest::Utf16(a.name);
    t.marks.assign(t.text.size(), true);
  } else {
    t.text = vntest::EnglishWords(a.english);
    for (size_t i = 0; i < t.text.size(); ++i)
      t.marks.push_back(t.text[i] != u' ' && (i == 0 || t.text[i - 1] == u' '));
  }
  return t;
}

// How `text` matches `typed`. The areas are far too few for a character
// pair to reach the 64 occurrences a Chinese-character term needs to
// grow, so each typed character is a term of its own.
MatchClass ClassOf(const AreaText& t, const std::u16string& typed, int method) {
  if (method != kHanziInput) return vntest::ContiguousClass(t.text, t.marks, typed);
  std::vector<std::u16string> terms;
  for (char16_t c : typed) terms.push_back(std::u16string(1, c));
  return vntest::HanziClass(t.text, typed, terms);
}

class AreaInputs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { index_ = new vntest::EngineIndex(); }
  static void TearDownTestSuite() { delete index_; }
  void SetUp() override {
    ASSERT_TRUE(index_->summary.ok) << index_->summary.error;
    h = VNSearchCreate();
  }
  void TearDown() override { VNSearchDestroy(h); }

  // The name ids of the areas' map data: by level, then area record.
  static std::map<int32_t, uint32_t> AreaNameIds() {
    std::vector<std::pair<int32_t, int32_t>> tree;
    for (const SourceArea& a : index_->source.areas) tree.push_back({a.code, a.parentCode});
    const std::map<int32_t, uint32_t> records = vntest::AreaRecords(tree);
    std::vector<std::pair<uint32_t, uint32_t>> keys;
    for (const SourceArea& a : index_->source.areas)
      keys.push_back({static_cast<uint32_t>(a.level), records.at(a.code)});
    const std::vector<uint32_t> ids = vntest::NameIds(keys);
    std::map<int32_t, uint32_t> byCode;
    for (size_t i = 0; i < ids.size(); ++i) byCode[index_->source.areas[i].code] = ids[i];
    return byCode;
  }

  // The areas an area search lists under `parent` (0: the provinces).
  static std::vector<AreaText> Listed(int32_t parent, int method) {
    const std::map<int32_t, uint32_t> ids = AreaNameIds();
    std::vector<AreaText> out;
    for (const SourceArea& a : index_->source.areas)
      if (a.parentCode == parent) out.push_back(TextOf(a, method, ids.at(a.code)));
    return out;
  }

  // Sets up an area search under `parent` (0: the whole map) of `level`.
  void Configure(const std::string& dir, int method, int32_t parent, VN_AdaLevel level) {
    VNSearchSetSetting(h, vntest::SettingsFor(dir, method, 20));
    if (parent == 0) {
      VNSearchSetCountryID(h, 0);
    } else {
      AdaInfo a{};
      a.adminCode = parent;
      VNSearchSetAdaInfo(h, level, a);
    }
    VNSearchSetType(h, VN_SEARCH_ADA);
  }

  static vntest::EngineIndex* index_;
  void* h = nullptr;
};

vntest::EngineIndex* AreaInputs::index_ = nullptr;

TEST_F(AreaInputs, CountsNextCharactersAndPagesAtEveryLevel) {
  const struct {
    int method;
    int32_t parent;
    VN_AdaLevel level;  // of the parent
    std::u16string keys;
  } cases[] = {
      // Provinces of the whole map.
      {kHanziInput, 0, VN_ADA_LEVEL0, u"广东省"},
      {kHanziInput, 0, VN_ADA_LEVEL0, u"市"},    // at a later position
      {kHanziInput, 0, VN_ADA_LEVEL0, u"北市"},  // the characters apart
      {kHanziInput, 0, VN_ADA_LEVEL0, u"上海市区"},
      {kEnglishInput, 0, VN_ADA_LEVEL0, u"GUANGDONG"},
      {kEnglishInput, 0, VN_ADA_LEVEL0, u"SH"},
      // The cities of a province.
      {kHanziInput, 440000, VN_ADA_LEVEL0, u"深圳市"},
      {kHanziInput, 440000, VN_ADA_LEVEL0, u"州"},
      {kHanziInput, 110000, VN_ADA_LEVEL0, u"城区"},
      {kEnglishInput, 440000, VN_ADA_LEVEL0, u"SHENZHEN"},
      {kEnglishInput, 110000, VN_ADA_LEVEL0, u"CITY"},  // a second word
      {kEnglishInput, 310000, VN_ADA_LEVEL0, u"SHANGHAI CITY"},
      // The districts of a city.
      {kHanziInput, 110100, VN_ADA_LEVEL1, u"区"},
      {kHanziInput, 110100, VN_ADA_LEVEL1, u"东区"},
      {kHanziInput, 110100, VN_ADA_LEVEL1, u"朝阳区"},
      {kEnglishInput, 110100, VN_ADA_LEVEL1, u"CHAOYANG"},
      {kEnglishInput, 110100, VN_ADA_LEVEL1, u"DONGCHENGX"},  // past the last match
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "method " << c.method << ", under " << c.parent << ", "
                                      << vntest::Gbk(std::string(c.keys.begin(), c.keys.end())));
    const std::vector<AreaText> listed = Listed(c.parent, c.method);
    ASSERT_FALSE(listed.empty());
    Configure(index_->Directory(), c.method, c.parent, c.level);
    const vntest::KeyAnswer start = vntest::Start(h);
    ASSERT_FALSE(start.isNull);
    EXPECT_EQ(listed.size(), start.resultCount) << "an empty keyword lists every area";
    for (size_t n = 1; n <= c.keys.size(); ++n) {
      const std::u16string typed = c.keys.substr(0, n);
      SCOPED_TRACE(::testing::Message() << "after " << n << " keys");
      std::vector<vntest::OrderedMatch> matches;
      std::set<char16_t> followers, afterLastKey;
      for (size_t i = 0; i < listed.size(); ++i) {
        const AreaText& t = listed[i];
        const MatchClass m = ClassOf(t, typed, c.method);
        if (m == MatchClass::kNone) continue;
        matches.push_back({i, m, 0, t.nameId});
        for (size_t p = 0; p + typed.size() < t.text.size(); ++p) {
          if (t.marks[p] && t.text.compare(p, typed.size(), typed) == 0)
            followers.insert(t.text[p + typed.size()]);
        }
        for (size_t p = 0; p + 1 < t.text.size(); ++p)
          if (t.text[p] == typed.back()) afterLastKey.insert(t.text[p + 1]);
      }
      const vntest::KeyAnswer a = vntest::Step(h, typed);
      ASSERT_FALSE(a.isNull);
      EXPECT_EQ(matches.size(), a.resultCount);
      EXPECT_EQ(a.next.size(), a.nextCount);
      const std::set<char16_t> next(a.next.begin(), a.next.end());
      if (c.method == kEnglishInput) {
        EXPECT_EQ(followers, next);
      } else {
        // The Chinese-character searches may or may not name what follows;
        // what they name follows the last key in a matching name.
        for (char16_t u : next) EXPECT_EQ(1u, afterLastKey.count(u)) << static_cast<int>(u);
      }
      // The page: by match class, then name id (areas have no rank file).
      const std::vector<vntest::OrderedMatch> expected = vntest::FirstInOrder(matches, 20);
      SearchResult r[20] = {};
      const short delivered = VNSearchGetResult(h, r);
      ASSERT_EQ(expected.size(), static_cast<size_t>(delivered));
      for (size_t i = 0; i < expected.size(); ++i) {
        const SourceArea& want = *listed[expected[i].item].area;
        EXPECT_EQ(want.code, r[i].adminCode) << "result " << i;
        EXPECT_EQ(vntest::Gbk(want.name), r[i].name) << "result " << i;
        EXPECT_EQ(want.english, r[i].englishName) << "result " << i;
      }
    }
  }
}

TEST_F(AreaInputs, BelowTheLastLevelFindsNothing) {
  for (int method : {kHanziInput, kEnglishInput}) {
    Configure(index_->Directory(), method, 110101, VN_ADA_LEVEL2);
    const vntest::KeyAnswer a = vntest::Start(h);
    EXPECT_TRUE(a.isNull) << method;
    EXPECT_EQ(0u, a.resultCount) << method;
  }
}

TEST_F(AreaInputs, ADirectoryWithoutTheirFilesFindsNothingByThem) {
  vntest::TempDir tmp;
  const std::string old = tmp.File("old");
  std::filesystem::copy(index_->Directory(), old);
  using Query::IndexFile;
  for (IndexFile f : {IndexFile::kAreaHanziSuffixIndex, IndexFile::kAreaHanziNameTexts,
                      IndexFile::kAreaHanziPageMinima, IndexFile::kAreaEnglishSuffixIndex,
                      IndexFile::kAreaEnglishPad, IndexFile::kAreaEnglishNameTexts,
                      IndexFile::kAreaEnglishPageMinima}) {
    ASSERT_TRUE(std::filesystem::remove(old + "/" + Query::FileName(f))) << Query::FileName(f);
  }
  const struct {
    int32_t parent;
    VN_AdaLevel level;
  } parents[] = {{0, VN_ADA_LEVEL0}, {440000, VN_ADA_LEVEL0}, {110100, VN_ADA_LEVEL1}};
  for (const auto& p : parents) {
    for (int method : {kHanziInput, kEnglishInput, 1, 3}) {
      SCOPED_TRACE(::testing::Message() << "method " << method << ", under " << p.parent);
      const std::u16string key = method == kHanziInput ? u"区" : u"S";
      Configure(old, method, p.parent, p.level);
      const vntest::KeyAnswer start = vntest::Start(h);
      const vntest::KeyAnswer step = vntest::Step(h, key);
      SearchResult r[20] = {};
      const short delivered = VNSearchGetResult(h, r);
      if (method == kHanziInput || method == kEnglishInput) {
        EXPECT_EQ(0u, start.resultCount);
        EXPECT_EQ(0u, step.resultCount);
        EXPECT_EQ(0u, step.nextCount);
        EXPECT_EQ(0, delivered);
        continue;
      }
      // Pinyin initials and full pinyin answer as in the complete directory.
      Configure(index_->Directory(), method, p.parent, p.level);
      const vntest::KeyAnswer whole = vntest::Start(h);
      const vntest::KeyAnswer wholeStep = vntest::Step(h, key);
      EXPECT_EQ(whole.resultCount, start.resultCount);
      EXPECT_EQ(wholeStep.resultCount, step.resultCount);
      EXPECT_EQ(wholeStep.next, step.next);
      EXPECT_EQ(VNSearchGetResult(h, r), delivered);
    }
  }
}

}  // namespace
