// Files of the wrong kind in place of an index file or the map data: a FIFO
// (opening one for reading waits for a writer for ever) and a device. Every
// search start must return promptly with its failure value; a watchdog
// turns a regression into a failure instead of a hung suite.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "indexer/builder/index_builder.h"
#include "indexset/index_set_manifest.h"
#include "tests/query/engine_fixture.h"
#include "tests/support/fifo_watchdog.h"

namespace {

namespace fs = std::filesystem;
using namespace Velnar;

class HostileFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { index_ = new vntest::EngineIndex(); }
  static void TearDownTestSuite() { delete index_; }
  void SetUp() override { ASSERT_TRUE(index_->summary.ok) << index_->summary.error; }

  // A copy of the fixture index in `tmp`/index.
  std::string CopyIndex(const vntest::TempDir& tmp) {
    const std::string dir = tmp.File("index");
    fs::copy(index_->Directory(), dir);
    return dir;
  }

  static vntest::EngineIndex* index_;
};

vntest::EngineIndex* HostileFiles::index_ = nullptr;

// Every keypad start and a first key, then a nearest search and its
// delivery, on the directory `dir` with map data `map`.
void SearchEverything(const std::string& dir, const std::string& map) {
  void* h = VNSearchCreate();
  SEARCH_SETTING s = vntest::SettingsFor(dir, 1, 20);
  std::snprintf(s.mapPath, sizeof s.mapPath, "%s", map.c_str());
  AdaInfo area{};
  area.adminCode = 110101;
  VNSearchSetAdaInfo(h, VN_ADA_LEVEL2, area);
  for (int input : {1, 2, 3}) {
    s.inputMethod = input;
    VNSearchSetSetting(h, s);
    for (VN_SearchStatusType type :
         {VN_SEARCH_ADA, VN_SEARCH_ROAD, VN_SEARCH_POI, VN_SEARCH_TELEPHONE, VN_SEARCH_CROSSROAD}) {
      VNSearchSetType(h, type);
      vntest::Start(h);
      vntest::Step(h, u"B");
      SearchResult r[20] = {};
      VNSearchGetResult(h, r);
    }
  }
  VNSearchSetPos(h, tagLonLat{116.41, 39.91});
  VNSearchSetType(h, VN_SEARCH_NEAREST);
  VNSearchLonlatNearestInfo(h, '2', 1000, 5);
  SearchResult r[20] = {};
  VNSearchGetResult(h, r);
  VNSearchDestroy(h);
}

TEST_F(HostileFiles, FifoInPlaceOfAnyFileDoesNotBlock) {
  std::vector<std::string> names = Query::EveryIndexFileName();
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    vntest::TempDir tmp;
    const std::string dir = CopyIndex(tmp);
    const std::string fifo = dir + "/" + name;
    ASSERT_TRUE(vntest::MakeFifo(fifo));
    EXPECT_TRUE(vntest::ReturnsWithoutBlocking([&] { SearchEverything(dir, dir + "/Poi_Ac.qdx"); },
                                               {fifo}));
  }
}

TEST_F(HostileFiles, FifoAsTheMapDataDoesNotBlock) {
  vntest::TempDir tmp;
  const std::string fifo = tmp.File("map.qdx");
  ASSERT_TRUE(vntest::MakeFifo(fifo));
  EXPECT_TRUE(vntest::ReturnsWithoutBlocking(
      [&] {
        void* h = VNSearchCreate();
        SEARCH_SETTING s = vntest::SettingsFor(index_->Directory(), 1, 20);
        std::snprintf(s.mapPath, sizeof s.mapPath, "%s", fifo.c_str());
        VNSearchSetSetting(h, s);
        VNSearchSetType(h, VN_SEARCH_ROAD);
        vntest::Start(h);
        vntest::Step(h, u"CAJ");
        // No map data for the position search: it finds nothing.
        VNSearchSetPos(h, tagLonLat{116.41, 39.91});
        VNSearchSetType(h, VN_SEARCH_NEAREST);
        VNSearchLonlatNearestInfo(h, '2', 50000, 5);
        SearchResult r[20] = {};
        EXPECT_EQ(0, VNSearchGetResult(h, r));
        VNSearchDestroy(h);
      },
      {fifo}));
}

TEST_F(HostileFiles, DeviceInPlaceOfAnIndexFileFindsNothing) {
  vntest::TempDir tmp;
  const std::string dir = CopyIndex(tmp);
  fs::remove(dir + "/PY_sfx.idx");
  fs::create_symlink("/dev/zero", dir + "/PY_sfx.idx");
  EXPECT_TRUE(vntest::ReturnsWithoutBlocking(
      [&] {
        void* h = VNSearchCreate();
        VNSearchSetSetting(h, vntest::SettingsFor(dir, 1, 20));
        VNSearchSetType(h, VN_SEARCH_ROAD);
        vntest::Start(h);
        EXPECT_EQ(0u, vntest::Step(h, u"CAJ").resultCount);
        VNSearchDestroy(h);
      },
      {}));
}

}  // namespace
