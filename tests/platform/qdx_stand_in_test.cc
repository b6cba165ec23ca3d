// The map data stand-ins on the hand-assembled example of
// docs/formats/map_data.md, their failure values, the test hooks, and
// damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/qdx_files.h"
#include "platform/qdx_map_data_check.h"
#include "platform/qdx_reader.h"
#include "platform/qdx_test_hooks.h"
#include "platform/velmap_geocoder.h"
#include "platform/velmap_map_reader.h"
#include "platform/velmap_roam.h"
#include "tests/support/file_bytes.h"
#include "tests/support/qdx_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// The stamp defaults to 7 because the example's features answer to that value; Id(0, 8) has a
// valid index but the wrong stamp and must find nothing. The last two words stay 0, since a
// non-zero third word also makes an ID miss.
_QDX_FEATURE_ID Id(int32_t index, int32_t stamp = 7) {
  return _QDX_FEATURE_ID{{index, stamp, 0, 0}};
}

void Put32At(std::string& s, uint32_t at, uint32_t v) { vntest::PutU32At(s, at, v); }

// Copies the bit pattern through memcpy, so NaN and infinities reach the file unchanged, then
// stores the lowest byte first whatever the host's byte order. For 1.0 the pattern is
// 0x3FF0000000000000: s[at + 6] gets 0xF0, s[at + 7] gets 0x3F and the six bytes before them get
// 0. The string is not grown, so at + 7 must lie inside it.
void PutF64At(std::string& s, uint32_t at, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  for (int i = 0; i < 8; ++i) s[at + i] = static_cast<char>(bits >> (8 * i));
}

// A map file set on `bytes`, or null when it does not open.
class OpenMap {
 public:
  // The outcome of the open is stored, not asserted, so that tests can open damaged bytes on
  // purpose. files() hands out the handle even after a failed open; a test that needs the map must
  // look at result() first.
  explicit OpenMap(const std::string& bytes) {
    path_ = dir_.File("map.qdx");
    vntest::WriteFile(path_, bytes);
    files_ = QdxFilesCreate();
    result_ = QdxFilesOpen(files_, path_.c_str(), 1);
  }
  // This body runs before the members are destroyed, so the handle is released while dir_ and the
  // map file's path still exist.
  ~OpenMap() { QdxFilesDestroy(files_); }
  QDX_FILES* files() { return files_; }
  int result() const { return result_; }
  const std::string& path() const { return path_; }

 private:
  vntest::TempDir dir_;
  std::string path_;
  QDX_FILES* files_ = nullptr;
  int result_ = -1;
};

struct Hit {
  std::string name;
  int32_t index;
  bool operator<(const Hit& o) const { return index < o.index; }
};

// Drains a started listing (fuzzy = false) or name search.
std::vector<Hit> Drain(Velmap::CGeocoder& g, bool fuzzy) {
  std::vector<Hit> hits;
  char name[256];
  tagLonLat p;
  _QDX_FEATURE_ID id;
  // Each search kind has its own Next call, and NextListObject delivers nothing from a name
  // search. `fuzzy` must therefore match the way the search was started. The loop ends at the
  // first 0, and the feature index is the first word of the ID.
  while (fuzzy ? g.NextFuzzyName(name, 256, p, id) : g.NextListObject(name, 256, p, id)) {
    hits.push_back({name, id.word[0]});
  }
  return hits;
}

// A box around the whole example, whose extent runs from 116.0 to 116.75 east and from 39.25 to
// 39.875 north. Searches that use it are limited by type or text, not by position.
const tagLonLat kSw{116.0, 39.0}, kNe{117.0, 40.0};

TEST(QdxStandIn, ExampleOpensAndSetsItsCodePage) {
  // The code page belongs to the process, not to a handle. Starting from a value other than the
  // example's shows that opening the map is what changes it.
  ASSERT_TRUE(SetCurrentCodePage(936));
  OpenMap map(vntest::QdxWorkedExample());
  ASSERT_EQ(map.result(), 0);
  EXPECT_EQ(GetCodePage(), 65001u);
  EXPECT_EQ(QdxFilesSetBufferSize(map.files(), 2048, 0), 0);
  QdxFilesClearBuffer(map.files());
  // Put back to the other value, so that the second way of opening has to set the code page
  // itself.
  SetCurrentCodePage(936);
  QDX_FILES* other = QdxFilesCreate();
  // Success is 1 here and failure 0, whereas QdxFilesOpen answers 0 for success and a negative
  // number for failure. The two results cannot be tested the same way.
  EXPECT_EQ(QdxCfgConfigFilesHandle(map.path().c_str(), other, ""), 1);
  EXPECT_EQ(GetCodePage(), 65001u);
  QdxFilesDestroy(other);
}

TEST(QdxStandIn, ReaderDeliversAttributesInStoredOrder) {
  OpenMap map(vntest::QdxWorkedExample());
  QDX_READER* reader = QdxReaderCreate(map.files());
  ASSERT_NE(reader, nullptr);
  struct Row {
    int32_t feature;
    int n;
    const char* kind;
    const char* code;
    const char* value;
  };
  const Row rows[] = {
      {0, 0, "N", "P101", "Cafe"}, {0, 1, "T", "TEL", "123"}, {1, 0, "N", "NAM", "Main St"}};
  for (const Row& r : rows) {
    // Each buffer starts as "x", so a field the call failed to write would show. The sizes leave
    // room for 5, 20 and 300 characters plus the terminator.
    char kind[6] = "x", code[21] = "x", value[301] = "x";
    ASSERT_NE(QdxFeatureOneAttr(reader, Id(r.feature), r.n, kind, code, value), 0);
    EXPECT_STREQ(kind, r.kind);
    EXPECT_STREQ(code, r.code);
    EXPECT_STREQ(value, r.value);
  }
  // Past the last attribute, negative numbers, and IDs naming nothing.
  const std::pair<_QDX_FEATURE_ID, int> misses[] = {{Id(0), 2},
                                                    {Id(1), 1},
                                                    {Id(0), -1},
                                                    {Id(2), 0},
                                                    {Id(-1), 0},
                                                    {Id(0, 8), 0},
                                                    {_QDX_FEATURE_ID{{0, 7, 1, 0}}, 0}};
  for (const auto& m : misses) {
    char code[21] = "untouched";
    // Null kind and value buffers are accepted, and a miss must leave the one real buffer as it
    // was. The misses cover one number past each feature's attributes, a negative number, indexes
    // on both sides of the valid 0 and 1, a wrong stamp and a non-zero third word.
    EXPECT_EQ(QdxFeatureOneAttr(reader, m.first, m.second, nullptr, code, nullptr), 0);
    EXPECT_STREQ(code, "untouched");
  }

  const tagLonLat* points = nullptr;
  ASSERT_EQ(QdxFeaturePoints(reader, Id(1), points), 2);
  // Exact comparison is sound here: 116.25, 39.5 and 116.75 are multiples of a quarter, which a
  // double holds without rounding.
  EXPECT_EQ(points[0].lon, 116.25);
  EXPECT_EQ(points[0].lat, 39.5);
  EXPECT_EQ(points[1].lon, 116.75);
  EXPECT_EQ(QdxFeaturePoints(reader, Id(5), points), 0);
  // A miss also clears the pointer, so the points of the earlier successful call cannot be
  // mistaken for an answer.
  EXPECT_EQ(points, nullptr);
  QdxReaderDestroy(reader);
}

TEST(QdxStandIn, HandlesKeepTheirMapDataWhenTheFilesGo) {
  vntest::TempDir dir;
  const std::string path = dir.File("a.qdx");
  vntest::WriteFile(path, vntest::QdxWorkedExample());
  QDX_FILES* files = QdxFilesCreate();
  ASSERT_EQ(QdxFilesOpen(files, path.c_str(), 1), 0);
  QDX_READER* reader = QdxReaderCreate(files);
  Velmap::CRoam roam;
  ASSERT_NE(roam.Create(files, path.c_str(), nullptr), 0);
  // Released before its users on purpose: the reader and the roam object must go on answering from
  // the map data they hold, so callers need not destroy the files handle last.
  QdxFilesDestroy(files);
  char value[301];
  EXPECT_NE(QdxFeatureOneAttr(reader, Id(0), 0, nullptr, nullptr, value), 0);
  EXPECT_STREQ(value, "Cafe");
  tagLonLat sw, ne;
  EXPECT_EQ(roam.Bound(sw, ne), 1);
  QdxReaderDestroy(reader);
}

TEST(QdxStandIn, MapReaderAnswersByNumberAndByCode) {
  OpenMap map(vntest::QdxWorkedExample());
  Velmap::CMapReader mr;
  ASSERT_NE(mr.Create(map.files()), 0);
  char kind[6], code[21], value[301];
  EXPECT_EQ(mr.FeatureOneAttr(Id(0), 0, kind, code, value), 1);
  EXPECT_STREQ(code, "P101");
  // Misses are negative here, while QdxFeatureOneAttr answers 0 for them. A plain non-zero test
  // would take this failure for success.
  EXPECT_LT(mr.FeatureOneAttr(Id(0), 2, kind, code, value), 0);
  EXPECT_LT(mr.FeatureOneAttr(Id(-1), 0, kind, code, value), 0);

  struct Named {
    const char* name;
    int size;
    int answer;
    const char* text;
  };
  // The answer is the length of the text written. Codes match whole and without regard to case, so
  // "tel" finds TEL but "TE" does not. A size counts the terminator: 3 leaves room for "12" and
  // answers 2, and 1 leaves room for none and answers 0. Size 0 sets no limit, so the buffer must
  // be large enough by itself. A code the feature lacks answers -1 and leaves the buffer alone.
  const Named named[] = {{"TEL", 0, 3, "123"}, {"tel", 301, 3, "123"}, {"TEL", 3, 2, "12"},
                         {"TEL", 1, 0, ""},    {"ADD", 0, -1, "keep"}, {"TE", 0, -1, "keep"}};
  for (const Named& n : named) {
    char buffer[301] = "keep";
    EXPECT_EQ(mr.FeatureOneAttr(Id(0), n.name, buffer, n.size), n.answer) << n.name;
    EXPECT_STREQ(buffer, n.text) << n.name << " " << n.size;
  }
  mr.Destroy();
  EXPECT_FALSE(mr.IsCreated());
  char buffer[301] = "keep";
  EXPECT_EQ(mr.FeatureOneAttr(Id(0), "TEL", buffer, 0), -1);
  EXPECT_STREQ(buffer, "keep");
}

TEST(QdxStandIn, RoamBoundAndSmallestContainingArea) {
  OpenMap map(vntest::QdxWorkedExample());
  Velmap::CRoam roam;
  ASSERT_NE(roam.Create(map.files(), map.path().c_str(), ""), 0);
  ASSERT_NE(roam.Handle(), nullptr);
  tagLonLat sw, ne;
  ASSERT_EQ(roam.Bound(sw, ne), 1);
  EXPECT_EQ(sw.lon, 116.0);
  EXPECT_EQ(sw.lat, 39.25);
  EXPECT_EQ(ne.lon, 116.75);
  EXPECT_EQ(ne.lat, 39.875);
  struct Case {
    tagLonLat a, b;
    int code;
  };
  // The area covers 116.0 to 116.5 east and the extent goes on to 116.75. A box reaching 116.6
  // therefore leaves the area but not the map and gets the root's 0, while a box starting at 39.0
  // north lies below the extent's 39.25 and gets -1. Since 0 is a valid answer, only a negative
  // value means failure.
  const Case cases[] = {
      {sw, ne, 0},                                // the whole extent: the root
      {ne, sw, 0},                                // corners in either order
      {{116.1, 39.3}, {116.4, 39.8}, 110000},     // inside the area
      {{116.0, 39.25}, {116.5, 39.875}, 110000},  // the area's own bounds
      {{116.4, 39.3}, {116.6, 39.8}, 0},          // beyond the area, inside the extent
      {{116.0, 39.0}, {116.2, 39.3}, -1},         // beyond the extent
      {{NAN, 39.3}, {116.2, 39.3}, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(roam.MatchAda(c.a, c.b), c.code);
}

TEST(QdxStandIn, GeocoderTypeNamesSelectObjects) {
  OpenMap map(vntest::QdxWorkedExample());
  QDX_READER* reader = QdxReaderCreate(map.files());
  Velmap::CRoam roam;
  roam.Create(map.files(), nullptr, nullptr);
  Velmap::CGeocoder g;
  ASSERT_NE(g.Create(reader, map.path().c_str(), roam.Handle()), 0);

  // The index is the group digit, and the order within a group matters because the vectors are
  // compared element by element.
  const std::vector<std::string> groups[2] = {{"Park", "Cafe"}, {"AllRoads", "Highway", "Street"}};
  for (char group : {'0', '1'}) {
    ASSERT_NE(g.GetTypeName(group), 0);
    std::vector<std::string> names;
    char buffer[64];
    while (g.NextTypeName(buffer, 64)) names.push_back(buffer);
    EXPECT_EQ(names, groups[group - '0']);
  }
  EXPECT_EQ(g.GetTypeName('2'), 0);
  // GetTypeName takes the group as a character or as a string; StartFuzzySearch is called in both
  // forms below.
  EXPECT_NE(g.GetTypeName("0"), 0);
  char cut[3];
  // The size includes the terminator, so 3 bytes hold two letters of "Park". A shortened name
  // still counts as delivered.
  ASSERT_NE(g.NextTypeName(cut, 3), 0);
  EXPECT_STREQ(cut, "Pa");

  struct Case {
    char type;
    const char* typeName;
    bool starts;
    std::vector<int32_t> hits;
  };
  // `starts` separates a known type without objects from an unknown one: "Park" starts and lists
  // nothing, "Nope" does not start. "AllRoads" lists the same road as "Street". An empty or null
  // type name selects both features whatever the group, so '0' also lists the road. A name counts
  // only within its own group, which is why '1' with "Cafe" fails.
  const Case cases[] = {
      {'0', "Cafe", true, {0}},     {'0', "Park", true, {}},    {'1', "AllRoads", true, {1}},
      {'1', "Street", true, {1}},   {'1', "Highway", true, {}}, {'0', "", true, {0, 1}},
      {'2', nullptr, true, {0, 1}}, {'0', "Nope", false, {}},   {'2', "Cafe", false, {}},
      {'1', "Cafe", false, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(g.StartListObject(c.type, c.typeName, kSw, kNe, nullptr) != 0, c.starts)
        << c.type << " " << (c.typeName ? c.typeName : "null");
    // Drained even when the start failed, since a refused listing must deliver nothing.
    std::vector<Hit> hits = Drain(g, false);
    std::vector<int32_t> got;
    for (const Hit& h : hits) got.push_back(h.index);
    // Sorted first, so the test does not depend on the order in which a listing delivers its
    // objects.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.hits) << c.type << " " << (c.typeName ? c.typeName : "null");
  }
  QdxReaderDestroy(reader);  // the geocoder keeps its map data
  // "afe" occurs only inside "Cafe", so this also shows that a name search matches in the middle
  // of a name, not just at its start.
  ASSERT_NE(g.StartFuzzySearch("0", "", kSw, kNe, "afe", nullptr), 0);
  std::vector<Hit> hits = Drain(g, true);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].name, "Cafe");
}

TEST(QdxStandIn, GeocoderSearchDeliversNamePositionAndId) {
  OpenMap map(vntest::QdxWorkedExample());
  QDX_READER* reader = QdxReaderCreate(map.files());
  Velmap::CGeocoder g;
  ASSERT_NE(g.Create(reader, nullptr, nullptr), 0);
  // The search text ignores case. With a null type name the type '0' does not narrow the search,
  // so it still reaches a feature listed under group '1'.
  ASSERT_NE(g.StartFuzzySearch('0', nullptr, kSw, kNe, "mAIN", nullptr), 0);
  char name[256];
  tagLonLat p{0, 0};
  _QDX_FEATURE_ID id{};
  // The refused call must not use up the pending hit, because the next line still expects it.
  EXPECT_EQ(g.NextListObject(name, 256, p, id), 0);  // not a listing
  ASSERT_NE(g.NextFuzzyName(name, 256, p, id), 0);
  EXPECT_STREQ(name, "Main St");
  // The position is the feature's first point, not its middle or its last point at 116.75.
  EXPECT_EQ(p.lon, 116.25);
  EXPECT_EQ(p.lat, 39.5);
  EXPECT_EQ(id.word[0], 1);
  EXPECT_EQ(id.word[1], 7);
  EXPECT_EQ(g.NextFuzzyName(name, 256, p, id), 0);

  // Box borders are inside; a point just outside is not.
  ASSERT_NE(g.StartListObject('2', "", {116.5, 39.75}, {116.5, 39.75}, nullptr), 0);
  // Five bytes are just enough for "Cafe" and its terminator.
  ASSERT_NE(g.NextListObject(name, 5, p, id), 0);
  EXPECT_STREQ(name, "Cafe");
  // The western border lies a ten-millionth of a degree beyond Cafe's 116.5. Main St has its
  // second point at 116.75, inside this box, yet is not listed: a listing goes by the first point,
  // here 116.25.
  ASSERT_NE(g.StartListObject('2', "", {116.5000001, 39.0}, {117, 40}, nullptr), 0);
  EXPECT_EQ(g.NextListObject(name, 256, p, id), 0);
  // Clear ends the search; non-finite corners start none.
  ASSERT_NE(g.StartListObject('2', "", kSw, kNe, nullptr), 0);
  g.Clear();
  EXPECT_EQ(g.NextListObject(name, 256, p, id), 0);
  EXPECT_EQ(g.StartListObject('2', "", {NAN, 39}, kNe, nullptr), 0);
  EXPECT_EQ(g.StartFuzzySearch('2', "", kSw, {117, INFINITY}, "", nullptr), 0);
  QdxReaderDestroy(reader);
}

TEST(QdxStandIn, ObjectsNeverCreatedAnswerFailureValues) {
  Velmap::CMapReader mr;
  Velmap::CRoam roam;
  Velmap::CGeocoder g;
  // Destroying an object that was never created, or destroying it twice, must do nothing harmful,
  // so owners can clean up without tracking how far their set-up got.
  mr.Destroy();
  roam.Destroy();
  g.Destroy();
  g.Destroy();
  char kind[6], code[21], value[301] = "keep", name[256];
  _QDX_FEATURE_ID id{};
  tagLonLat a{1, 2}, b{3, 4};
  EXPECT_EQ(mr.FeatureOneAttr(id, 0, kind, code, value), -1);
  EXPECT_EQ(mr.FeatureOneAttr(id, "TEL", value, 0), -1);
  EXPECT_STREQ(value, "keep");
  EXPECT_EQ(roam.Handle(), nullptr);
  EXPECT_EQ(roam.Bound(a, b), 0);
  // A failed Bound leaves the corners as they were, so a caller that ignores the 0 goes on with
  // its old values.
  EXPECT_EQ(a.lon, 1.0);
  EXPECT_EQ(roam.MatchAda(a, b), -1);
  EXPECT_EQ(g.StartListObject('0', "", a, b, nullptr), 0);
  EXPECT_EQ(g.StartFuzzySearch('0', "", a, b, "", nullptr), 0);
  EXPECT_EQ(g.NextListObject(name, 256, a, id), 0);
  EXPECT_EQ(g.NextFuzzyName(name, 256, a, id), 0);
  EXPECT_EQ(g.GetTypeName('0'), 0);
  EXPECT_EQ(g.NextTypeName(name, 64), 0);
  g.Clear();

  // Creation on handles with nothing open fails too.
  QDX_FILES* files = QdxFilesCreate();
  EXPECT_EQ(QdxReaderCreate(files), nullptr);
  EXPECT_EQ(QdxReaderCreate(nullptr), nullptr);
  EXPECT_EQ(mr.Create(files), 0);
  EXPECT_EQ(roam.Create(files, "x", "y"), 0);
  EXPECT_EQ(g.Create(nullptr, "x", nullptr), 0);
  // Two kinds of failure: -2 for a file that cannot be opened as a map, -1 for a null handle or
  // path.
  EXPECT_EQ(QdxFilesOpen(files, "/nonexistent/map.qdx", 1), -2);
  EXPECT_EQ(QdxFilesOpen(files, nullptr, 1), -1);
  EXPECT_EQ(QdxFilesOpen(nullptr, "x", 1), -1);
  EXPECT_EQ(QdxCfgConfigFilesHandle("/nonexistent/map.qdx", files, nullptr), 0);
  EXPECT_EQ(QdxFilesSetBufferSize(nullptr, 2048, 0), -1);
  // Starts at a real object, so the null expected below must be written by the call.
  const tagLonLat* points = &a;
  EXPECT_EQ(QdxFeaturePoints(nullptr, id, points), 0);
  EXPECT_EQ(points, nullptr);
  QdxFilesClearBuffer(nullptr);
  QdxFilesDestroy(nullptr);
  QdxReaderDestroy(nullptr);
  QdxFilesDestroy(files);
}

TEST(QdxStandIn, OnlyModeOneOpens) {
  OpenMap map(vntest::QdxWorkedExample());
  // The handle already has the map open when this mode is refused. A failed open does not fall
  // back to the earlier map, as the next line shows.
  EXPECT_EQ(QdxFilesOpen(map.files(), map.path().c_str(), 0), -1);
  EXPECT_EQ(QdxReaderCreate(map.files()), nullptr);  // the failed open let go
}

TEST(QdxStandIn, TestHooksFailChosenCallsAndCountThem) {
  OpenMap map(vntest::QdxWorkedExample());
  // Comes after the map is opened, so the create call made by OpenMap is not in the counts below.
  QdxResetTestHooks();
  QdxFailNext(QdxCall::kFilesCreate, 2);
  EXPECT_EQ(QdxFilesCreate(), nullptr);
  EXPECT_EQ(QdxFilesCreate(), nullptr);
  QDX_FILES* files = QdxFilesCreate();
  ASSERT_NE(files, nullptr);
  // Two forced failures and one success: a call counts even when the hook makes it fail.
  EXPECT_EQ(QdxCallCount(QdxCall::kFilesCreate), 3u);

  QdxFailNext(QdxCall::kConfigFilesHandle, 1);
  EXPECT_EQ(QdxCfgConfigFilesHandle(map.path().c_str(), files, ""), 0);
  EXPECT_EQ(QdxCfgConfigFilesHandle(map.path().c_str(), files, ""), 1);
  QdxFailNext(QdxCall::kFilesOpen, 1);
  EXPECT_LT(QdxFilesOpen(files, map.path().c_str(), 1), 0);
  EXPECT_EQ(QdxFilesOpen(files, map.path().c_str(), 1), 0);

  QdxFailNext(QdxCall::kReaderCreate, 1);
  EXPECT_EQ(QdxReaderCreate(files), nullptr);
  QDX_READER* reader = QdxReaderCreate(files);
  ASSERT_NE(reader, nullptr);

  Velmap::CMapReader mr;
  Velmap::CRoam roam;
  Velmap::CGeocoder g;
  // Failures are armed per kind of call, so all three can wait at once and each is used up by its
  // own Create alone.
  QdxFailNext(QdxCall::kMapReaderCreate, 1);
  QdxFailNext(QdxCall::kRoamCreate, 1);
  QdxFailNext(QdxCall::kGeocoderCreate, 1);
  EXPECT_EQ(mr.Create(files), 0);
  EXPECT_EQ(roam.Create(files, nullptr, nullptr), 0);
  EXPECT_EQ(g.Create(reader, nullptr, nullptr), 0);
  EXPECT_FALSE(mr.IsCreated() || roam.IsCreated() || g.IsCreated());
  EXPECT_NE(mr.Create(files), 0);
  EXPECT_NE(roam.Create(files, nullptr, nullptr), 0);
  EXPECT_NE(g.Create(reader, nullptr, roam.Handle()), 0);

  // Cancelling, and destroy calls counted whether or not they release.
  QdxFailNext(QdxCall::kRoamCreate, 5);
  // A new number replaces the pending one, so 0 cancels the five failures armed just before.
  QdxFailNext(QdxCall::kRoamCreate, 0);
  // The object is already created here; creating it again without a Destroy in between must
  // succeed.
  EXPECT_NE(roam.Create(files, nullptr, nullptr), 0);
  g.Destroy();
  g.Destroy();
  roam.Destroy();
  mr.Destroy();
  QdxReaderDestroy(reader);
  QdxFilesDestroy(files);
  EXPECT_EQ(QdxCallCount(QdxCall::kGeocoderDestroy), 2u);
  EXPECT_EQ(QdxCallCount(QdxCall::kRoamDestroy), 1u);
  EXPECT_EQ(QdxCallCount(QdxCall::kMapReaderDestroy), 1u);
  EXPECT_EQ(QdxCallCount(QdxCall::kReaderDestroy), 1u);
  EXPECT_EQ(QdxCallCount(QdxCall::kFilesDestroy), 1u);
  // One forced failure, one success and the repeat after cancelling. The five cancelled failures
  // add nothing, because arming a hook is not a call.
  EXPECT_EQ(QdxCallCount(QdxCall::kRoamCreate), 3u);
  // Counts and pending failures would otherwise carry over into later tests in the same process.
  QdxResetTestHooks();
  EXPECT_EQ(QdxCallCount(QdxCall::kFilesCreate), 0u);
}

// Everything a caller can ask of an open map; must stay inside the file.
void ExerciseEverything(QDX_FILES* files) {
  QDX_READER* reader = QdxReaderCreate(files);
  // ASSERT_NE returns from this function only, so the calling test goes on with its next file.
  ASSERT_NE(reader, nullptr);
  Velmap::CMapReader mr;
  Velmap::CRoam roam;
  Velmap::CGeocoder g;
  // Results are ignored from here on: a damaged map may refuse any of these calls, and the point
  // is that each of them comes back.
  mr.Create(files);
  roam.Create(files, nullptr, nullptr);
  g.Create(reader, nullptr, roam.Handle());
  char kind[6], code[21], value[301], name[256];
  // Goes one past the two features and beyond the two attributes at most that each has, so the
  // paths for missing records run as well.
  for (int32_t f = 0; f < 3; ++f) {
    for (int n = 0; n < 4; ++n) {
      QdxFeatureOneAttr(reader, Id(f), n, kind, code, value);
      mr.FeatureOneAttr(Id(f), n, kind, code, value);
    }
    mr.FeatureOneAttr(Id(f), "TEL", value, 0);
    const tagLonLat* points;
    QdxFeaturePoints(reader, Id(f), points);
  }
  tagLonLat sw, ne, p;
  roam.Bound(sw, ne);
  roam.MatchAda(sw, ne);
  _QDX_FEATURE_ID id;
  for (char group : {'0', '1'}) {
    g.GetTypeName(group);
    // Listings are started while the type names are still being read. The loop ends only if
    // starting a listing does not rewind the names.
    while (g.NextTypeName(name, 64)) {
      if (g.StartListObject(group, name, kSw, kNe, nullptr)) {
        while (g.NextListObject(name, 256, p, id)) {
        }
      }
    }
  }
  g.StartFuzzySearch('0', "", {-179, -89}, {179, 89}, "a", nullptr);
  while (g.NextFuzzyName(name, 256, p, id)) {
  }
  g.Destroy();
  roam.Destroy();
  mr.Destroy();
  QdxReaderDestroy(reader);
}

// True when every record of the example reads as it should: the
// attributes and points of both features, the areas, the type names, a
// listing and a name search over the whole map.
bool EverythingReads(QDX_FILES* files) {
  QDX_READER* reader = QdxReaderCreate(files);
  if (reader == nullptr) return false;
  bool ok = true;
  char kind[6], code[21], value[301];
  // Indexed by feature: Cafe has two attributes and one point, Main St one attribute and two
  // points.
  const int attributes[2] = {2, 1}, points[2] = {1, 2};
  for (int32_t f = 0; f < 2; ++f) {
    for (int n = 0; n < attributes[f]; ++n)
      ok &= QdxFeatureOneAttr(reader, Id(f), n, kind, code, value) != 0;
    const tagLonLat* p = nullptr;
    ok &= QdxFeaturePoints(reader, Id(f), p) == points[f];
  }
  Velmap::CMapReader mr;
  mr.Create(files);
  ok &= mr.FeatureOneAttr(Id(0), "TEL", value, 0) == 3;
  Velmap::CRoam roam;
  roam.Create(files, nullptr, nullptr);
  ok &= roam.MatchAda({116.1, 39.3}, {116.2, 39.4}) == 110000;
  Velmap::CGeocoder g;
  g.Create(reader, nullptr, roam.Handle());
  char name[64];
  for (char group : {'0', '1'}) {
    g.GetTypeName(group);
    size_t names = 0;
    while (g.NextTypeName(name, 64)) ++names;
    // The counts are those of the example, Park and Cafe in group 0 and three road types in group
    // 1.
    ok &= names == (group == '0' ? 2u : 3u);
  }
  const tagLonLat all0{-179, -89}, all1{179, 89};
  ok &= g.StartListObject('0', "", all0, all1, nullptr) != 0 && Drain(g, false).size() == 2;
  // Both names contain an "a", so one search has to read both features. Drain runs only when the
  // start succeeded.
  ok &= g.StartFuzzySearch('0', "", all0, all1, "a", nullptr) != 0 && Drain(g, true).size() == 2;
  g.Destroy();
  roam.Destroy();
  mr.Destroy();
  QdxReaderDestroy(reader);
  return ok;
}

// Every damage is found: the whole-file check refuses it; the open refuses
// a damaged header, type name or grid end, and a damaged record opens but
// a read of that record fails.
TEST(QdxStandIn, DamagedFilesAreRefused) {
  const std::string good = vntest::QdxWorkedExample();
  // The undamaged bytes must pass both the check and the full read first; otherwise the refusals
  // below would prove nothing about the damage.
  ASSERT_TRUE(QdxCheckMapData(good.data(), good.size()));
  {
    OpenMap map(good);
    ASSERT_EQ(map.result(), 0);
    EXPECT_TRUE(EverythingReads(map.files()));
  }
  struct Damage {
    const char* what;
    // True when the open itself must answer -2; false when the open succeeds and the damage
    // appears only in EverythingReads.
    bool atOpen;
    void (*apply)(std::string&);
  };
  // Offsets fit the worked example alone: features of 24 bytes at 120 and 144, attributes of 12
  // bytes from 168, points of 16 from 204, type names of 8 from 252, one area at 292, cell starts
  // up to 348 and members at 352 and 356. A change to the example moves them. The large counts aim
  // at 32-bit wrap-around: 0x0AAAAAAB features of 24 bytes make 2^32 + 8, which wraps to 8, and
  // 0x40000000 attributes of 12 bytes wrap to 0.
  const Damage damages[] = {
      {"magic", true, [](std::string& s) { s[0] = 'X'; }},
      {"version", true, [](std::string& s) { Put32At(s, 4, 2); }},
      {"code page", true, [](std::string& s) { Put32At(s, 8, 437); }},
      {"feature count", true, [](std::string& s) { Put32At(s, 16, 0x0AAAAAAB); }},
      {"feature table offset", true, [](std::string& s) { Put32At(s, 20, 0xFFFFFFF0u); }},
      {"attribute count", true, [](std::string& s) { Put32At(s, 24, 0x40000000); }},
      {"string table size", true, [](std::string& s) { Put32At(s, 80, 65); }},
      {"reserved", true, [](std::string& s) { Put32At(s, 84, 1); }},
      {"extent NaN", true, [](std::string& s) { PutF64At(s, 88, NAN); }},
      {"extent reversed", true, [](std::string& s) { PutF64At(s, 104, 115.0); }},
      {"grid columns 0", true, [](std::string& s) { Put32At(s, 56, 0); }},
      {"grid rows too many", true, [](std::string& s) { Put32At(s, 60, 1025); }},
      {"attribute range", false, [](std::string& s) { Put32At(s, 120 + 4, 4); }},
      {"point range", false, [](std::string& s) { Put32At(s, 144 + 8, 2); }},
      {"group", false, [](std::string& s) { s[120 + 20] = 2; }},
      {"category 37", false, [](std::string& s) { s[120 + 21] = 37; }},
      {"name offset", false, [](std::string& s) { Put32At(s, 120 + 16, 64); }},
      {"code offset", false, [](std::string& s) { Put32At(s, 168 + 4, 1000); }},
      {"kind too long", false, [](std::string& s) { Put32At(s, 168, 40); }},  // "AllRoads"
      {"last text unterminated", true, [](std::string& s) { s[s.size() - 1] = 'x'; }},
      {"point lon 180", false, [](std::string& s) { PutF64At(s, 204, 180.0); }},
      {"point infinite", false, [](std::string& s) { PutF64At(s, 212, INFINITY); }},
      {"point outside extent", false, [](std::string& s) { PutF64At(s, 220, 115.5); }},
      {"type name group 2", true, [](std::string& s) { Put32At(s, 252, 2); }},
      {"type name empty", true, [](std::string& s) { Put32At(s, 256, 0); }},
      {"area code 0", false, [](std::string& s) { Put32At(s, 292, 0); }},
      {"area code -1", false, [](std::string& s) { Put32At(s, 292, 0xFFFFFFFFu); }},
      {"area reversed", false, [](std::string& s) { PutF64At(s, 300, 117.0); }},
      {"cell start falls", false, [](std::string& s) { Put32At(s, 336, 2); }},
      {"cell end count", true, [](std::string& s) { Put32At(s, 348, 1); }},
      {"member wrong cell", false,
       [](std::string& s) {
         // The example stores the members as 1, 0. Swapping them keeps every index valid and
         // unique, so only a check of the cell a feature lies in can notice.
         Put32At(s, 352, 0);
         Put32At(s, 356, 1);
       }},
      {"member repeated", false, [](std::string& s) { Put32At(s, 356, 1); }},
      {"member out of range", false, [](std::string& s) { Put32At(s, 352, 9); }},
  };
  for (const Damage& d : damages) {
    // Each row starts from a fresh copy, so exactly one damage is tested at a time.
    std::string bad = good;
    d.apply(bad);
    EXPECT_FALSE(QdxCheckMapData(bad.data(), bad.size())) << d.what;
    OpenMap map(bad);
    if (d.atOpen) {
      EXPECT_EQ(map.result(), -2) << d.what;
    } else {
      // An assertion, because EverythingReads would also return false for a handle with nothing
      // open and so hide a wrong refusal.
      ASSERT_EQ(map.result(), 0) << d.what;
      // For the range rows, feature 0 claims 4 attributes where the file has 3, and feature 1
      // claims 2 points from index 2 where the last index is 2.
      EXPECT_FALSE(EverythingReads(map.files())) << d.what;
    }
  }
}

// Opening reads the header, not the records: a damaged last feature, its
// last point or its last text leaves the rest readable and fails alone.
TEST(QdxStandIn, DamagedLastRecordOpensAndFailsAlone) {
  const std::string good = vntest::QdxWorkedExample();
  // What fails of the last feature: its attributes, its points, a listing
  // that meets it (which reads its record and first point).
  struct Damage {
    const char* what;
    void (*apply)(std::string&);
    // Which reads of feature 1 must fail; feature 0 has to stay readable in every row.
    bool attributesFail, pointsFail, listingFails;
  };
  // A bad record spoils every read of its feature: a point count of 3 from index 1 needs 4 points
  // where there are 3, and even the attributes are then refused. A bad second point spoils only
  // the points, since a listing reads just the first. A bad attribute code spoils only the
  // attributes.
  const Damage damages[] = {
      {"last feature's group", [](std::string& s) { s[144 + 20] = 2; }, true, true, true},
      {"last feature's point range", [](std::string& s) { Put32At(s, 144 + 12, 3); }, true, true,
       true},
      {"last point", [](std::string& s) { PutF64At(s, 244, NAN); }, false, true, false},
      {"last attribute's code", [](std::string& s) { Put32At(s, 196, 64); }, true, false, false},
  };
  for (const Damage& d : damages) {
    std::string bad = good;
    d.apply(bad);
    OpenMap map(bad);
    ASSERT_EQ(map.result(), 0) << d.what;
    QDX_READER* reader = QdxReaderCreate(map.files());
    char kind[6], code[21], value[301];
    EXPECT_NE(QdxFeatureOneAttr(reader, Id(0), 0, kind, code, value), 0) << d.what;
    EXPECT_STREQ(value, "Cafe");
    const tagLonLat* points = nullptr;
    EXPECT_EQ(QdxFeaturePoints(reader, Id(0), points), 1) << d.what;
    EXPECT_EQ(QdxFeatureOneAttr(reader, Id(1), 0, kind, code, value), d.attributesFail ? 0 : 1)
        << d.what;
    EXPECT_EQ(QdxFeaturePoints(reader, Id(1), points), d.pointsFail ? 0 : 2) << d.what;
    Velmap::CMapReader mr;
    mr.Create(map.files());
    char name[301] = {};
    // 7 is the length of "Main St".
    EXPECT_EQ(mr.FeatureOneAttr(Id(1), "NAM", name, 0), d.attributesFail ? -1 : 7) << d.what;
    EXPECT_EQ(mr.FeatureOneAttr(Id(0), "TEL", name, 0), 3) << d.what;
    Velmap::CGeocoder g;
    g.Create(reader, nullptr, nullptr);
    // The damaged record makes the start itself answer 0, rather than a later NextListObject.
    EXPECT_EQ(g.StartListObject('1', "AllRoads", {116, 39}, {117, 40}, nullptr),
              d.listingFails ? 0 : 1)
        << d.what;
    // The box holds Cafe at 116.5, 39.75 but not Main St's first point at 116.25, so the damaged
    // feature must not stop this listing.
    EXPECT_NE(g.StartListObject('0', "Cafe", {116.4, 39.7}, {116.6, 39.8}, nullptr), 0) << d.what;
    EXPECT_EQ(Drain(g, false).size(), 1u) << d.what;
    g.Destroy();
    mr.Destroy();
    QdxReaderDestroy(reader);
  }
}

TEST(QdxStandIn, TruncatedAndFlippedFilesNeverReadOutside) {
  const std::string good = vntest::QdxWorkedExample();
  // Tries every shorter length, the empty file included; none of them may open.
  for (size_t n = 0; n < good.size(); ++n) {
    OpenMap map(good.substr(0, n));
    EXPECT_EQ(map.result(), -2) << n;
  }
  int opened = 0;
  for (size_t at = 0; at < good.size(); ++at) {
    // Flips the lowest bit, the highest bit and all bits of each byte, giving small changes, sign
    // or size changes and complete replacements.
    for (unsigned char mask : {0x01, 0x80, 0xFF}) {
      std::string bad = good;
      bad[at] = static_cast<char>(bad[at] ^ mask);
      OpenMap map(bad);
      // A refusal at open is a proper answer; only files that still open are worth exercising.
      if (map.result() != 0) continue;
      ++opened;
      ExerciseEverything(map.files());
    }
  }
  // Guards against an empty test: if every flip were refused, ExerciseEverything would never have
  // run.
  EXPECT_GT(opened, 0);  // text bytes and some coordinates may change harmlessly
}

}  // namespace
