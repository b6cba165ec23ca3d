// Nearest and nearby searches against a scan of all objects of the map
// data: a small map around one position, built here, whose objects tie in
// distance in the ways a search can get wrong (three at one point, one
// just inside the first box of a search and one just outside it at the
// same whole metre, one reached only by the last ring). Expected: every
// qualifying object of the source within reach, by distance in whole
// metres, ties by feature ID, the IDs read from a listing of the whole map
// data; the first N of them for N below, at and above the number in reach.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "indexer/builder/index_builder.h"
#include "platform/geometry.h"
#include "platform/qdx_files.h"
#include "platform/qdx_reader.h"
#include "platform/velmap_geocoder.h"
#include "tests/query/engine_fixture.h"
#include "tests/support/recording_query.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace Velnar;

const tagLonLat kCentre{116.41, 39.91};

struct Place {
  const char* name;
  const char* category;
  double east, north;  // metres from kCentre
};

// Where two tie, the one listed first here has the smaller feature number
// (one category, one area: source order) but not the first name, so a tie
// by name would show (TheFixtureTies checks both). Nothing lies between
// 20.1 km and 300 km, so a search reaches what lies within its radius
// (nearest) or within 20 km (nearby).
const Place kPlaces[] = {
    // Category 1: the nearest search and the rings of the nearby search.
    {"西门小吃", "P101", 0, 200.5},  // beyond the first ring's 200 m box
    {"东角小吃", "P101", 199.9, 8},  // inside it, the same whole metre
    {"北沿小吃", "P101", 100, 200},  // on the box's border: listed by two boxes
    {"乙记小吃", "P101", 420, 420},  // three at one point
    {"甲记小吃", "P101", 420, 420},
    {"丙记小吃", "P101", 420, 420},
    {"西街小吃", "P101", -1000, 0},  // due west and east, the same whole metre
    {"东街小吃", "P101", 1000, 0},
    {"南郊小吃", "P101", 0, -9000},
    {"北郊小吃", "P101", 0, 19900},     // reached by the last ring only
    {"远郊小吃", "P101", 0, 20100},     // beyond the rings' 20 km
    {"外地小吃", "P101", 400000, 100},  // far away
    // Category 2: the name passes of the nearby search, keyword "酒店".
    {"西方酒店", "P201", 85.6, 0},  // beyond the first pass's box (0.001 degree)
    {"东方酒店", "P201", 85.2, 3},  // inside it, the same whole metre
    {"西山酒店", "P201", 0, 1500},
    {"书店", "P201", 30, 0},  // a name without the keyword
    {"南山酒店", "P201", 0, -300000},
};

int32_t Metres(const tagLonLat& p) { return static_cast<int32_t>(SegmentLength(kCentre, p)); }

struct Object {
  std::string name;  // GBK, as delivered
  std::string category;
  tagLonLat position;
  int32_t distance;
  _QDX_FEATURE_ID id;
};

class PositionScan : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new vntest::TempDir();
    double uLon = 0, uLat = 0;
    GetUnitDegree(kCentre, uLon, uLat);
    Indexer::SourceData source;
    for (const Place& p : kPlaces) {
      Indexer::SourceFeature f;
      f.category = p.category;
      f.name = p.name;
      f.points.push_back({kCentre.lon + p.east * uLon, kCentre.lat + p.north * uLat});
      source.features.push_back(f);
      objects_.push_back({vntest::Gbk(p.name), p.category, f.points[0], Metres(f.points[0]), {}});
    }
    Indexer::BuildOptions options;
    options.strict = true;
    summary_ = Indexer::BuildIndexDirectory(source, Directory(), options);
    if (summary_.ok) ReadFeatureIds();
  }
  static void TearDownTestSuite() {
    delete dir_;
    objects_.clear();
  }

  // Every object of the map data with its feature ID, matched to the
  // source by name (each name is unique) and position.
  static void ReadFeatureIds() {
    QDX_FILES* files = QdxFilesCreate();
    const std::string map = Directory() + "/Poi_Ac.qdx";
    if (QdxFilesOpen(files, map.c_str(), 1) == 0) {
      QDX_READER* reader = QdxReaderCreate(files);
      Velmap::CGeocoder geocoder;
      if (geocoder.Create(reader, map.c_str(), nullptr) != 0 &&
          geocoder.StartListObject('0', "", tagLonLat{-179.9, -89.9}, tagLonLat{179.9, 89.9},
                                   nullptr) != 0) {
        char name[256];
        tagLonLat p;
        _QDX_FEATURE_ID id;
        while (geocoder.NextListObject(name, sizeof name, p, id) != 0) {
          for (Object& o : objects_) {
            if (o.name == name && o.position.lon == p.lon && o.position.lat == p.lat) {
              o.id = id;
              ++listed_[o.name];
            }
          }
        }
      }
      geocoder.Destroy();
      QdxReaderDestroy(reader);
    }
    QdxFilesDestroy(files);
  }

  static std::string Directory() { return dir_->File("index"); }

  void SetUp() override {
    ASSERT_TRUE(summary_.ok) << summary_.error;
    for (const Object& o : objects_) ASSERT_EQ(1, listed_[o.name]) << "listed once: " << o.name;
  }

  static const Object& Named(const char* utf8) {
    for (const Object& o : objects_)
      if (o.name == vntest::Gbk(utf8)) return o;
    ADD_FAILURE() << "no place named " << utf8;
    return objects_.front();
  }

  // The first `n` of the objects of `category` within `reach` metres whose
  // names hold `part`, by distance, then feature ID: "name distance" each.
  static std::vector<std::string> Scan(const std::string& category, int32_t reach, size_t n,
                                       const char* part = "") {
    std::vector<const Object*> hits;
    const std::string gbkPart = vntest::Gbk(part);
    for (const Object& o : objects_) {
      if (!category.empty() && o.category != category) continue;
      if (o.distance > reach || o.name.find(gbkPart) == std::string::npos) continue;
      hits.push_back(&o);
    }
    std::sort(hits.begin(), hits.end(), [](const Object* a, const Object* b) {
      if (a->distance != b->distance) return a->distance < b->distance;
      return std::lexicographical_compare(a->id.word, a->id.word + 4, b->id.word, b->id.word + 4);
    });
    std::vector<std::string> out;
    for (const Object* o : hits) {
      if (out.size() == n) break;
      out.push_back(o->name + " " + std::to_string(o->distance));
    }
    return out;
  }

  // What the search of `h` delivered, "name distance" each.
  static std::vector<std::string> Delivered(void* h) {
    static SearchResult r[200];
    std::memset(r, 0, sizeof r);
    const short n = VNSearchGetResult(h, r);
    std::vector<std::string> out;
    for (short i = 0; i < n && i < 200; ++i) {
      out.push_back(std::string(r[i].name) + " " + std::to_string(r[i].distance));
    }
    return out;
  }

  static void* Open(int maxResults) {
    void* h = VNSearchCreate();
    VNSearchSetSetting(h, vntest::SettingsFor(Directory(), 0, maxResults));
    VNSearchSetPos(h, kCentre);
    return h;
  }

  static vntest::TempDir* dir_;
  static Indexer::BuildSummary summary_;
  static std::vector<Object> objects_;
  static std::map<std::string, int> listed_;
};

vntest::TempDir* PositionScan::dir_ = nullptr;
Indexer::BuildSummary PositionScan::summary_;
std::vector<Object> PositionScan::objects_;
std::map<std::string, int> PositionScan::listed_;

// The ties the cases below rely on are ties of the map as built.
TEST_F(PositionScan, TheFixtureTies) {
  EXPECT_EQ(200, Named("西门小吃").distance);
  EXPECT_EQ(200, Named("东角小吃").distance);
  EXPECT_EQ(Named("乙记小吃").distance, Named("丙记小吃").distance);
  EXPECT_EQ(Named("西街小吃").distance, Named("东街小吃").distance);
  EXPECT_EQ(85, Named("西方酒店").distance);
  EXPECT_EQ(85, Named("东方酒店").distance);
  // By name the other of each pair comes first, so the order checks the
  // tie by ID.
  const char* pairs[][2] = {{"西门小吃", "东角小吃"},
                            {"乙记小吃", "丙记小吃"},
                            {"西街小吃", "东街小吃"},
                            {"西方酒店", "东方酒店"}};
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair[0]);
    EXPECT_LT(Named(pair[0]).id.word[0], Named(pair[1]).id.word[0]);
    EXPECT_LT(Named(pair[1]).name, Named(pair[0]).name);
  }
}

TEST_F(PositionScan, NearestListsTheNearestWithinTheRadius) {
  struct Case {
    char mode;
    int category;
    const char* code;  // the category's objects; empty: every object
    int radius;
  };
  const Case cases[] = {
      {'0', 1, "P101", 150},   {'0', 1, "P101", 700}, {'0', 1, "P101", 1200},
      {'0', 1, "P101", 25000}, {'2', -1, "", 1200},
  };
  vntest::DoneEventCounter events;
  for (const Case& c : cases) {
    for (int n : {1, 2, 3, 4, 5, 7, 8, 10, 20}) {
      SCOPED_TRACE(std::string(1, c.mode) + " radius " + std::to_string(c.radius) + " N " +
                   std::to_string(n));
      void* h = Open(20);
      VNSearchSetType(h, VN_SEARCH_NEAREST);
      VNSearchSetPOICategory(h, static_cast<short>(c.category));
      const int before = events.count();
      ASSERT_TRUE(VNSearchLonlatNearestInfo(h, c.mode, c.radius, n));
      ASSERT_TRUE(events.WaitFor(before + 1, 10000));
      EXPECT_EQ(Scan(c.code, c.radius, static_cast<size_t>(n)), Delivered(h));
      VNSearchDestroy(h);
    }
  }
}

TEST_F(PositionScan, NearbyRingsListTheNearestWithin20Km) {
  vntest::DoneEventCounter events;
  // Ten objects of category 1 within 20 km.
  for (int n : {1, 2, 3, 5, 9, 10, 11, 200}) {
    SCOPED_TRACE(n);
    void* h = Open(n);
    VNSearchSetType(h, VN_SEARCH_NEARBY);
    VNSearchSetPOICategory(h, 1);
    unsigned rc = 9, nc = 9;
    const int before = events.count();
    EXPECT_EQ(nullptr, VNSearchStartAdvanced(h, rc, nc));
    ASSERT_TRUE(events.WaitFor(before + 1, 10000));
    EXPECT_EQ(Scan("P101", 20000, static_cast<size_t>(n)), Delivered(h));
    VNSearchDestroy(h);
  }
}

TEST_F(PositionScan, NearbyNamePassesListTheNearestHoldingTheKeyword) {
  vntest::DoneEventCounter events;
  // Three objects of category 2 within reach hold the keyword.
  for (int n : {1, 2, 3, 4, 200}) {
    SCOPED_TRACE(n);
    void* h = Open(n);
    VNSearchSetType(h, VN_SEARCH_NEARBY);
    VNSearchSetPOICategory(h, 2);
    unsigned rc = 9, nc = 9;
    const int before = events.count();
    VNSearchStartAdvanced(h, rc, nc);
    ASSERT_TRUE(events.WaitFor(before + 1, 10000));
    std::u16string key = vntest::Utf16("酒店");
    EXPECT_EQ(nullptr, VNSearchStep(h, &key[0], rc, nc));
    ASSERT_TRUE(events.WaitFor(before + 2, 10000));
    EXPECT_EQ(Scan("P201", 20000, static_cast<size_t>(n), "酒店"), Delivered(h));
    VNSearchDestroy(h);
  }
}

}  // namespace
