// The crossroad filter on map data written by the indexer's writers: exact
// comparison of the road name, as stored or in the index's own form, the
// micro-degree keys (negative coordinates truncate toward zero), duplicates
// within a run, and runs that start afresh.
#include "kpad/csrd_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "keyword/keyword_generator_config.h"
#include "keyword/literal_text.h"
#include "mapdata/query_data_reader.h"
#include "tests/support/feature_map.h"

namespace {

using vntest::AttributeList;

// One feature of the test map and the answer expected for it. Its position in the table is also
// the name id passed to Accept.
struct Candidate {
  const char* name;
  AttributeList attributes;
  double lon;
  double lat;
  bool accepted;  // in a run over the candidates in this order
  bool hasPoint = true;
};

AttributeList Crossing(const std::string& road, const std::string& crossing) {
  return {{"P899", road}, {"xrd", crossing}};
}

// Order matters: a row is refused as a duplicate only if an earlier row took the same crossing
// name and micro-degree point. Row two scales to 116500000.4 and 39750000.9, which truncate to the
// first row's 116500000 and 39750000. Rounding down instead of toward zero would turn -1.9 and
// -1.1 into -2 rather than -1 and shift the keys of the negative rows. Moving or inserting rows
// can therefore change the expected answers of later ones.
const std::vector<Candidate>& Candidates() {
  static const std::vector<Candidate> kCandidates = {
      {"first crossing of B", Crossing("ROAD A", "ROAD B"), 116.5, 39.75, true},
      {"same micro-degrees, same crossing", Crossing("ROAD A", "ROAD B"), 116.5000004, 39.7500009,
       false},
      {"same crossing at another place", Crossing("ROAD A", "ROAD B"), 116.500001, 39.75, true},
      {"another crossing at the first place", Crossing("ROAD A", "ROAD C"), 116.5, 39.75, true},
      {"longer road name", Crossing("ROAD A EAST", "ROAD E"), 116.7, 39.75, false},
      {"letter case differs", Crossing("Road A", "ROAD F"), 116.8, 39.75, false},
      {"no group attribute", {{"P899", "ROAD A"}}, 116.9, 39.75, false},
      {"no point", Crossing("ROAD A", "ROAD G"), 0, 0, false, false},
      {"no compared attribute", {{"xrd", "ROAD H"}}, 117.0, 39.75, false},
      {"negative, truncated to (-1, -1)", Crossing("ROAD A", "ROAD B"), -0.0000019, -0.0000019,
       true},
      {"negative, also (-1, -1)", Crossing("ROAD A", "ROAD B"), -0.0000011, -0.0000015, false},
      {"negative, (-2, -1)", Crossing("ROAD A", "ROAD B"), -0.0000021, -0.0000011, true},
      {"positive, (1, 1) is not (-1, -1)", Crossing("ROAD A", "ROAD B"), 0.0000019, 0.0000019,
       true},
  };
  return kCandidates;
}

class CsrdFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<Indexer::MapDataFeature> features;
    for (const Candidate& c : Candidates()) {
      // Pushed in table order, so that feature i answers for candidate i in ExpectRun.
      features.push_back(vntest::MapFeature(c.attributes, c.lon, c.lat, c.hasPoint));
    }
    vntest::FeatureMapPaths paths;
    ASSERT_TRUE(vntest::WriteFeatureMap(dir_, features, paths));
    ASSERT_TRUE(linked_.Open(paths));
  }

  // Takes the filter by reference because the accepted keys must build up over the loop and still
  // be there for the caller afterwards.
  void ExpectRun(Velnar::CsrdFilter& filter) {
    for (uint32_t i = 0; i < Candidates().size(); ++i) {
      SCOPED_TRACE(Candidates()[i].name);
      EXPECT_EQ(filter.Accept(linked_.data, i), Candidates()[i].accepted);
    }
  }

  // Declared before linked_, so the reader is destroyed before the directory that holds its files.
  vntest::TempDir dir_;
  vntest::LinkedFeatureReader linked_;
};

TEST_F(CsrdFilterTest, AcceptsEachCrossingOfExactlyTheRoadOncePerRun) {
  // The features store the road name under P899, so the accepted rows also show that "Pxxx" finds
  // that attribute.
  Velnar::CsrdFilter filter("ROAD A", "Pxxx", "xrd");
  ExpectRun(filter);
  // Without a new run every key is a duplicate.
  for (uint32_t i = 0; i < Candidates().size(); ++i) EXPECT_FALSE(filter.Accept(linked_.data, i));
  // Forgets the keys but keeps the road and the attribute names, since the same table must give
  // the same answers again.
  filter.BeginRun();
  ExpectRun(filter);
}

TEST_F(CsrdFilterTest, CopiesKeepTheirOwnKeys) {
  Velnar::CsrdFilter original("ROAD A", "Pxxx", "xrd");
  ASSERT_TRUE(original.Accept(linked_.data, 0));
  // The copy takes over the keys gathered so far, so it refuses id 0 at once. After copying, the
  // two sets are separate: the accept on copyOfFresh leaves fresh.seen empty.
  Velnar::CsrdFilter copy = original;
  EXPECT_FALSE(copy.Accept(linked_.data, 0));
  Velnar::CsrdFilter fresh("ROAD A", "Pxxx", "xrd");
  Velnar::CsrdFilter copyOfFresh = fresh;
  EXPECT_TRUE(copyOfFresh.Accept(linked_.data, 0));
  EXPECT_TRUE(fresh.seen.empty());
}

TEST(CsrdFilterEnglishTest, ComparesTheEnglishNameAndGroupsByTheEnglishCrossing) {
  vntest::TempDir dir;
  // Each feature isolates one condition. Id 1 has the wanted road only under P899, id 2 has the
  // crossing only under xrd, and id 3 differs from id 0 in the crossing name alone, which is
  // enough for a new key. Four features give ids 0 to 3, so id 4 is the first one out of range.
  std::vector<Indexer::MapDataFeature> features = {
      vntest::MapFeature({{"P899", "x"}, {"ENM", "Elm St"}, {"exrd", "Oak Ave"}}),
      vntest::MapFeature({{"P899", "Elm St"}, {"ENM", "Elm"}, {"exrd", "Oak Ave"}}),
      vntest::MapFeature({{"P899", "x"}, {"ENM", "Elm St"}, {"xrd", "Oak Ave"}}),
      vntest::MapFeature({{"P899", "x"}, {"ENM", "Elm St"}, {"exrd", "Pine Rd"}}),
  };
  vntest::FeatureMapPaths paths;
  ASSERT_TRUE(vntest::WriteFeatureMap(dir, features, paths));
  vntest::LinkedFeatureReader linked;
  ASSERT_TRUE(linked.Open(paths));
  Velnar::CsrdFilter filter("Elm St", "ENM", "exrd");
  EXPECT_TRUE(filter.Accept(linked.data, 0));
  EXPECT_FALSE(filter.Accept(linked.data, 1));  // "ENM" is another road
  EXPECT_FALSE(filter.Accept(linked.data, 2));  // only a Chinese crossing name
  EXPECT_TRUE(filter.Accept(linked.data, 3));
  EXPECT_FALSE(filter.Accept(linked.data, 4));  // no such name id
}

// In the index's own form (the English index and a folding one) a crossing
// passes when the text the generator makes of its road is exactly the text
// it makes of the searched road: other letter cases, blanks or traditional
// characters pass where that form erases them, a road whose name extends
// the searched one (or that the searched one extends) does not.
TEST(CsrdFilterIndexFormTest, PassesOnlyTheRoadWhoseIndexFormIsTheSearchedOne) {
  struct Road {
    const char* name;
    const char* value;  // the candidate's compared attribute
    bool accepted;
  };
  const struct {
    const char* generator;
    const char* attribute;  // that the generator and the filter read
    const char* code;       // under which a candidate holds its road
    const char* groupKey;
    const char* searched;  // the road name as typed
    std::vector<Road> roads;
  } tables[] = {
      {"CHN-eng-vordex",
       "ENM",
       "ENM",
       "exrd",
       "Main St",
       {
           {"upper case", "MAIN ST", true},
           {"as typed", "Main St", true},
           {"lower case", "main st", true},
           {"other separators", "main - st", true},
           {"extended by letters", "MAIN STREET", false},
           {"extended by a word", "MAIN ST EAST", false},
           {"shorter", "MAIN S", false},
           {"another road", "ELM ST", false},
       }},
      {"CHN-hanzi-fold-vordex",
       "Pxxx",
       "P899",
       "xrd",
       "臺北Ab路",
       {
           {"folded, upper case", "台北AB路", true},
           {"traditional, as typed", "臺北Ab路", true},
           {"lower case", "台北ab路", true},
           {"extended", "台北AB路东段", false},
           {"traditional, extended", "臺北AB路東段", false},
           {"shorter", "台北AB", false},
           {"another road", "台南AB路", false},
       }},
  };
  for (const auto& t : tables) {
    SCOPED_TRACE(t.generator);
    vntest::TempDir dir;
    std::vector<Indexer::MapDataFeature> features;
    for (size_t i = 0; i < t.roads.size(); ++i) {
      // Another crossing for each road, so that no key repeats.
      features.push_back(vntest::MapFeature(
          {{t.code, t.roads[i].value}, {t.groupKey, "crossing " + std::to_string(i)}}));
    }
    vntest::FeatureMapPaths paths;
    ASSERT_TRUE(vntest::WriteFeatureMap(dir, features, paths));
    vntest::LinkedFeatureReader linked;
    ASSERT_TRUE(linked.Open(paths));  // the map's code page (UTF-8) becomes current
    Query::Internal::KeywordGeneratorConfig registry;
    Query::Internal::KeywordGenerator* generator =
        registry.FindGenerator(t.generator, t.attribute, nullptr);
    ASSERT_NE(generator, nullptr);
    Velnar::CsrdFilter filter(t.searched, t.attribute, t.groupKey);
    filter.CompareInIndexForm(generator, Query::Internal::IndexForm(*generator, t.searched));
    ASSERT_FALSE(filter.indexValue.empty());
    for (uint32_t i = 0; i < t.roads.size(); ++i) {
      SCOPED_TRACE(t.roads[i].name);
      EXPECT_EQ(filter.Accept(linked.data, i), t.roads[i].accepted);
    }
  }
}

TEST(MicroDegreesTest, TruncatesTowardZeroInsideTheRange) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double degrees;
    bool ok;
    int32_t micro;
  } cases[] = {
      {0.0, true, 0},
      {-0.0000019, true, -1},
      {0.0000019, true, 1},
      {-0.0000009, true, 0},
      {116.5, true, 116500000},
      {-179.9999999, true, -179999999},
      {2147.0, true, 2147000000},
      {-2147.483648, true, INT32_MIN},
      {2147.483648, false, 0},
      {-2147.4836491, false, 0},
      {1e300, false, 0},
      {inf, false, 0},
      {-inf, false, 0},
      {std::nan(""), false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    // A value that no row expects, so the last check can tell that a failed conversion leaves the
    // output as it was.
    int32_t micro = 12345;
    EXPECT_EQ(Velnar::ToMicroDegrees(c.degrees, micro), c.ok);
    EXPECT_EQ(micro, c.ok ? c.micro : 12345);
  }
}

}  // namespace
