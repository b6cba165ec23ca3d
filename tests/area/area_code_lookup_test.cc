#include "area/area_code_lookup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "indexer/area_data_writer.h"
#include "indexer/key_directory_writer.h"
#include "mapdata/data_set.h"
#include "tests/support/area_data_fixtures.h"
#include "tests/support/refusal.h"
#include "tests/support/temp_dir.h"

namespace {

namespace qi = Query::Internal;
using Indexer::AreaEntry;
using Query::Utility::DataSet;

// Record numbers of the tree below, in file order:
//   0 root
//   1 110000 ├ 2 110100 ─ 3 110105
//            └ 4 110200 ─ 5 110205
//   6 120000 ─ 7 120100 ─ 8 120105
// Districts 3, 5 and 8 all have the fragment "05" (depth 4). Extra keys
// set up the depth rules:
//   "77": 2 (depth 3), 3 (4), 6 (2)    the shallowest wins: 6
//   "88": 1 (2), 5 (4)                 deeper first in the scan: 1
//   "99": 1 (2), 6 (2)                 equal depth: -2
//   "55": 1 (2), 2 (3), 6 (2)          equal at the shallowest: -2
//   "44": 1 (2), 3 (4), 5 (4)          a tie, then a shallower one: 1
//   "33": 3, 5 (4); "3": 1             ambiguous; no shorter retry
//   "057": 3                           outside province 6
std::vector<AreaEntry> Tree() {
  std::vector<AreaEntry> t(9);
  const int32_t codes[] = {0, 110000, 110100, 110105, 110200, 110205, 120000, 120100, 120105};
  const int32_t parents[] = {-1, 0, 1, 2, 1, 4, 0, 6, 7};
  for (int i = 0; i < 9; ++i) {
    t[i].code = codes[i];
    t[i].parent = parents[i];
    t[i].level = i == 0 ? 0 : 1;
    t[i].names = {"area" + std::to_string(i)};
  }
  t[2].extraKeys = {"77", "55"};
  t[3].extraKeys = {"77", "44", "33", "057"};
  t[6].extraKeys = {"77", "99", "55"};
  t[1].extraKeys = {"88", "99", "55", "44", "3"};
  t[5].extraKeys = {"88", "44", "33"};
  return t;
}

class AreaCodeLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string bytes;
    ASSERT_TRUE(Indexer::EncodeAreaData(Tree(), &bytes));
    ASSERT_TRUE(Load(bytes));
  }
  bool Load(const std::string& bytes) {
    const std::string path = dir_.File("query.ada");
    EXPECT_TRUE(vntest::WriteFile(path, bytes));
    return set_.Load(path.c_str()).ok();
  }

  vntest::TempDir dir_;
  DataSet set_;
};

TEST_F(AreaCodeLookupTest, CodesThroughTheSubtreeRules) {
  struct Case {
    const char* code;
    int32_t area;
  };
  const Case cases[] = {
      {"110105", 3},                    // one step: the full code
      {"1101", 2},                      // the shortened code
      {"11", 1},     {"1205", 8},       // province 12, then "05" inside it only
      {"1105", -2},                     // "05" names 3 and 5 inside province 11
      {"05", -2},                       // and 3, 5, 8 among all records
      {"110205", 5}, {"11010505", -1},  // "110105" has nothing called "05" below it
      {"77", 6},     {"88", 1},        {"99", -2}, {"55", -2},
      {"44", 1},     {"33", -2},       {"13", -1}, {"", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qi::FindAreaByCode(set_, c.code), c.area) << c.code;
  }
  EXPECT_EQ(qi::FindAreaByCode(set_, nullptr), 0);
}

TEST_F(AreaCodeLookupTest, StepsReportWhatTheyConsumed) {
  struct Case {
    int32_t parent;
    const char* code;
    int32_t area;
    uint32_t consumed;
  };
  const Case cases[] = {
      {-1, "110105", 3, 6}, {-1, "1105", 1, 2}, {1, "05", -2, 2},  // ambiguous: length left
      {6, "05xyz", 8, 2},   {6, "057", 8, 2},   // "057" names 3, outside: "05" is tried next
      {2, "05", 3, 2},      {3, "05", -1, 2},   // 3 has no subtree
      {-1, "449", 1, 2},                        // tie at depth 4, then 1 at depth 2
      {-1, "x", -1, 1},     {99, "05", -1, 2},  // no such parent
  };
  for (const Case& c : cases) {
    uint32_t length = static_cast<uint32_t>(std::strlen(c.code));
    EXPECT_EQ(qi::FindAreaStep(set_, c.parent, c.code, length), c.area)
        << c.parent << " " << c.code;
    EXPECT_EQ(length, c.consumed) << c.parent << " " << c.code;
  }
}

TEST_F(AreaCodeLookupTest, ClosedSet) {
  set_.Close();
  EXPECT_EQ(qi::FindAreaByCode(set_, ""), -1);
  EXPECT_EQ(qi::FindAreaByCode(set_, "11"), -1);
  uint32_t length = 2;
  EXPECT_EQ(qi::FindAreaStep(set_, -1, "11", length), -1);
}

// A data set of `records` (record table bytes, n records) with `directory`
// as its second section.
std::string DataSetWith(const std::string& records, uint32_t n, const std::string& directory) {
  uint8_t header[24];
  Query::Utility::DataSetHeader h{n,
                                  24,
                                  24 + static_cast<uint32_t>(records.size()),
                                  0,
                                  24 + static_cast<uint32_t>(records.size()),
                                  static_cast<uint32_t>(directory.size())};
  Query::Utility::EncodeDataSetHeader(h, header);
  return std::string(reinterpret_cast<char*>(header), 24) + records + directory;
}

TEST_F(AreaCodeLookupTest, DamagedCodeDirectories) {
  const std::string records = vntest::WorkedAreaData().substr(24, 80);
  struct Case {
    const char* name;
    std::map<std::string, std::string> entries;
    const char* code;
    int32_t area;
  };
  const Case cases[] = {
      {"value not a multiple of 4", {{"11", std::string("\x01\x00\x00", 3)}}, "11", -1},
      {"empty value", {{"11", ""}}, "11", -1},
      {"index past the table", {{"11", std::string("\x09\x00\x00\x00", 4)}}, "11", -1},
      {"huge index", {{"11", std::string("\xFF\xFF\xFF\xFF", 4)}}, "11", -1},
      // The empty key names record 1: a step that takes no digits must not
      // repeat forever.
      {"root value", {{"", std::string("\x01\x00\x00\x00", 4)}}, "11", -1},
  };
  for (const Case& c : cases) {
    std::string directory;
    ASSERT_TRUE(Indexer::EncodeKeyDirectory(c.entries, &directory));
    ASSERT_TRUE(Load(DataSetWith(records, 4, directory))) << c.name;
    EXPECT_EQ(qi::FindAreaByCode(set_, c.code), c.area) << c.name;
  }
  // No directory at all.
  ASSERT_TRUE(Load(DataSetWith(records, 4, "")));
  EXPECT_EQ(qi::FindAreaByCode(set_, "11"), -1);
}

class SharedAreaLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("query.ada");
    ASSERT_TRUE(vntest::WriteFile(path_, vntest::WorkedAreaData()));
  }
  void TearDown() override { Query::Utility::LoadGlobalDataSet(nullptr); }

  vntest::TempDir dir_;
  std::string path_;
};

TEST_F(SharedAreaLookupTest, WorkedExampleCodes) {
  ASSERT_TRUE(Query::Utility::LoadGlobalDataSet(path_.c_str()).ok());
  struct Case {
    int32_t number;
    int32_t area;
  };
  const Case cases[] = {
      {0, 0},     {-1, -1},     {110000, 1}, {110100, 2}, {1101, 2},
      {11, 1},    {120000, 3},  {12, 3},     {1112, -1},  {1201, -1},
      {1199, -1}, {130000, -1}, {1, -1},     {-5, -1},    {INT32_MIN, -1},
  };
  // A set of the caller's own answers the same, whatever the shared set
  // holds afterwards.
  Query::Utility::DataSet own;
  ASSERT_TRUE(own.Load(path_.c_str()).ok());
  for (const Case& c : cases) {
    EXPECT_EQ(qi::LookupAreaCode(c.number), c.area) << c.number;
    EXPECT_EQ(qi::LookupAreaCode(own, c.number), c.area) << c.number;
  }
  Query::Utility::LoadGlobalDataSet(nullptr);
  EXPECT_EQ(qi::LookupAreaCode(own, 110100), 2);
  EXPECT_EQ(qi::LookupAreaCode(110100), -1);
  ASSERT_TRUE(Query::Utility::LoadGlobalDataSet(path_.c_str()).ok());
  EXPECT_EQ(qi::FindAreaByCode(""), 0);
  uint32_t length = 4;
  EXPECT_EQ(qi::FindAreaStep(-1, "1101", length), 2);
  EXPECT_EQ(length, 4u);
}

// A refused area data file names itself and leaves the shared set closed,
// so that every lookup answers as without a set.
TEST_F(SharedAreaLookupTest, RefusedAreaDataLeavesTheSetClosed) {
  using VnBase::StatusCode;
  const std::string valid = vntest::WorkedAreaData();
  std::string pastTheEnd = valid;
  pastTheEnd[16] = '\xFF';  // the directory starts past the end of the file
  pastTheEnd[19] = '\x7F';
  const vntest::DamagedFile cases[] = {
      {"empty", "", StatusCode::kCorrupt, 0},
      {"cut header", valid.substr(0, 12), StatusCode::kCorrupt, 12},
      {"directory past the end", pastTheEnd, StatusCode::kCorrupt, 16},
  };
  for (const vntest::DamagedFile& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Query::Utility::LoadGlobalDataSet(path_.c_str()).ok());
    const std::string path = dir_.File("damaged.ada");
    ASSERT_TRUE(vntest::WriteFile(path, c.bytes));
    EXPECT_TRUE(
        vntest::IsRefusal(Query::Utility::LoadGlobalDataSet(path.c_str()), c.code, path, c.offset));
    EXPECT_EQ(qi::LookupAreaCode(110000), -1);
  }
  const std::string missing = dir_.File("missing.ada");
  EXPECT_TRUE(vntest::IsRefusal(Query::Utility::LoadGlobalDataSet(missing.c_str()),
                                StatusCode::kNotFound, missing, vntest::kNoOffset));
}

TEST_F(SharedAreaLookupTest, NotLoaded) {
  Query::Utility::LoadGlobalDataSet(nullptr);
  EXPECT_EQ(qi::LookupAreaCode(0), 0);  // whatever the file holds
  EXPECT_EQ(qi::LookupAreaCode(-1), -1);
  EXPECT_EQ(qi::LookupAreaCode(110000), -1);
  EXPECT_EQ(qi::FindAreaByCode(""), -1);
}

// Lookups on one thread while another reloads the shared set: each lookup
// sees the set loaded or closed, never half of a reload.
TEST_F(SharedAreaLookupTest, ReloadsNeverOverlapLookups) {
  const std::string other = dir_.File("other.ada");
  std::string bytes;
  ASSERT_TRUE(Indexer::EncodeAreaData(Tree(), &bytes));
  ASSERT_TRUE(vntest::WriteFile(other, bytes));
  std::atomic<bool> stop{false};
  std::thread reloader([&] {
    for (int i = 0; i < 300 && !stop; ++i) {
      Query::Utility::LoadGlobalDataSet(i % 2 ? path_.c_str() : other.c_str());
    }
  });
  for (int i = 0; i < 2000; ++i) {
    const int32_t province = qi::LookupAreaCode(110000);  // 1 in both
    const int32_t city = qi::LookupAreaCode(110100);      // 2 in both
    ASSERT_TRUE(province == 1 || province == -1) << province;
    ASSERT_TRUE(city == 2 || city == -1) << city;
  }
  stop = true;
  reloader.join();
}

}  // namespace
