// The ".qdx" writer: the documented example byte for byte, its refusals,
// and round trips through every stand-in call, with the geocoder checked
// against a brute-force scan.
#include "indexer/map_data_writer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/code_page.h"
#include "platform/qdx_files.h"
#include "platform/qdx_map_data_check.h"
#include "platform/qdx_reader.h"
#include "platform/velmap_geocoder.h"
#include "platform/velmap_map_reader.h"
#include "platform/velmap_roam.h"
#include "tests/support/file_bytes.h"
#include "tests/support/qdx_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using Indexer::MapData;
using Indexer::MapDataArea;
using Indexer::MapDataAttribute;
using Indexer::MapDataFeature;

// A small valid map, used both for the byte comparison and as the base that the refusal cases
// spoil. The class of a feature is an index into the type names of its group: 1 is "Cafe" for the
// first feature and 2 is "Street" for the second.
MapData WorkedExample() {
  MapData m;
  m.codePage = 65001;
  m.stamp = 7;
  m.gridColumns = m.gridRows = 2;
  m.poiTypeNames = {"Park", "Cafe"};
  m.roadTypeNames = {"AllRoads", "Highway", "Street"};
  MapDataFeature cafe;
  cafe.name = "Cafe";
  cafe.group = QdxFormat::kGroupPoi;
  cafe.cls = 1;
  cafe.attributes = {{"N", "P101", "Cafe"}, {"T", "TEL", "123"}};
  cafe.points = {{116.5, 39.75}};
  MapDataFeature road;
  road.name = "Main St";
  road.group = QdxFormat::kGroupRoad;
  road.cls = 2;
  road.attributes = {{"N", "NAM", "Main St"}};
  road.points = {{116.25, 39.5}, {116.75, 39.5}};
  m.features = {cafe, road};
  m.areas = {{110000, {116.0, 39.25}, {116.5, 39.875}}};
  return m;
}

// A map data file written from `m`, opened through the stand-ins.
class Opened {
 public:
  // Failures are only recorded here, since a constructor cannot return them; a test must check
  // ok() before it uses the handles. The geocoder is created last because it takes both the reader
  // and the handle of the roam object.
  explicit Opened(const MapData& m) {
    path_ = dir_.File("Poi_Ac.qdx");
    written_ = Indexer::WriteMapData(path_, m).ok();
    files_ = QdxFilesCreate();
    opened_ = QdxFilesOpen(files_, path_.c_str(), 1) == 0;
    reader_ = QdxReaderCreate(files_);
    mapReader_.Create(files_);
    roam_.Create(files_, path_.c_str(), "");
    geocoder_.Create(reader_, path_.c_str(), roam_.Handle());
  }
  // Users go before what they were created from: the geocoder before the roam object and the
  // reader, and the files object last.
  ~Opened() {
    geocoder_.Destroy();
    roam_.Destroy();
    mapReader_.Destroy();
    QdxReaderDestroy(reader_);
    QdxFilesDestroy(files_);
  }
  bool ok() const { return written_ && opened_ && reader_ != nullptr; }
  const std::string& path() const { return path_; }
  QDX_FILES* files() { return files_; }
  QDX_READER* reader() { return reader_; }
  Velmap::CMapReader& mapReader() { return mapReader_; }
  Velmap::CRoam& roam() { return roam_; }
  Velmap::CGeocoder& geocoder() { return geocoder_; }

 private:
  // Declared first and so destroyed last, after the destructor body has released everything that
  // uses the file in this directory.
  vntest::TempDir dir_;
  std::string path_;
  bool written_ = false, opened_ = false;
  QDX_FILES* files_ = nullptr;
  QDX_READER* reader_ = nullptr;
  Velmap::CMapReader mapReader_;
  Velmap::CRoam roam_;
  Velmap::CGeocoder geocoder_;
};

TEST(MapDataWriter, WritesTheDocumentedExample) {
  std::string bytes;
  ASSERT_TRUE(Indexer::EncodeMapData(WorkedExample(), &bytes));
  EXPECT_EQ(bytes, vntest::QdxWorkedExample());
}

TEST(MapDataWriter, RefusesWhatTheFormatCannotHold) {
  // One way to break a valid map; the text names the case in failure messages.
  struct Case {
    const char* what;
    std::function<void(MapData&)> spoil;
  };
  const Case cases[] = {
      {"code page", [](MapData& m) { m.codePage = 437; }},
      {"kind 6 bytes", [](MapData& m) { m.features[0].attributes[0].kind = "ABCDEF"; }},
      {"code 21 bytes",
       [](MapData& m) { m.features[0].attributes[0].code = std::string(21, 'C'); }},
      {"value 301 bytes",
       [](MapData& m) { m.features[0].attributes[0].value = std::string(301, 'v'); }},
      {"NUL in value",
       [](MapData& m) { m.features[0].attributes[0].value = std::string("a\0b", 3); }},
      {"name 256 bytes", [](MapData& m) { m.features[0].name = std::string(256, 'n'); }},
      {"group 2", [](MapData& m) { m.features[0].group = 2; }},
      {"category 37", [](MapData& m) { m.features[0].cls = 37; }},
      {"256 attributes", [](MapData& m) { m.features[0].attributes.resize(256); }},
      {"65536 points",
       [](MapData& m) {
         m.features[0].points.assign(65536, {1, 1});
       }},
      {"lon 180", [](MapData& m) { m.features[1].points[1].lon = 180.0; }},
      {"lat -90", [](MapData& m) { m.features[1].points[1].lat = -90.0; }},
      {"NaN", [](MapData& m) { m.features[1].points[0].lon = NAN; }},
      {"infinite", [](MapData& m) { m.features[1].points[0].lat = INFINITY; }},
      {"empty type name", [](MapData& m) { m.poiTypeNames.push_back(""); }},
      {"repeated type name", [](MapData& m) { m.roadTypeNames.push_back("Street"); }},
      {"type name 64 bytes", [](MapData& m) { m.poiTypeNames.push_back(std::string(64, 't')); }},
      {"38 category names",
       [](MapData& m) {
         // With the two names already in the example this makes 38, one more than the 37 accepted
         // below.
         for (int i = 0; i < 36; ++i) m.poiTypeNames.push_back("c" + std::to_string(i));
       }},
      {"area code 0", [](MapData& m) { m.areas[0].code = 0; }},
      {"area code -1", [](MapData& m) { m.areas[0].code = -1; }},
      {"area reversed", [](MapData& m) { m.areas[0].southWest.lon = 117.0; }},
      {"area NaN", [](MapData& m) { m.areas[0].northEast.lat = NAN; }},
      {"grid 1025", [](MapData& m) { m.gridColumns = 1025; }},
      {"grid rows 1025", [](MapData& m) { m.gridRows = 1025; }},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that a refusal can come only from the one field just spoiled.
    MapData m = WorkedExample();
    c.spoil(m);
    std::string out = "untouched";
    EXPECT_FALSE(Indexer::EncodeMapData(m, &out)) << c.what;
    // A refused map must leave the output string as it was, not empty or half written.
    EXPECT_EQ(out, "untouched") << c.what;
  }
  // The limits themselves are accepted.
  MapData m = WorkedExample();
  // The longest kind, code and value: 5, 20 and 300 bytes, each one byte short of its refused case
  // above.
  m.features[0].attributes[0] = {"ABCDE", std::string(20, 'C'), std::string(300, 'v')};
  m.features[0].name = std::string(255, 'n');
  m.features[0].cls = 36;
  m.poiTypeNames.push_back(std::string(63, 't'));
  // Two names from the example, the 63-byte one and these 34 make 37, so class 36 set above is the
  // last valid index.
  for (int i = 0; i < 34; ++i) m.poiTypeNames.push_back("c" + std::to_string(i));
  m.gridColumns = m.gridRows = 1024;
  Opened opened(m);
  ASSERT_TRUE(opened.ok());
  // Each buffer has room for the longest text and its closing NUL.
  char kind[6], code[21], value[301];
  ASSERT_NE(
      QdxFeatureOneAttr(opened.reader(), Indexer::MapDataFeatureId(m, 0), 0, kind, code, value), 0);
  EXPECT_EQ(std::string(value), std::string(300, 'v'));
  EXPECT_EQ(std::string(code), std::string(20, 'C'));
}

// Random map for the round trips: features in [100, 120] x [20, 40] with
// short names over a tiny alphabet, so that keywords hit often.
MapData RandomMap(unsigned seed, size_t count) {
  // The seed also becomes the stamp below, which is part of every feature id, so maps from
  // different seeds have different ids for the same index.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> lon(100, 120), lat(20, 40);
  MapData m;
  m.codePage = 936;
  m.stamp = seed;
  for (int i = 0; i < 5; ++i) m.poiTypeNames.push_back("cat" + std::to_string(i));
  m.roadTypeNames = {"roads", "class1", "class2"};
  for (size_t i = 0; i < count; ++i) {
    MapDataFeature f;
    const char letters[] = "abAB";
    // Names have 0 to 4 letters, so empty names occur and a four-letter keyword can match only a
    // whole name.
    for (unsigned n = rng() % 5; n > 0; --n) f.name.push_back(letters[rng() % 4]);
    switch (rng() % 3) {
      case 0:
        f.group = QdxFormat::kGroupPoi;
        f.cls = rng() % 5;
        break;
      case 1:
        f.group = QdxFormat::kGroupRoad;
        // Only classes 1 and 2 are given out; name 0, "roads", is left for the filter that takes
        // roads of both classes.
        f.cls = 1 + rng() % 2;
        break;
      default:
        f.group = QdxFormat::kGroupOther;
        break;
    }
    char code[8];
    std::snprintf(code, sizeof code, "P%03u", unsigned(rng() % 1000));
    // This attribute is always first and TEL, if present, always second. The round trip relies on
    // it: more than one attribute means there is a telephone number.
    f.attributes.push_back({"N", code, f.name});
    if (rng() % 2) f.attributes.push_back({"T", "TEL", std::to_string(rng())});
    // Between 0 and 3 points; the features without any must be readable by id but never turn up in
    // a geocoder search.
    for (unsigned n = rng() % 4; n > 0; --n) f.points.push_back({lon(rng), lat(rng)});
    m.features.push_back(f);
  }
  return m;
}

// Both strings are copies, so they can be lowered in place. An empty word is found in every text,
// which makes the empty keyword match everything.
bool ContainsIgnoringCase(std::string text, std::string word) {
  // The cast matters because tolower is undefined for negative values other than EOF, which a
  // plain char may hold.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text.find(word) != std::string::npos;
}

// Reads a search that the caller has already started until it reports no more, and returns the
// feature indexes it delivered. The flag must match the kind of search started, as each has its
// own next call.
std::set<int32_t> Drain(Velmap::CGeocoder& g, bool fuzzy, const MapData& m) {
  std::set<int32_t> got;
  char name[256];
  tagLonLat p;
  _QDX_FEATURE_ID id;
  while (fuzzy ? g.NextFuzzyName(name, 256, p, id) : g.NextListObject(name, 256, p, id)) {
    // Word 0 of an id is the index of the feature in the map, word 1 the stamp of the map it
    // belongs to.
    EXPECT_EQ(id.word[1], int32_t(m.stamp));
    const MapDataFeature& f = m.features.at(id.word[0]);
    EXPECT_EQ(f.name, name);
    // The position delivered is the first point of the feature, and coordinates must come back
    // exactly, without rounding.
    EXPECT_EQ(f.points.at(0).lon, p.lon);
    EXPECT_EQ(f.points.at(0).lat, p.lat);
    EXPECT_TRUE(got.insert(id.word[0]).second) << "delivered twice";
  }
  return got;
}

TEST(MapDataWriter, EveryStandInCallReadsBackWhatWasWritten) {
  const MapData m = RandomMap(11, 300);
  Opened o(m);
  ASSERT_TRUE(o.ok());
  for (uint32_t i = 0; i < m.features.size(); ++i) {
    const MapDataFeature& f = m.features[i];
    const _QDX_FEATURE_ID id = Indexer::MapDataFeatureId(m, i);
    char kind[6], code[21], value[301];
    for (size_t n = 0; n < f.attributes.size(); ++n) {
      ASSERT_NE(QdxFeatureOneAttr(o.reader(), id, int(n), kind, code, value), 0);
      EXPECT_EQ(f.attributes[n].kind, kind);
      EXPECT_EQ(f.attributes[n].code, code);
      EXPECT_EQ(f.attributes[n].value, value);
      EXPECT_EQ(o.mapReader().FeatureOneAttr(id, int(n), kind, code, value), 1);
    }
    // The index one past the last attribute must be refused, which is how a caller finds the end
    // of the list.
    EXPECT_EQ(QdxFeatureOneAttr(o.reader(), id, int(f.attributes.size()), kind, code, value), 0);
    char tel[301] = {};
    const bool hasTel = f.attributes.size() > 1;
    // The lookup by code answers a negative number when the feature has no such attribute.
    EXPECT_EQ(o.mapReader().FeatureOneAttr(id, "TEL", tel, 0) >= 0, hasTel);
    if (hasTel) {
      EXPECT_EQ(f.attributes[1].value, tel);
    }
    const tagLonLat* points = nullptr;
    // The call answers the number of points, so a feature without points gives 0 here and the loop
    // below does not run.
    ASSERT_EQ(QdxFeaturePoints(o.reader(), id, points), int(f.points.size()));
    for (size_t k = 0; k < f.points.size(); ++k) {
      EXPECT_EQ(points[k].lon, f.points[k].lon);
      EXPECT_EQ(points[k].lat, f.points[k].lat);
    }
  }
  // Once the map is open, the current code page is expected to be the 936 that RandomMap stores in
  // it.
  EXPECT_EQ(GetCodePage(), 936u);
}

// Texts past the first megabytes of the string table (and across its
// chunks) read back, and each distinct text is stored once.
TEST(MapDataWriter, LargeStringTablesHoldEveryDistinctTextOnce) {
  MapData m;
  m.codePage = 65001;
  m.poiTypeNames = {"Park"};
  m.roadTypeNames = {"AllRoads"};
  // The table also holds the empty string and the type names, so the count starts with them.
  std::set<std::string> distinct = {"", "Park", "AllRoads"};
  for (uint32_t i = 0; i < 6000; ++i) {
    MapDataFeature f;
    // The number makes every name distinct, and 0 to 199 trailing letters vary the lengths so that
    // texts fall at many different offsets.
    f.name = "name " + std::to_string(i) + std::string(i % 200, 'n');
    f.group = QdxFormat::kGroupPoi;
    // The first value repeats the feature name and the second has only 37 variants, so storing
    // repeats would show in the size. The addresses are all distinct, because letter and number
    // together repeat only after 26000 features, and with at most 294 bytes they stay under the
    // value limit.
    f.attributes = {
        {"A", "P101", f.name},
        {"A", "TEL", std::to_string(i % 37)},
        {"A", "ADR", std::string(290, static_cast<char>('a' + i % 26)) + std::to_string(i % 2000)}};
    f.points = {{116.0 + i * 1e-4, 39.0}};
    distinct.insert(f.name);
    for (const MapDataAttribute& a : f.attributes) {
      distinct.insert(a.kind);
      distinct.insert(a.code);
      distinct.insert(a.value);
    }
    m.features.push_back(f);
  }
  Opened o(m);
  ASSERT_TRUE(o.ok());
  uint64_t tableBytes = 0;
  // Each text takes its length plus one closing NUL. The addresses come to about 1.8 million bytes
  // and the names to about 0.65 million, which passes the 2 MiB asked for next.
  for (const std::string& t : distinct) tableBytes += t.size() + 1;
  ASSERT_GT(tableBytes, 2u << 20);
  const std::string file = vntest::ReadAll(o.path());
  uint32_t stored = 0;
  std::memcpy(&stored, file.data() + QdxFormat::kStringTableSizeAt, 4);
  // Equal sizes show that nothing is stored twice; the reads that follow show that nothing is
  // lost.
  EXPECT_EQ(stored, tableBytes);
  for (uint32_t i = 0; i < m.features.size(); ++i) {
    const _QDX_FEATURE_ID id = Indexer::MapDataFeatureId(m, i);
    char kind[6], code[21], value[301];
    for (size_t n = 0; n < m.features[i].attributes.size(); ++n) {
      ASSERT_NE(QdxFeatureOneAttr(o.reader(), id, int(n), kind, code, value), 0);
      ASSERT_EQ(m.features[i].attributes[n].value, value) << i;
      ASSERT_EQ(m.features[i].attributes[n].code, code) << i;
    }
  }
}

TEST(MapDataWriter, GeocoderFindsExactlyTheFeaturesInTheBox) {
  const MapData m = RandomMap(5, 4000);
  Opened o(m);
  ASSERT_TRUE(o.ok());
  Velmap::CGeocoder& g = o.geocoder();

  struct Filter {
    char type;
    const char* typeName;
    int group;
    int cls;
  };  // cls -1: any
  // Type '2' takes every group, '0' the points of interest and '1' the roads. The name "roads"
  // narrows nothing further, and a null type name is expected to lift the filter entirely, even
  // with type '0'.
  const Filter filters[] = {{'2', "", -1, -1},
                            {'0', "cat3", 0, 3},
                            {'1', "roads", 1, -1},
                            {'1', "class2", 1, 2},
                            {'0', nullptr, -1, -1}};
  // "BA" differs in case from many names, and "aaaa" matches only names of the full four letters.
  const char* keywords[] = {"", "ab", "BA", "aaaa"};
  std::mt19937 rng(99);
  // Boxes may start up to 2 degrees outside the data and are 0 to 6 degrees wide and high, so some
  // are partly or wholly empty.
  std::uniform_real_distribution<double> lon(98, 122), lat(18, 42), size(0, 6);
  for (int round = 0; round < 40; ++round) {
    tagLonLat sw{lon(rng), lat(rng)};
    tagLonLat ne{sw.lon + size(rng), sw.lat + size(rng)};
    if (round == 0) sw = {100, 20}, ne = {120, 40};  // everything
    for (const Filter& f : filters) {
      for (const char* keyword : keywords) {
        std::set<int32_t> expected;
        for (size_t i = 0; i < m.features.size(); ++i) {
          const MapDataFeature& x = m.features[i];
          if (x.points.empty()) continue;
          // Only the first point decides: a road that starts outside the box and later runs into
          // it is not expected.
          const tagLonLat p = x.points[0];
          // The edges belong to the box, so a point exactly on one is expected.
          if (p.lon < sw.lon || p.lon > ne.lon || p.lat < sw.lat || p.lat > ne.lat) continue;
          if (f.group >= 0 && x.group != f.group) continue;
          if (f.cls >= 0 && x.cls != f.cls) continue;
          if (!ContainsIgnoringCase(x.name, keyword)) continue;
          expected.insert(int32_t(i));
        }
        ASSERT_NE(g.StartFuzzySearch(f.type, f.typeName, sw, ne, keyword, nullptr), 0);
        EXPECT_EQ(Drain(g, true, m), expected) << round << f.type << keyword;
        // A plain listing takes no keyword, so it must agree with the fuzzy search whose keyword
        // is empty.
        if (*keyword == 0) {
          ASSERT_NE(g.StartListObject(f.type, f.typeName, sw, ne, nullptr), 0);
          EXPECT_EQ(Drain(g, false, m), expected) << round << f.type;
        }
      }
    }
  }
}

// What the stand-ins answer for every feature of `m` on an open map: the
// reads that failed, and those that answered something else than `m` holds
// (counted only when `exact`; otherwise only checked to be well formed).
struct ReadBack {
  size_t reads = 0, failed = 0, wrong = 0;
};

// Asks for each attribute and point list by id, then lists everything through the geocoder.
// Failures are counted rather than asserted because the caller decides for each kind of change
// whether they are allowed.
ReadBack ReadEverything(Opened& o, const MapData& m, bool exact) {
  ReadBack r;
  char kind[6], code[21], value[301];
  for (uint32_t i = 0; i < m.features.size(); ++i) {
    const MapDataFeature& f = m.features[i];
    const _QDX_FEATURE_ID id = Indexer::MapDataFeatureId(m, i);
    for (size_t n = 0; n < f.attributes.size(); ++n) {
      ++r.reads;
      // With no NUL left from an earlier read, the search below can tell whether this read closed
      // its text.
      std::memset(value, 'x', sizeof value);
      if (QdxFeatureOneAttr(o.reader(), id, int(n), kind, code, value) == 0) {
        ++r.failed;
        continue;
      }
      EXPECT_NE(std::memchr(value, 0, sizeof value), nullptr);
      if (exact && (f.attributes[n].code != code || f.attributes[n].value != value)) ++r.wrong;
    }
    ++r.reads;
    const tagLonLat* points = nullptr;
    const int count = QdxFeaturePoints(o.reader(), id, points);
    if (count <= 0) {
      // An answer without points is a failure only if the feature had some; the comparison adds 1
      // or 0.
      r.failed += !f.points.empty();
      continue;
    }
    for (int k = 0; k < count; ++k) {
      EXPECT_TRUE(QdxFormat::ValidPoint(points[k].lon, points[k].lat));
      // The counts are compared first, so the old points are never indexed past their end when the
      // answer has a different number.
      if (exact && (size_t(count) != f.points.size() || points[k].lon != f.points[k].lon ||
                    points[k].lat != f.points[k].lat)) {
        ++r.wrong;
      }
    }
  }
  // A listing of everything: stops or fails, never delivers a feature twice.
  Velmap::CGeocoder& g = o.geocoder();
  // The box is a degree larger than the data on each side. A listing that will not start on a
  // damaged file is accepted and not counted.
  if (g.StartListObject('2', "", {99, 19}, {121, 41}, nullptr)) {
    std::set<int32_t> got;
    char name[256];
    tagLonLat p;
    _QDX_FEATURE_ID fid;
    while (g.NextListObject(name, 256, p, fid)) {
      EXPECT_TRUE(got.insert(fid.word[0]).second);
      if (exact && m.features.at(fid.word[0]).name != name) ++r.wrong;
    }
  }
  return r;
}

// The file truncated, overwritten or replaced while it is open (it is not
// mapped: nothing can fault). Every read answers what the file held when it
// was opened, or fails; an overwrite with another map may mix the two, but
// never answers a text without its end or an invalid point.
// (Blocks read before the change keep their old bytes: an overwrite gives
// a mix of old records and checked new ones.)
TEST(MapDataWriter, FileChangedWhileOpenAnswersOldRecordsOrFails) {
  const MapData m = RandomMap(21, 20000), other = RandomMap(22, 20000);
  std::string otherBytes;
  ASSERT_TRUE(Indexer::EncodeMapData(other, &otherBytes));
  enum Change { kTruncate, kOverwrite, kRename };
  struct Case {
    const char* what;
    Change change;
    double keep;   // kTruncate: the share of the file kept
    bool exact;    // every answer is the old one
    int failures;  // 1: some reads must fail, -1: none may, 0: either
  };
  const Case cases[] = {
      {"truncated to nothing", kTruncate, 0.0, true, 1},
      {"truncated to half", kTruncate, 0.5, true, 1},
      {"truncated by one byte", kTruncate, 0.9999999, true, 0},
      {"overwritten with zeros", kOverwrite, 0, false, 1},
      {"overwritten with another map", kOverwrite, 1, false, 0},
      {"replaced by another map", kRename, 0, true, -1},
  };
  for (const Case& c : cases) {
    Opened o(m);
    ASSERT_TRUE(o.ok()) << c.what;
    char kind[6], code[21], value[301];  // a read before: some blocks are cached
    ASSERT_NE(QdxFeatureOneAttr(o.reader(), Indexer::MapDataFeatureId(m, 0), 0, kind, code, value),
              0);
    std::string bytes;
    ASSERT_TRUE(Indexer::EncodeMapData(m, &bytes));
    switch (c.change) {
      case kTruncate:
        ASSERT_EQ(::truncate(o.path().c_str(), off_t(bytes.size() * c.keep)), 0);
        break;
      case kOverwrite:
        // The zeros have the same length as the old file, so reads are not cut short but find no
        // valid records.
        if (c.keep == 0)
          bytes.assign(bytes.size(), '\0');
        else
          bytes = otherBytes;
        ASSERT_TRUE(vntest::WriteFile(o.path(), bytes));
        break;
      case kRename: {
        const std::string next = o.path() + ".new";
        ASSERT_TRUE(vntest::WriteFile(next, otherBytes));
        // The rename gives the name to a new file, while the one already open keeps its contents.
        // That is why this case allows no failure and wants every answer to be the old one.
        ASSERT_EQ(::rename(next.c_str(), o.path().c_str()), 0);
        break;
      }
    }
    const ReadBack r = ReadEverything(o, m, c.exact);
    // Wrong answers are counted only in the exact cases; for the overwrites this always holds, and
    // the checks inside ReadEverything do the work.
    EXPECT_EQ(r.wrong, 0u) << c.what;
    if (c.failures > 0) {
      EXPECT_GT(r.failed, 0u) << c.what;
    }
    if (c.failures < 0) {
      EXPECT_EQ(r.failed, 0u) << c.what;
    }
  }
}

// Two threads read one map bigger than the block cache, each through its
// own reader, in opposite orders: both get every answer right.
TEST(MapDataWriter, TwoThreadsReadOneMapThroughTheSharedCache) {
  const MapData m = RandomMap(23, 60000);
  Opened o(m);
  ASSERT_TRUE(o.ok());
  // Both readers come from one files object, which is what makes them share its cache, but each
  // thread needs its own reader.
  QDX_READER* second = QdxReaderCreate(o.files());
  ASSERT_NE(second, nullptr);
  auto readAll = [&](QDX_READER* reader, bool backwards, size_t& wrong) {
    char kind[6], code[21], value[301];
    for (size_t k = 0; k < m.features.size(); ++k) {
      const uint32_t i = uint32_t(backwards ? m.features.size() - 1 - k : k);
      const MapDataFeature& f = m.features[i];
      const _QDX_FEATURE_ID id = Indexer::MapDataFeatureId(m, i);
      for (size_t n = 0; n < f.attributes.size(); ++n) {
        if (QdxFeatureOneAttr(reader, id, int(n), kind, code, value) == 0 ||
            f.attributes[n].value != value) {
          ++wrong;
        }
      }
      const tagLonLat* points = nullptr;
      const int count = QdxFeaturePoints(reader, id, points);
      // A negative count becomes a huge size and so counts as wrong too; the first point is looked
      // at only when there is one.
      if (size_t(count) != f.points.size() || (count > 0 && points[0].lon != f.points[0].lon))
        ++wrong;
    }
  };
  // One counter for each thread, read only after the join, so neither needs a lock.
  size_t wrongForward = 0, wrongBackward = 0;
  std::thread other([&] { readAll(second, true, wrongBackward); });
  readAll(o.reader(), false, wrongForward);
  other.join();
  EXPECT_EQ(wrongForward, 0u);
  EXPECT_EQ(wrongBackward, 0u);
  // Destroyed after its thread has ended and before the destructor of the map releases the files
  // object it came from.
  QdxReaderDestroy(second);
}

// The whole-file check accepts what the writer writes.
TEST(MapDataWriter, WholeFileCheckAcceptsWrittenMaps) {
  for (unsigned seed : {1u, 2u, 3u}) {
    std::string bytes;
    ASSERT_TRUE(Indexer::EncodeMapData(RandomMap(seed, 500 * seed), &bytes));
    EXPECT_TRUE(QdxCheckMapData(bytes.data(), bytes.size())) << seed;
    // A single missing byte at the end must be noticed.
    EXPECT_FALSE(QdxCheckMapData(bytes.data(), bytes.size() - 1)) << seed;
  }
}

TEST(MapDataWriter, BoxesAcrossThe180thMeridianCoverBothSides) {
  MapData m;
  const double lons[] = {179.9, -179.9, 179.0, -179.0, 0.0};
  for (double lon : lons) {
    MapDataFeature f;
    f.name = "x";
    f.points = {{lon, 10.0}};
    m.features.push_back(f);
  }
  Opened o(m);
  ASSERT_TRUE(o.ok());
  // The west edge is greater than the east one, so the box runs from 179.5 over the meridian to
  // -179.5. It holds 179.9 and -179.9, features 0 and 1, but not 179.0, -179.0 or 0.0.
  ASSERT_NE(o.geocoder().StartListObject('2', "", {179.5, 9}, {-179.5, 11}, nullptr), 0);
  EXPECT_EQ(Drain(o.geocoder(), false, m), (std::set<int32_t>{0, 1}));
  // A box with its latitudes reversed is empty.
  ASSERT_NE(o.geocoder().StartListObject('2', "", {-1, 11}, {1, 9}, nullptr), 0);
  EXPECT_TRUE(Drain(o.geocoder(), false, m).empty());
}

TEST(MapDataWriter, MatchAdaAnswersTheInnermostArea) {
  // Four provinces of 10 x 10 degrees, each with four cities of 5 x 5.
  MapData m;
  // Provinces have codes 10000 to 40000 and cities add 100 to 400. For p = 3 and c = 2 the
  // province starts at (110, 30) and city 40300 at (110, 35).
  for (int p = 0; p < 4; ++p) {
    const double lon0 = 100 + 10 * (p % 2), lat0 = 20 + 10 * (p / 2);
    m.areas.push_back({(p + 1) * 10000, {lon0, lat0}, {lon0 + 10, lat0 + 10}});
    for (int c = 0; c < 4; ++c) {
      const double clon = lon0 + 5 * (c % 2), clat = lat0 + 5 * (c / 2);
      m.areas.push_back({(p + 1) * 10000 + (c + 1) * 100, {clon, clat}, {clon + 5, clat + 5}});
    }
  }
  Opened o(m);
  ASSERT_TRUE(o.ok());
  Velmap::CRoam& roam = o.roam();
  tagLonLat sw, ne;
  ASSERT_EQ(roam.Bound(sw, ne), 1);
  // The bounds of the whole map fit in no single province, so the answer is the root, 0.
  EXPECT_EQ(roam.MatchAda(sw, ne), 0);
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(0, 1);
  for (int i = 0; i < 500; ++i) {
    // A small rectangle inside one city.
    const int p = rng() % 4, c = rng() % 4;
    // The offset from the corner of the city is 0.1 to 4.1 degrees, so with 0.05 added the
    // rectangle stays clear of the edge at 5.
    const double lon = 100 + 10 * (p % 2) + 5 * (c % 2) + 0.1 + 4 * u(rng);
    const double lat = 20 + 10 * (p / 2) + 5 * (c / 2) + 0.1 + 4 * u(rng);
    EXPECT_EQ(roam.MatchAda({lon, lat}, {lon + 0.05, lat + 0.05}), (p + 1) * 10000 + (c + 1) * 100);
    // Straddling two cities of that province: the province.
    const double mid = 100 + 10 * (p % 2) + 5;
    // The middle of the province is the border between its western and eastern cities, so only the
    // province holds both ends.
    EXPECT_EQ(roam.MatchAda({mid - 0.5, lat}, {mid + 0.5, lat}), (p + 1) * 10000);
  }
  // Straddling two provinces: the root; outside the map: none.
  EXPECT_EQ(roam.MatchAda({109, 25}, {111, 25}), 0);
  // The rectangle starts at 99, west of the map's edge at 100, so no area holds all of it, not
  // even the root.
  EXPECT_EQ(roam.MatchAda({99, 25}, {101, 25}), -1);
}

TEST(MapDataWriter, EmptyMapOpensAndFindsNothing) {
  Opened o(MapData{});
  ASSERT_TRUE(o.ok());
  ASSERT_NE(o.geocoder().StartListObject('2', "", {-179, -89}, {179, 89}, nullptr), 0);
  EXPECT_TRUE(Drain(o.geocoder(), false, MapData{}).empty());
  // Starting on an empty list of road type names succeeds, and the first request for a name
  // reports the end.
  ASSERT_NE(o.geocoder().GetTypeName('1'), 0);
  char name[64];
  EXPECT_EQ(o.geocoder().NextTypeName(name, 64), 0);
}

}  // namespace
