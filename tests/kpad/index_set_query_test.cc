// The keypad query over a small index set written by the indexer's writers
// (map data, feature index, area data, suffix index, pad and rank files):
// open, execute and read back; the map data kept open across opens; each
// failure of Open; the crossroad filter over repeated runs.
#include "kpad/index_set_query.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "indexer/pad_writer.h"
#include "indexer/rank_file_writer.h"
#include "indexer/suffix_index_writer.h"
#include "kpad/csrd_filter.h"
#include "kpad/result_reader.h"
#include "kpad/sorter.h"
#include "platform/qdx_test_hooks.h"
#include "tests/support/feature_map.h"

namespace {

using Query::IndexPaths;
using vntest::AttributeList;

void SetEntry(char (&entry)[Query::kIndexPathSize], const std::string& path) {
  ASSERT_LT(path.size(), sizeof entry);
  std::memcpy(entry, path.c_str(), path.size() + 1);
}

// One index set in its own directory, its names indexed by their
// category-code attribute, all in the root area's section and cell.
struct IndexSet {
  vntest::TempDir dir;
  vntest::FeatureMapPaths map;
  IndexPaths paths{};

  // Writes the set; `ranks` empty: no rank file; `withPad` false: no pad.
  void Build(const std::vector<Indexer::MapDataFeature>& features, bool withPad,
             const std::vector<uint32_t>& ranks = {}) {
    ASSERT_TRUE(vntest::WriteFeatureMap(dir, features, map, "Poi_Ac"));
    vntest::LinkedFeatureReader source;
    ASSERT_TRUE(source.Open(map));
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < features.size(); ++i) ids.push_back(i);

    Indexer::IndexGenerator generator{"CHN-hanzi-vordex-v2", "Pxxx", ""};
    Indexer::SuffixIndexInput index;
    index.generator = generator;
    index.areaCount = 1;
    index.sections = {{0, ids}};
    const std::string sfx = dir.File("HZ_sfx.idx");
    const Indexer::SuffixIndexResult written = Indexer::WriteSuffixIndex(sfx, index, source.data);
    ASSERT_TRUE(written.ok()) << written.status.message();

    SetEntry(paths.mapFile, map.mapFile);
    SetEntry(paths.featureIndexFile, map.featureIndexFile);
    SetEntry(paths.areaDataFile, map.areaDataFile);
    SetEntry(paths.suffixIndexFile, sfx);
    if (withPad) {
      Indexer::PadInput pad;
      pad.generator = generator;
      pad.areaCount = 1;
      pad.categoryCount = 1;
      pad.cellNames = [ids](uint32_t, uint32_t, std::vector<uint32_t>& out) {
        out = ids;
        return true;
      };
      const std::string padPath = dir.File("HZ.pad");
      const Indexer::PadResult padWritten = Indexer::WritePad(padPath, pad, source.data);
      ASSERT_TRUE(padWritten.ok()) << padWritten.status.message();
      SetEntry(paths.padFile, padPath);
    }
    if (!ranks.empty()) {
      ASSERT_TRUE(Indexer::WriteRankFile(dir.File("name.rnk"), ranks));
      SetEntry(paths.rankFile, dir.File("name.rnk"));
    }
  }
};

template <typename T>
void SetKeyword(Query::IndexSetQuery<T>& q, const std::u16string& keyword) {
  q.query.area = 0;
  q.query.category = 0;
  q.query.rangesValid = false;
  q.query.SetKeyword(keyword.data(), static_cast<uint32_t>(keyword.size()));
}

// Execute as the engine delivers results; the names read, in order.
template <typename T>
std::vector<std::string> Deliver(Query::IndexSetQuery<T>& q, uint32_t maxCount = 50) {
  q.container.ready = false;
  q.maxCount = maxCount;
  q.Execute();
  EXPECT_EQ(q.container.Count(), 0u);  // not ready yet
  q.container.ready = true;
  std::vector<std::string> names;
  for (uint32_t i = 0; i < q.container.Count(); ++i) names.push_back(q.container.At(i).name);
  return names;
}

Indexer::MapDataFeature Poi(const std::string& name) {
  return vntest::MapFeature({{"P101", name}, {"OWN", "Owner"}, {"axid", "110000"}});
}

std::vector<Indexer::MapDataFeature> Pois() {
  return {Poi("CAFE ONE"), Poi("CAFE TWO"), Poi("TEA HOUSE"), Poi("CAFE THREE")};
}

TEST(KpadQueryTest, OpensExecutesAndReadsBackInRankOrder) {
  IndexSet set;
  set.Build(Pois(), true, {5, 1, 0, 3});
  Query::IndexSetQuery<Query::Result> q;
  ASSERT_TRUE(q.Open(set.paths));
  q.UseReader<Query::PoiRoadReader>();
  SetKeyword(q, u"CAFE");
  Query::DefaultSorter sorter;
  ASSERT_TRUE(sorter.Open(set.paths.rankFile).ok());
  q.sorter = &sorter;

  q.sortResults = true;
  EXPECT_EQ(Deliver(q), (std::vector<std::string>{"CAFE TWO", "CAFE THREE", "CAFE ONE"}));
  EXPECT_EQ(q.container.At(0).adminCode, 110000);
  q.sortResults = false;
  EXPECT_EQ(Deliver(q), (std::vector<std::string>{"CAFE ONE", "CAFE TWO", "CAFE THREE"}));
  q.sortResults = true;
  q.sorter = nullptr;
  EXPECT_EQ(Deliver(q), (std::vector<std::string>{"CAFE ONE", "CAFE TWO", "CAFE THREE"}));
  EXPECT_EQ(Deliver(q, 2).size(), 2u);

  // The next characters come from the pad.
  EXPECT_TRUE(q.query.padLoaded);
  q.query.ComputeNext();
  EXPECT_EQ(q.query.resultCount, 3u);
  ASSERT_EQ(q.query.nextCount, 1u);
  EXPECT_EQ(q.query.nextChars[0], u' ');

  q.Close();
  EXPECT_EQ(q.container.Count(), 0u);
  q.container.ready = true;
  EXPECT_EQ(q.container.Count(), 0u);
  EXPECT_TRUE(Deliver(q).empty());  // closed: nothing found
}

TEST(KpadQueryTest, AnEmptyPadPathIsNoPad) {
  IndexSet set;
  set.Build(Pois(), false);
  Query::IndexSetQuery<Query::Result> q;
  ASSERT_TRUE(q.Open(set.paths));
  EXPECT_FALSE(q.query.padLoaded);
  q.UseReader<Query::PoiRoadReader>();
  SetKeyword(q, u"TEA");
  q.query.ComputeNext();
  EXPECT_EQ(q.query.resultCount, 1u);
  EXPECT_EQ(Deliver(q), (std::vector<std::string>{"TEA HOUSE"}));
}

TEST(KpadQueryTest, OpenKeepsTheSameMapDataOpen) {
  IndexSet set;
  set.Build(Pois(), false);
  QdxResetTestHooks();
  Query::IndexSetQuery<Query::Result> q;
  ASSERT_TRUE(q.Open(set.paths));
  ASSERT_NE(q.mapFiles, nullptr);
  EXPECT_EQ(q.data.mapFiles, q.mapFiles.get());
  const unsigned opened = QdxCallCount(QdxCall::kFilesOpen);
  EXPECT_EQ(opened, 1u);
  ASSERT_TRUE(q.Open(set.paths));
  Query::IndexSetQuery<Query::Result> other;
  ASSERT_TRUE(other.Open(set.paths));
  EXPECT_EQ(QdxCallCount(QdxCall::kFilesOpen), opened);
  EXPECT_EQ(other.mapFiles, q.mapFiles);  // one open file, shared

  // Another map data path is opened.
  IndexSet second;
  second.Build(Pois(), false);  // opens the map data in a set of its own
  const unsigned before = QdxCallCount(QdxCall::kFilesOpen);
  ASSERT_TRUE(q.Open(second.paths));
  EXPECT_EQ(QdxCallCount(QdxCall::kFilesOpen), before + 1);
  EXPECT_NE(other.mapFiles, q.mapFiles);
  QdxResetTestHooks();
}

TEST(KpadQueryTest, EachOpenFailureLeavesTheQueryClosed) {
  IndexSet set;
  set.Build(Pois(), true);
  struct Case {
    const char* name;
    void (*spoil)(IndexPaths& p, const std::string& dir);
    bool linked;  // data stays linked to the map file set
  };
  const Case cases[] = {
      {"empty map path", [](IndexPaths& p, const std::string&) { p.mapFile[0] = 0; }, false},
      {"map data missing",
       [](IndexPaths& p, const std::string& d) { SetEntry(p.mapFile, d + "/none.qdx"); }, false},
      {"feature index missing",
       [](IndexPaths& p, const std::string& d) { SetEntry(p.featureIndexFile, d + "/none.fid"); },
       false},
      {"suffix index missing",
       [](IndexPaths& p, const std::string& d) { SetEntry(p.suffixIndexFile, d + "/no_sfx.idx"); },
       false},
      {"pad file missing",
       [](IndexPaths& p, const std::string& d) { SetEntry(p.padFile, d + "/none.pad"); }, false},
      {"entry without a terminator",
       [](IndexPaths& p, const std::string&) { std::memset(p.rankFile, 'r', sizeof p.rankFile); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Query::IndexSetQuery<Query::Result> q;
    q.UseReader<Query::PoiRoadReader>();
    ASSERT_TRUE(q.Open(set.paths));
    SetKeyword(q, u"CAFE");
    ASSERT_EQ(Deliver(q).size(), 3u);
    IndexPaths spoilt = set.paths;
    c.spoil(spoilt, set.dir.path());
    EXPECT_FALSE(q.Open(spoilt));
    EXPECT_EQ(q.container.Count(), 0u);
    EXPECT_FALSE(q.data.IsOpen());
    EXPECT_EQ(q.data.mapFiles != nullptr, c.linked);
    SetKeyword(q, u"CAFE");
    EXPECT_TRUE(Deliver(q).empty());
  }
  // An empty map path lets go of the map data the query held.
  IndexPaths empty = set.paths;
  empty.mapFile[0] = 0;
  Query::IndexSetQuery<Query::Result> q;
  ASSERT_TRUE(q.Open(set.paths));
  EXPECT_FALSE(q.Open(empty));
  EXPECT_EQ(q.mapFiles, nullptr);
}

Indexer::MapDataFeature Crossroad(const std::string& road, const std::string& crossing,
                                  double lon) {
  return vntest::MapFeature(
      {{"P899", road}, {"OWN", "Owner"}, {"axid", "110000"}, {"xrd", crossing}}, lon, 39.75);
}

// A crossroad set without a pad: the keystroke's counting run and every
// result run go through the same installed filter.
TEST(KpadQueryTest, CrossroadFilterAnswersTheSameCrossingsInEveryRun) {
  IndexSet set;
  set.Build({Crossroad("ROAD A", "ROAD B", 116.5), Crossroad("ROAD A", "ROAD B", 116.5),
             Crossroad("ROAD A", "ROAD C", 116.6), Crossroad("ROAD A EAST", "ROAD D", 116.7),
             Crossroad("ROAD AB", "ROAD E", 116.8)},
            false);
  Query::IndexSetQuery<Query::Result> q;
  ASSERT_TRUE(q.Open(set.paths));
  q.UseReader<Query::CsrdReader>();
  SetKeyword(q, u"ROAD A");
  // Unfiltered, the suffix query finds every name containing the keyword.
  EXPECT_EQ(Deliver(q).size(), 5u);

  q.query.ComputeNext();
  EXPECT_FALSE(q.query.dirty);
  const Velnar::CsrdFilter filter("ROAD A", "Pxxx", "xrd");
  ASSERT_TRUE(q.SetFilter(filter));
  EXPECT_TRUE(q.query.dirty);
  const std::vector<std::string> crossings = {"ROAD B", "ROAD C"};
  q.query.ComputeNext();  // the counting run
  EXPECT_EQ(q.query.resultCount, 2u);
  EXPECT_EQ(Deliver(q), crossings);
  EXPECT_EQ(Deliver(q), crossings);
  EXPECT_TRUE(filter.seen.empty());  // the caller's copy is not used

  // Open drops the filter and keeps the reader.
  ASSERT_TRUE(q.Open(set.paths));
  SetKeyword(q, u"ROAD A");
  EXPECT_EQ(Deliver(q).size(), 5u);
}

TEST(KpadQueryTest, AreaQueryReadsAreaRecords) {
  IndexSet set;
  set.Build({vntest::MapFeature({{"P100", "XIANGGANG"}, {"axid", "810000"}, {"ENM", "xianggang"}}),
             vntest::MapFeature({{"P100", "AOMEN"}, {"axid", "820000"}, {"ENM", "aomen"}})},
            false);
  Query::IndexSetQuery<Query::AdaPoi> q;
  ASSERT_TRUE(q.Open(set.paths));
  q.UseReader<Query::AdaPoiReader>();
  SetKeyword(q, u"MEN");
  ASSERT_EQ(Deliver(q), (std::vector<std::string>{"AOMEN"}));
  EXPECT_EQ(q.container.At(0).englishName, "Macao");
  EXPECT_EQ(q.container.At(0).adminCode, 820000);
}

}  // namespace
