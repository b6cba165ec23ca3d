// Query::QueryDataReader over a map data file written by the map data
// writer and feature index files assembled from the format's tables.
#include "mapdata/query_data_reader.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "indexer/map_data_writer.h"
#include "mapdata/map_file_set.h"
#include "tests/support/fid_fixture.h"
#include "tests/support/refusal.h"
#include "tests/support/temp_dir.h"

namespace {

using Query::Internal::FeatureRange;
using Query::Internal::FeatureRangeList;

std::vector<std::pair<int32_t, int32_t>> Ranges(const FeatureRangeList& list) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (uint32_t i = 0; i < list.count(); ++i) out.push_back({list[i].start, list[i].end});
  return out;
}

Indexer::MapData TestMap() {
  Indexer::MapData m;
  m.stamp = 7;
  auto feature = [&m](std::vector<Indexer::MapDataAttribute> attributes,
                      std::vector<tagLonLat> points) {
    Indexer::MapDataFeature f;
    f.attributes = std::move(attributes);
    f.points = std::move(points);
    m.features.push_back(f);
  };
  // 0: a point of interest.
  feature({{"N", "P123", "Cafe Name"}, {"T", "TEL", "555"}, {"A", "ADD", "addr"}},
          {{116.5, 39.5}, {116.6, 39.6}});
  // 1: codes that look like type codes, and one that is.
  feature({{"", "P12", "a"}, {"", "P1234", "b"}, {"", "PA23", "c"}, {"", "P123", "d"}}, {});
  // 2: no type code, no points.
  feature({{"X", "P12", "x"}, {"Y", "TEL", "1"}}, {});
  // 3: two attributes with one code.
  feature({{"", "ABC", "xxxx"}, {"", "ABC", "y"}}, {});
  // 4: values at the string variants' limit.
  feature({{"", "LONG", std::string(300, 'L')}, {"", "MID", std::string(299, 'M')}}, {});
  // 5: 101 attributes; "HIT99" is number 99, "HIT100" number 100.
  std::vector<Indexer::MapDataAttribute> many(101, {"", "FILL", "f"});
  many[99].code = "HIT99";
  many[100].code = "HIT100";
  feature(many, {});
  return m;
}

class QueryDataReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mapPath_ = dir_.File("Poi_Ac.qdx");
    fidPath_ = dir_.File("Poi_Ac.fid");
    ASSERT_TRUE(Indexer::WriteMapData(mapPath_, TestMap()));
    ASSERT_TRUE(set_.UseMapFiles(mapPath_.c_str()));
    // Name id n is map feature n; one row, one column, one mask.
    ASSERT_TRUE(WriteFid(vntest::FidAssemble(1, 1, {0, 1, 2, 3, 4, 5}, 7, {0, 6}, {"\x01"})));
  }

  bool WriteFid(const std::string& bytes) { return vntest::WriteFile(fidPath_, bytes); }

  // Opens the feature index file and points the reader at the map.
  bool Open() {
    if (!reader_.OpenFeatureIndex(fidPath_.c_str()).ok()) return false;
    reader_.mapFiles = &set_;
    return true;
  }

  vntest::TempDir dir_;
  std::string mapPath_, fidPath_;
  Query::GlobalMapFileSet set_;
  Query::QueryDataReader reader_;
};

TEST_F(QueryDataReaderTest, ClosedOrWithoutMapFilesAnswersFailure) {
  char buffer[301];
  FeatureRangeList list;
  _QDX_FEATURE_ID id{};
  EXPECT_EQ(reader_.FeatureCount(), 0);
  EXPECT_EQ(reader_.ReadAttribute(0, "TEL", buffer, 301), -1);
  EXPECT_FALSE(reader_.FeatureRanges(-1, -1, list));
  EXPECT_FALSE(reader_.FeatureId(0, id));

  ASSERT_TRUE(reader_.OpenFeatureIndex(fidPath_.c_str()).ok());  // mapFiles still null
  EXPECT_EQ(reader_.FeatureCount(), 6);
  EXPECT_EQ(reader_.ReadAttribute(0, "TEL", buffer, 301), -1);
  EXPECT_FALSE(reader_.FeatureRanges(-1, -1, list));
  EXPECT_FALSE(reader_.FeatureId(0, id));
  double lon = 1, lat = 2;
  EXPECT_FALSE(reader_.FeaturePosition(0, lon, lat));
  std::string name = "keep";
  EXPECT_FALSE(reader_.FindTypeCode(_QDX_FEATURE_ID{{0, 7, 0, 0}}, nullptr, name));
  EXPECT_EQ(name, "keep");

  reader_.mapFiles = &set_;
  EXPECT_EQ(reader_.ReadAttribute(0, nullptr, buffer, 301), -1);
  EXPECT_EQ(reader_.ReadAttribute(0, "TEL", nullptr, 301), -1);
  EXPECT_EQ(reader_.ReadAttribute(0, "TEL", buffer, 0), -1);
  EXPECT_EQ(reader_.ReadAttribute(0, "TEL", buffer, 301), 3);
  reader_.Close();
  EXPECT_EQ(reader_.mapFiles, nullptr);
  EXPECT_EQ(reader_.FeatureCount(), 0);
  EXPECT_FALSE(reader_.FeatureId(0, id));  // the cache went with Close
}

TEST_F(QueryDataReaderTest, AttributeSearchRules) {
  ASSERT_TRUE(Open());
  struct Case {
    uint32_t nameId;
    const char* name;
    uint32_t size;
    int32_t answer;
    const char* value;
  };
  const Case cases[] = {
      {0, "TEL", 301, 3, "555"},
      {0, "tel", 301, 3, "555"},  // letter case ignored
      {0, "Tel", 301, 3, "555"},
      {0, "Pxxx", 301, 9, "Cafe Name"},
      {0, "p123", 301, 9, "Cafe Name"},
      {0, "pxxx", 301, -1, ""},  // only "Pxxx" itself asks for the type code
      {0, "OWN", 301, -1, ""},
      {1, "Pxxx", 301, 1, "d"},  // not P12, P1234 or PA23
      {2, "Pxxx", 301, -1, ""},
      {3, "ABC", 5, 4, "xxxx"},    // bufferSize - 1 characters fit
      {3, "ABC", 4, -1, ""},       // one more does not; "y" is not tried
      {5, "HIT99", 301, 1, "f"},   // attribute number 99 is searched
      {5, "HIT100", 301, -1, ""},  // number 100 is not
      {6, "TEL", 301, -1, ""},     // name id out of range
      {0xFFFFFFFFu, "TEL", 301, -1, ""},
  };
  for (const Case& c : cases) {
    char buffer[301] = "";
    EXPECT_EQ(reader_.ReadAttribute(c.nameId, c.name, buffer, c.size), c.answer)
        << c.nameId << " " << c.name << " " << c.size;
    if (c.answer >= 0) {
      EXPECT_STREQ(buffer, c.value) << c.nameId << " " << c.name;
    }
  }
  _QDX_FEATURE_ID id;
  ASSERT_TRUE(reader_.FeatureId(0, id));
  char buffer[301];
  EXPECT_EQ(reader_.ReadAttributeById(id, "add", buffer, 301), 4);
  EXPECT_STREQ(buffer, "addr");
  EXPECT_EQ(reader_.ReadAttributeById(_QDX_FEATURE_ID{{0, 8, 0, 0}}, "ADD", buffer, 301), -1);
}

TEST_F(QueryDataReaderTest, StringVariantsDeliverValuesBelow300Characters) {
  ASSERT_TRUE(Open());
  std::string value = "old";
  EXPECT_TRUE(reader_.ReadAttributeString(4, "MID", value));
  EXPECT_EQ(value, std::string(299, 'M'));
  EXPECT_FALSE(reader_.ReadAttributeString(4, "LONG", value));
  EXPECT_EQ(value, "");
  value = "old";
  EXPECT_FALSE(reader_.ReadAttributeString(0, "OWN", value));
  EXPECT_EQ(value, "");
  _QDX_FEATURE_ID id;
  ASSERT_TRUE(reader_.FeatureId(0, id));
  EXPECT_TRUE(reader_.ReadAttributeByIdString(id, "TEL", value));
  EXPECT_EQ(value, "555");
  ASSERT_TRUE(reader_.FeatureId(4, id));
  EXPECT_FALSE(reader_.ReadAttributeByIdString(id, "LONG", value));
  EXPECT_EQ(value, "");
}

// The attributes read of a feature are kept for its next searches, never
// for another feature, and never across a change of the map data: a map
// opened again at the same path answers its own values.
TEST_F(QueryDataReaderTest, KeptAttributesBelongToOneFeatureOfOneMap) {
  ASSERT_TRUE(Open());
  std::string value;
  EXPECT_TRUE(reader_.ReadAttributeString(0, "TEL", value));
  EXPECT_EQ(value, "555");
  EXPECT_TRUE(reader_.ReadAttributeString(0, "ADD", value));
  EXPECT_EQ(value, "addr");
  EXPECT_FALSE(reader_.ReadAttributeString(0, "MISSING", value));
  EXPECT_TRUE(reader_.ReadAttributeString(2, "TEL", value));
  EXPECT_EQ(value, "1");
  EXPECT_TRUE(reader_.ReadAttributeString(0, "tel", value));
  EXPECT_EQ(value, "555");

  Indexer::MapData changed = TestMap();
  changed.features[0].attributes[1].value = "777-8888";
  changed.features[0].attributes.push_back({"M", "MISSING", "now here"});
  ASSERT_TRUE(Indexer::WriteMapData(mapPath_ + ".new", changed));
  ASSERT_EQ(std::rename((mapPath_ + ".new").c_str(), mapPath_.c_str()), 0);
  ASSERT_TRUE(set_.UseMapFiles(mapPath_.c_str()));  // another file: opened anew
  EXPECT_TRUE(reader_.ReadAttributeString(0, "TEL", value));
  EXPECT_EQ(value, "777-8888");
  EXPECT_TRUE(reader_.ReadAttributeString(0, "MISSING", value));
  EXPECT_EQ(value, "now here");
  Query::GlobalMapFileSet other;  // the same feature through another set
  ASSERT_TRUE(other.OpenMapFiles(mapPath_.c_str()));
  reader_.mapFiles = &other;
  EXPECT_TRUE(reader_.ReadAttributeString(0, "ADD", value));
  EXPECT_EQ(value, "addr");
}

TEST_F(QueryDataReaderTest, TypeCodeAndPosition) {
  ASSERT_TRUE(Open());
  _QDX_FEATURE_ID id;
  ASSERT_TRUE(reader_.FeatureId(0, id));
  char code[5] = "xxxx";
  std::string name;
  ASSERT_TRUE(reader_.FindTypeCode(id, code, name));
  EXPECT_STREQ(code, "P123");
  EXPECT_EQ(name, "Cafe Name");
  ASSERT_TRUE(reader_.FeatureId(1, id));
  ASSERT_TRUE(reader_.FindTypeCode(id, nullptr, name));
  EXPECT_EQ(name, "d");
  ASSERT_TRUE(reader_.FeatureId(2, id));
  name = "keep";
  EXPECT_FALSE(reader_.FindTypeCode(id, code, name));
  EXPECT_EQ(name, "keep");

  double lon = 0, lat = 0;
  ASSERT_TRUE(reader_.FeaturePosition(0, lon, lat));
  EXPECT_EQ(lon, 116.5);
  EXPECT_EQ(lat, 39.5);
  lon = lat = 9;
  EXPECT_FALSE(reader_.FeaturePosition(2, lon, lat));  // no points
  EXPECT_FALSE(reader_.FeaturePosition(6, lon, lat));
  EXPECT_EQ(lon, 9.0);
}

TEST_F(QueryDataReaderTest, RepeatedLookupsReadTheTableOnce) {
  // 2000 name ids (32 KB of feature IDs, eight blocks of the index block
  // cache), each naming map feature 3.
  ASSERT_TRUE(
      WriteFid(vntest::FidAssemble(1, 1, std::vector<uint32_t>(2000, 3), 7, {0, 2000}, {"\x01"})));
  ASSERT_TRUE(Open());
  _QDX_FEATURE_ID id;
  ASSERT_TRUE(reader_.FeatureId(3, id));
  // The table is gone from the file: only the cached entry (and the block
  // it was read from) still answers; an entry never read fails.
  std::filesystem::resize_file(fidPath_, 32);
  _QDX_FEATURE_ID again{};
  ASSERT_TRUE(reader_.FeatureId(3, again));
  EXPECT_EQ(std::memcmp(&id, &again, sizeof id), 0);
  char buffer[301];
  EXPECT_EQ(reader_.ReadAttribute(3, "ABC", buffer, 301), 4);
  EXPECT_FALSE(reader_.FeatureId(1999, again));
  // Reopening empties the cache, and the shorter file is another file to
  // the block cache.
  ASSERT_TRUE(reader_.OpenFeatureIndex(fidPath_.c_str()).ok());
  EXPECT_FALSE(reader_.FeatureId(3, again));
}

TEST_F(QueryDataReaderTest, FeatureRangesSelectAndMergeColumns) {
  std::vector<uint32_t> ids(20);
  for (uint32_t i = 0; i < 20; ++i) ids[i] = i % 6;
  // Row 0: [10, 20) [0, 5) [5, 8); row 1: [1, 5) [5, 9) [0, 0).
  ASSERT_TRUE(WriteFid(vntest::FidAssemble(2, 3, ids, 7, {10, 20, 0, 5, 5, 8, 1, 5, 5, 9, 0, 0},
                                           {std::string(1, '\0'), "\x05", "\x07"})));
  ASSERT_TRUE(Open());
  using R = std::vector<std::pair<int32_t, int32_t>>;
  struct Case {
    int32_t row, mask;
    bool ok;
    R ranges;
  };
  const Case cases[] = {
      {-1, -1, true, {{0, 20}}},
      {-1, 99, true, {{0, 20}}},  // the mask is not looked at
      {0, -1, true, {{0, 8}, {10, 20}}},
      {0, 2, true, {{0, 8}, {10, 20}}},
      {0, 1, true, {{5, 8}, {10, 20}}},
      {0, 0, true, {}},         // no column selected
      {1, -1, true, {{1, 9}}},  // touching ranges merge; the empty one is left out
      {0, 3, false, {}},
      {2, -1, false, {}},
  };
  for (const Case& c : cases) {
    FeatureRangeList list;
    const FeatureRange junk{1, 2};
    list.AssignRanges(&junk, 1);
    EXPECT_EQ(reader_.FeatureRanges(c.row, c.mask, list), c.ok) << c.row << " " << c.mask;
    EXPECT_EQ(Ranges(list), c.ranges) << c.row << " " << c.mask;
  }
}

// Ranges far below 0 or past the feature count are clipped once, when
// read, so that no loop over a list runs longer than the feature count.
TEST_F(QueryDataReaderTest, FeatureRangesAreClippedToTheNameIds) {
  std::vector<uint32_t> ids(20);
  for (uint32_t i = 0; i < 20; ++i) ids[i] = i % 6;
  const int32_t kLow = INT32_MIN, kHigh = INT32_MAX;
  // Row 0: [-2^31, 3) [15, 2^31 - 1) [-5, -1); row 1: [-2^31, 2^31 - 1)
  // [20, 21) [19, 20) (the last id and one past it).
  ASSERT_TRUE(WriteFid(
      vntest::FidAssemble(2, 3, ids, 7, {kLow, 3, 15, kHigh, -5, -1, kLow, kHigh, 20, 21, 19, 20},
                          {std::string(1, '\0'), "\x05", "\x02"})));
  ASSERT_TRUE(Open());
  using R = std::vector<std::pair<int32_t, int32_t>>;
  struct Case {
    int32_t row, mask;
    R ranges;
  };
  const Case cases[] = {
      {0, -1, {{0, 3}, {15, 20}}},
      {0, 1, {{0, 3}}},  // columns 0 and 2: the range below 0 is left out
      {0, 2, {{15, 20}}},
      {1, -1, {{0, 20}}},
      {1, 1, {{0, 20}}},
      {1, 2, {}},  // [20, 21) lies wholly past the last id
  };
  for (const Case& c : cases) {
    FeatureRangeList list;
    EXPECT_TRUE(reader_.FeatureRanges(c.row, c.mask, list)) << c.row << " " << c.mask;
    EXPECT_EQ(Ranges(list), c.ranges) << c.row << " " << c.mask;
    for (uint32_t i = 0; i < list.count(); ++i) {
      EXPECT_GE(list[i].start, 0);
      EXPECT_LE(list[i].end, 20);
    }
  }
}

TEST_F(QueryDataReaderTest, HostileHeadersFailWithoutReadingOutside) {
  // Header words: rows, columns, -, masks, mask table, features, IDs, ranges.
  struct Case {
    const char* what;
    uint32_t header[8];
    int32_t row, mask;
  };
  const Case cases[] = {
      // 2000 columns: over the limit on the unmasked path too.
      {"columns 2000", {1, 2000, 0, 1, 32, 0, 32, 32}, 0, -1},
      {"columns 2000 masked", {1, 2000, 0, 1, 32, 0, 32, 32}, 0, 0},
      // 8 * columns wraps a 32-bit size.
      {"columns 2^29", {1, 0x20000000, 0, 1, 32, 0, 32, 32}, 0, -1},
      {"row beyond file", {0x7FFFFFFF, 4, 0, 1, 32, 0, 32, 32}, 0x7FFFFFFE, -1},
      {"range table beyond 4 GiB", {2, 1024, 0, 1, 32, 0, 32, 0xFFFFFF00u}, 1, -1},
      {"mask beyond file", {1, 8, 0, 0x7FFFFFFF, 0xFFFFFFF0u, 0, 32, 32}, 0, 0x7FFFFFFE},
  };
  for (const Case& c : cases) {
    std::string bytes(32, '\0');
    for (int w = 0; w < 8; ++w) {
      for (int b = 0; b < 4; ++b) bytes[4 * w + b] = static_cast<char>(c.header[w] >> (8 * b));
    }
    bytes += std::string(64, '\x01');
    ASSERT_TRUE(WriteFid(bytes));
    ASSERT_TRUE(Open()) << c.what;
    FeatureRangeList list;
    EXPECT_FALSE(reader_.FeatureRanges(c.row, c.mask, list)) << c.what;
    EXPECT_EQ(list.count(), 0u) << c.what;
  }
  // Counts the answers cannot carry, and files too short for a header.
  std::string big = vntest::FidAssemble(1, 1, {0}, 7, {0, 1}, {"\x01"});
  big[23] = static_cast<char>(0x80);  // featureCount 2^31 + 1
  ASSERT_TRUE(WriteFid(big));
  EXPECT_FALSE(reader_.OpenFeatureIndex(fidPath_.c_str()).ok());
  EXPECT_EQ(reader_.FeatureCount(), 0);
  ASSERT_TRUE(WriteFid(std::string(31, '\0')));
  EXPECT_FALSE(reader_.OpenFeatureIndex(fidPath_.c_str()).ok());
  EXPECT_FALSE(reader_.OpenFeatureIndex(dir_.File("missing.fid").c_str()).ok());
  EXPECT_FALSE(reader_.OpenFeatureIndex(nullptr).ok());
}

TEST_F(QueryDataReaderTest, RefusalsNameTheFileAndTheFault) {
  using VnBase::StatusCode;
  const std::string valid = vntest::FidAssemble(1, 1, {0}, 7, {0, 1}, {"\x01"});
  std::string big = valid;
  big[23] = static_cast<char>(0x80);  // featureCount 2^31 + 1
  const vntest::DamagedFile cases[] = {
      {"empty", "", StatusCode::kCorrupt, 0},
      {"cut header", valid.substr(0, 31), StatusCode::kCorrupt, 31},
      {"2^31 features", big, StatusCode::kCorrupt, 20},
  };
  for (const vntest::DamagedFile& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteFid(c.bytes));
    EXPECT_TRUE(
        vntest::IsRefusal(reader_.OpenFeatureIndex(fidPath_.c_str()), c.code, fidPath_, c.offset));
    EXPECT_FALSE(reader_.IsOpen());
  }
  const std::string missing = dir_.File("missing.fid");
  EXPECT_TRUE(vntest::IsRefusal(reader_.OpenFeatureIndex(missing.c_str()), StatusCode::kNotFound,
                                missing, vntest::kNoOffset));
}

// Every request a caller can make, on whatever the file holds.
void Exercise(Query::QueryDataReader& r) {
  char buffer[301];
  std::string s;
  double lon, lat;
  FeatureRangeList list;
  for (uint32_t n = 0; n < 8; ++n) {
    r.ReadAttribute(n, "Pxxx", buffer, 301);
    r.ReadAttributeString(n, "TEL", s);
    r.FeaturePosition(n, lon, lat);
    _QDX_FEATURE_ID id;
    if (r.FeatureId(n, id)) r.FindTypeCode(id, buffer, s);
  }
  for (int32_t row = -1; row < 3; ++row) {
    for (int32_t mask = -1; mask < 3; ++mask) {
      if (r.FeatureRanges(row, mask, list)) {
        for (uint32_t i = 0; i + 1 < list.count(); ++i) EXPECT_LT(list[i].end, list[i + 1].start);
      }
    }
  }
}

TEST_F(QueryDataReaderTest, TruncatedAndDamagedFilesNeverCrash) {
  const std::string good = vntest::FidWorkedExample();
  for (size_t n = 0; n <= good.size(); ++n) {
    ASSERT_TRUE(WriteFid(good.substr(0, n)));
    if (Open()) Exercise(reader_);
  }
  const uint32_t extremes[] = {0, 1, 3, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 0x20000000, 147, 148};
  for (int word = 0; word < 8; ++word) {
    for (uint32_t v : extremes) {
      std::string bad = good;
      for (int b = 0; b < 4; ++b) bad[4 * word + b] = static_cast<char>(v >> (8 * b));
      ASSERT_TRUE(WriteFid(bad));
      if (Open()) Exercise(reader_);
    }
  }
}

TEST_F(QueryDataReaderTest, WorkedExampleReadsBack) {
  ASSERT_TRUE(WriteFid(vntest::FidWorkedExample()));
  ASSERT_TRUE(Open());
  EXPECT_EQ(reader_.FeatureCount(), 4);
  const int32_t mapFeature[] = {13, 10, 11, 12};
  for (uint32_t n = 0; n < 4; ++n) {
    _QDX_FEATURE_ID id;
    ASSERT_TRUE(reader_.FeatureId(n, id));
    EXPECT_EQ(id.word[0], mapFeature[n]);
    EXPECT_EQ(id.word[1], 7);
  }
  using R = std::vector<std::pair<int32_t, int32_t>>;
  FeatureRangeList list;
  ASSERT_TRUE(reader_.FeatureRanges(0, -1, list));
  EXPECT_EQ(Ranges(list), (R{{0, 4}}));
  ASSERT_TRUE(reader_.FeatureRanges(1, 0, list));
  EXPECT_EQ(Ranges(list), (R{{1, 2}}));
  ASSERT_TRUE(reader_.FeatureRanges(1, 2, list));
  EXPECT_EQ(Ranges(list), (R{{1, 2}, {3, 4}}));
  ASSERT_TRUE(reader_.FeatureRanges(2, 1, list));
  EXPECT_EQ(Ranges(list), R{});
}

}  // namespace
