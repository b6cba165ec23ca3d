// The fixture source built into an index directory and searched through
// the library's keypad queries: every search of every index set must
// return exactly the names that a brute-force scan of the fixture's texts
// finds, and the keypad's next characters and counts (from the pads where
// the set has one) must be those of the scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "area/area_code_lookup.h"
#include "indexer/builder/index_builder.h"
#include "indexset/index_paths.h"
#include "keyword/keyword_generator_config.h"
#include "kpad/index_set_query.h"
#include "tests/indexer/builder/index_builder_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using Query::IndexPaths;
using PathBuilder = IndexPaths& (*)(const char*, IndexPaths&, size_t);

// Each test fills one of these and hands it to Check. The generator must be the one the build used
// for that set, because BruteForce produces the keyword texts with it again. A different one would
// compare the index with texts it was never built from.
struct SetCase {
  const char* label;
  PathBuilder paths;
  // Selects the fixture list that name ids index, areaNames or poiNames, and with it the meaning
  // of category 0 in BruteForce.
  bool areaSet;
  Indexer::IndexGenerator generator;
  bool hasPad;
};

// An empty keyword is a valid search: it matches at each marked position of a name's text, so the
// expected next characters are then the first characters of those suffixes.
struct Search {
  int32_t areaCode;
  int32_t category;
  std::u16string keyword;
};

// The index is built once and shared by the tests of this fixture, which only open and query it.
// The state is static because googletest makes a new fixture object for each test.
class BuiltFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new vntest::TempDir();
    fixture_ = new vntest::BuilderFixture(vntest::LoadBuilderFixture());
    Indexer::BuildOptions options;
    // With strict set, a faulty fixture record fails the whole build instead of being left out, so
    // the names expected by the scan cannot drift from the names indexed. A failure shows up in
    // the ok check at the start of each test.
    options.strict = true;
    summary_ = new Indexer::BuildSummary(
        Indexer::BuildIndexDirectory(fixture_->source, dir_->File("index"), options));
  }
  static void TearDownTestSuite() {
    delete summary_;
    delete fixture_;
    delete dir_;
  }

  // The names of `search` by brute force: the names of the search's area
  // and category whose text holds the keyword at a marked position, with
  // the characters that follow it there.
  template <typename T>
  static void BruteForce(Query::IndexSetQuery<T>& q, const SetCase& set, const Search& s,
                         std::vector<uint32_t>& ids, std::set<char16_t>& next) {
    // A name's position in this list is taken as its id in the index, an assumption that
    // NameIdsFollowTheDocumentedOrder verifies for the feature names.
    const std::vector<vntest::ExpectedName>& names =
        set.areaSet ? fixture_->areaNames : fixture_->poiNames;
    Query::Internal::KeywordGeneratorConfig registry;
    // The lookup needs name, attributes and parameter together. The registry is declared outside
    // the loop so that it lives as long as the generator pointer is in use.
    Query::Internal::KeywordGenerator* g =
        registry.FindGenerator(set.generator.name.c_str(), set.generator.attributeNames.c_str(),
                               set.generator.parameter.c_str());
    ASSERT_NE(g, nullptr);
    for (uint32_t id = 0; id < names.size(); ++id) {
      const vntest::ExpectedName& n = names[id];
      bool inArea = std::count(n.areaCodes.begin(), n.areaCodes.end(), s.areaCode) > 0;
      // For feature names category 0 means all columns but 32 and 33: a name in column 5 passes,
      // one in column 33 does not. Area sets have no such wildcard, so there 0 matches column 0
      // alone.
      bool inCategory = set.areaSet || s.category != 0
                            ? n.column == static_cast<uint32_t>(s.category)
                            : n.column != 32 && n.column != 33;
      if (!inArea || !inCategory) continue;
      Query::Internal::Keyword k;
      if (g->Generate(q.data, id, k, true) != 0) continue;
      bool match = false;
      for (uint32_t p = 0; p < k.length; ++p) {
        // A match may start at a marked position only and must fit in the text. With a text of 3
        // characters and a keyword of 2, position 1 fits (1 + 2 = 3) and position 2 does not.
        if (!k.suffixStart[p] || p + s.keyword.size() > k.length) continue;
        if (std::u16string(k.text + p, s.keyword.size()) != s.keyword) continue;
        match = true;
        // The scan goes on after a match, since a later occurrence in the same name can add
        // another next character. An occurrence that ends the text adds none.
        if (p + s.keyword.size() < k.length) next.insert(k.text[p + s.keyword.size()]);
      }
      // A name counts once however often the keyword occurs in it. Ids are pushed in ascending
      // order, and Check compares the lists element by element, so the query must return that
      // order too.
      if (match) ids.push_back(id);
    }
  }

  template <typename T>
  void Check(const SetCase& set, const std::vector<Search>& searches) {
    ASSERT_TRUE(summary_->ok) << summary_->error;
    std::string dir = dir_->File("index");
    IndexPaths paths;
    // The size passed counts the terminating null, hence the + 1.
    set.paths(dir.c_str(), paths, dir.size() + 1);
    size_t hits = 0, emptyAnswers = 0;
    for (const Search& s : searches) {
      SCOPED_TRACE(std::string(set.label) + " area " + std::to_string(s.areaCode) + " category " +
                   std::to_string(s.category) + " keyword length " +
                   std::to_string(s.keyword.size()));
      Query::IndexSetQuery<T> q;
      ASSERT_TRUE(q.Open(paths));
      EXPECT_EQ(q.query.padLoaded, set.hasPad);
      // The query works with the index of an area, not its code, so the code is looked up in the
      // opened set's own area data. A negative result would mean that the fixture lacks the area,
      // and the search could not be compared.
      q.query.area = Query::Internal::LookupAreaCode(q.query.reader.AreaData(), s.areaCode);
      ASSERT_GE(q.query.area, 0);
      q.query.category = s.category;
      // Area and category are written straight into the query's fields, so the ranges are marked
      // as outdated by hand before the search runs.
      q.query.rangesValid = false;
      q.query.SetKeyword(s.keyword.data(), static_cast<uint32_t>(s.keyword.size()));
      std::vector<uint32_t> expected;
      std::set<char16_t> expectedNext;
      BruteForce(q, set, s, expected, expectedNext);

      std::vector<uint32_t> found;
      ASSERT_TRUE(q.query.DoQuery(found, 1000));
      EXPECT_EQ(found, expected);
      // These are names summed over all searches, not searches with an answer. The 448 Hanzi
      // searches, for example, must yield more than 112 names together.
      hits += found.size();
      emptyAnswers += found.empty() ? 1 : 0;

      q.query.ComputeNext();
      EXPECT_EQ(q.query.resultCount, expected.size());
      if (set.hasPad) {
        // Building a set drops repeated characters, so its size equals nextCount only if the query
        // listed each character once.
        std::set<char16_t> next(q.query.nextChars, q.query.nextChars + q.query.nextCount);
        EXPECT_EQ(next.size(), q.query.nextCount) << "a character twice";
        EXPECT_EQ(next, expectedNext);
      }
    }
    // The cases must exercise both answers.
    EXPECT_GT(hits, searches.size() / 4);
    EXPECT_GT(emptyAnswers, 0u);
  }

  static vntest::TempDir* dir_;
  static vntest::BuilderFixture* fixture_;
  static Indexer::BuildSummary* summary_;
};

vntest::TempDir* BuiltFixture::dir_ = nullptr;
vntest::BuilderFixture* BuiltFixture::fixture_ = nullptr;
Indexer::BuildSummary* BuiltFixture::summary_ = nullptr;

// SetUpTestSuite leaves the build configuration at its defaults, so the generators taken from here
// are those the index was built with.
const Indexer::BuildConfig kDefaults;

TEST_F(BuiltFixture, NameIdsFollowTheDocumentedOrder) {
  ASSERT_TRUE(summary_->ok) << summary_->error;
  std::string dir = dir_->File("index");
  IndexPaths paths;
  Query::BuildHanziPaths(dir.c_str(), paths, dir.size() + 1);
  Query::IndexSetQuery<Query::Result> q;
  ASSERT_TRUE(q.Open(paths));
  // Equal counts also keep the loop below from reading ids that only one side has.
  ASSERT_EQ(q.data.FeatureCount(), static_cast<int32_t>(fixture_->poiNames.size()));
  for (uint32_t id = 0; id < fixture_->poiNames.size(); ++id) {
    const Indexer::SourceFeature& f = *fixture_->poiNames[id].feature;
    std::string axid;
    ASSERT_TRUE(q.data.ReadAttributeString(id, "axid", axid));
    EXPECT_EQ(axid, std::to_string(f.adminCode)) << "name id " << id;
    double lon = 0, lat = 0;
    ASSERT_TRUE(q.data.FeaturePosition(id, lon, lat));
    // The coordinates are compared exactly, without a tolerance: a stored position has to come
    // back as the same double. For a feature of several points the first one counts.
    EXPECT_EQ(lon, f.points[0].lon);
    EXPECT_EQ(lat, f.points[0].lat);
  }
}

TEST_F(BuiltFixture, HanziSearchesMatchTheTexts) {
  SetCase set{"ZW", &Query::BuildHanziPaths, false, kDefaults.hanzi, false};
  std::vector<Search> searches;
  for (int32_t area : {0, 110000, 110101, 110105, 310000, 440000, 440300}) {
    for (int32_t category : {33, 32, 1, 2, 3, 5, 35, 0}) {
      for (const char16_t* k : {u"", u"长", u"长安街", u"大街", u"饭店", u"北京", u"路", u"无"}) {
        searches.push_back({area, category, k});
      }
    }
  }
  Check<Query::Result>(set, searches);
}

TEST_F(BuiltFixture, PinyinSearchesAndPadMatchTheTexts) {
  SetCase set{"PY", &Query::BuildPinyinPaths, false, kDefaults.pinyin, true};
  std::vector<Search> searches;
  for (int32_t area : {0, 110000, 110101, 310104, 440000}) {
    for (int32_t category : {33, 1, 2, 5, 35, 0}) {
      // C, CA, CAJ and B, BJ, BJFD extend one another, so the next characters are compared at
      // growing keyword depths along the same path.
      for (const char16_t* k : {u"", u"C", u"CA", u"CAJ", u"B", u"BJ", u"BJFD", u"D", u"Q"}) {
        searches.push_back({area, category, k});
      }
    }
  }
  Check<Query::Result>(set, searches);
}

TEST_F(BuiltFixture, FullPinyinSearchesAndPadMatchTheTexts) {
  SetCase set{"FPY", &Query::BuildFullPinyinPaths, false, kDefaults.fullPinyin, true};
  std::vector<Search> searches;
  for (int32_t area : {0, 110000, 110101, 310104, 440000}) {
    for (int32_t category : {33, 1, 2, 5, 35, 0}) {
      // Some keywords begin inside a name: ANJ starts at the second syllable of CHANGANJIE and
      // stops within the third, which tests suffix starts and unfinished syllables at once.
      for (const char16_t* k :
           {u"", u"C", u"CH", u"CHANGANJIE", u"JIE", u"DAJIE", u"LU", u"FANDIAN", u"Q", u"ANJ"}) {
        searches.push_back({area, category, k});
      }
    }
  }
  Check<Query::Result>(set, searches);
}

TEST_F(BuiltFixture, EnglishSearchesAndPadMatchTheTexts) {
  SetCase set{"ENG", &Query::BuildEnglishPaths, false, kDefaults.english, true};
  std::vector<Search> searches;
  for (int32_t area : {0, 110000, 110105, 440000}) {
    for (int32_t category : {33, 32, 1, 2, 5, 35}) {
      for (const char16_t* k :
           {u"", u"B", u"BE", u"BEIJING", u"ROAD", u"S", u"ST", u"HOTEL", u"3"}) {
        searches.push_back({area, category, k});
      }
    }
  }
  Check<Query::Result>(set, searches);
}

TEST_F(BuiltFixture, TelephoneSearchesAndPadMatchTheTexts) {
  SetCase set{"TL", &Query::BuildTelephonePaths, false, kDefaults.telephone, true};
  std::vector<Search> searches;
  // Each keyword is searched three ways: unrestricted, limited to one area, and limited to one
  // category. That makes 24 searches, which must find more than 6 names in total.
  for (const char16_t* k : {u"", u"0", u"01", u"010", u"0106511", u"02", u"0755", u"9"}) {
    searches.push_back({0, 0, k});
    searches.push_back({110000, 0, k});
    searches.push_back({0, 1, k});
  }
  Check<Query::Result>(set, searches);
}

TEST_F(BuiltFixture, AreaSearchesAndPadMatchTheTexts) {
  // For area sets BruteForce compares the category exactly, so the searches below pair each area
  // code with a definite column, 0, 1 or 2.
  SetCase set{"Ada", &Query::BuildAreaPoiPaths, true, kDefaults.areaPinyin, true};
  std::vector<Search> searches;
  for (const char16_t* k : {u"", u"B", u"BJ", u"S", u"G", u"X", u"Z"}) {
    searches.push_back({0, 0, k});
    searches.push_back({110000, 1, k});
    searches.push_back({110100, 2, k});
    searches.push_back({440000, 1, k});
    searches.push_back({440000, 2, k});
  }
  Check<Query::AdaPoi>(set, searches);
}

TEST_F(BuiltFixture, AreaFullPinyinSearchesAndPadMatchTheTexts) {
  SetCase set{"Ada_FPY", &Query::BuildAreaFullPinyinPaths, true, kDefaults.areaFullPinyin, true};
  std::vector<Search> searches;
  for (const char16_t* k :
       {u"", u"B", u"BEIJING", u"SHI", u"S", u"QU", u"CHENGQU", u"ZHOU", u"X"}) {
    searches.push_back({0, 0, k});
    searches.push_back({110000, 1, k});
    searches.push_back({110100, 2, k});
    searches.push_back({440000, 1, k});
    searches.push_back({440000, 2, k});
  }
  Check<Query::AdaPoi>(set, searches);
}

}  // namespace
