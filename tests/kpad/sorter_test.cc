/*
 * Sorts short id lists with rank files written for the tests and checks the resulting order and
 * the statuses of Open. A rank file is an array of 32-bit ranks indexed by id; Open selects the
 * file, and a later sort orders the ids by rank and then by id. A sorter without a file leaves a
 * list as it is, and a refused Open brings it back to that state. Refusals are also compared by
 * status code and by the file they name.
 */
#include "kpad/sorter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mapdata/query_data_reader.h"
#include "tests/support/file_bytes.h"
#include "tests/support/refusal.h"
#include "tests/support/temp_dir.h"

namespace {

// The ranks, little-endian, as the format table gives them.
std::string Ranks(std::initializer_list<uint32_t> ranks) {
  // The id is not stored: it is the position, so the rank of id n starts at byte 4n.
  std::string out;
  for (uint32_t r : ranks) vntest::AppendU32(out, r);
  return out;
}

struct SortCase {
  const char* name;
  bool hasFile;
  std::string file;
  std::vector<uint32_t> ids;
  std::vector<uint32_t> expected;
};

TEST(DefaultSorterTest, OrdersByRankThenId) {
  // Ranks of ids 0..9 used by most rows: id 3 -> 7, 5 -> 7, 9 -> 2.
  const std::string tenRanks = Ranks({1, 1, 1, 7, 1, 7, 1, 1, 1, 2});
  // In the third row ids 5 and 3 share rank 7 and id 9 has rank 2, hence 9, 3, 5. An empty file
  // keeps the given order, where rank 0 for all would give 3, 5, 9. Id 0x40000000 has byte offset
  // 2^32; cut to 32 bits that would be 0 and yield the rank of id 0.
  const SortCase cases[] = {
      {"no rank file", false, "", {5, 3, 9}, {5, 3, 9}},
      {"empty rank file", true, "", {5, 3, 9}, {5, 3, 9}},
      {"equal ranks by id", true, tenRanks, {5, 3, 9}, {9, 3, 5}},
      {"empty ids", true, tenRanks, {}, {}},
      {"one id", true, tenRanks, {5}, {5}},
      {"past the end is rank 0, ascending ids",
       true,
       Ranks({4, 3, 2}),
       {7, 0, 12, 2, 1},
       {7, 12, 2, 1, 0}},
      {"FFFFFFFF sorts last", true, Ranks({0xFFFFFFFFu, 0x80000000u, 1}), {0, 1, 2}, {2, 1, 0}},
      {"partial last entry is rank 0",
       true,
       Ranks({9}) + std::string("\x05\x00", 2),
       {0, 1},
       {1, 0}},
      {"offset past 32 bits is rank 0",
       true,
       Ranks({3}),
       {0xFFFFFFFFu, 0, 0x40000000u},
       {0x40000000u, 0xFFFFFFFFu, 0}},
      {"duplicates stay", true, tenRanks, {9, 3, 9, 0}, {0, 9, 9, 3}},
  };
  for (const SortCase& c : cases) {
    SCOPED_TRACE(c.name);
    vntest::TempDir dir;
    Query::DefaultSorter sorter;
    if (c.hasFile) {
      ASSERT_TRUE(vntest::WriteFile(dir.File("name.rnk"), c.file));
      ASSERT_TRUE(sorter.Open(dir.File("name.rnk").c_str()).ok());
    }
    std::vector<uint32_t> ids = c.ids;
    sorter.SortByRank(ids);
    EXPECT_EQ(ids, c.expected);
  }
}

TEST(DefaultSorterTest, OpenReplacesAndEmptyPathDisables) {
  vntest::TempDir dir;
  ASSERT_TRUE(vntest::WriteFile(dir.File("a.rnk"), Ranks({1, 2})));
  ASSERT_TRUE(vntest::WriteFile(dir.File("b.rnk"), Ranks({2, 1})));
  Query::DefaultSorter sorter;
  std::vector<uint32_t> ids = {1, 0};

  ASSERT_TRUE(sorter.Open(dir.File("a.rnk").c_str()).ok());
  sorter.SortByRank(ids);
  EXPECT_EQ(ids, (std::vector<uint32_t>{0, 1}));

  ASSERT_TRUE(sorter.Open(dir.File("b.rnk").c_str()).ok());
  sorter.SortByRank(ids);
  EXPECT_EQ(ids, (std::vector<uint32_t>{1, 0}));

  // With b.rnk still in use {0, 1} would become {1, 0}, so the unchanged list shows that a failed
  // Open has dropped it.
  for (const std::string& path : {std::string(), dir.File("missing.rnk")}) {
    EXPECT_FALSE(sorter.Open(path.c_str()).ok());
    ids = {0, 1};
    sorter.SortByRank(ids);
    EXPECT_EQ(ids, (std::vector<uint32_t>{0, 1}));
  }
  EXPECT_FALSE(sorter.Open(nullptr).ok());
}

TEST(DefaultSorterTest, RefusalsNameTheRankFile) {
  using VnBase::StatusCode;
  vntest::TempDir dir;
  const std::string missing = dir.File("missing.rnk");
  const struct {
    std::string path;
    StatusCode code;
    std::string file;
  } cases[] = {
      {"", StatusCode::kInvalidArgument, ""},
      {missing, StatusCode::kNotFound, missing},
      {dir.path(), StatusCode::kInvalidArgument, dir.path()},  // a directory
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Query::DefaultSorter sorter;
    EXPECT_TRUE(vntest::IsRefusal(sorter.Open(c.path.c_str()), c.code, c.file, vntest::kNoOffset));
  }
}

TEST(DefaultSorterTest, SortThroughTheInterfaceIgnoresTheFeatureReader) {
  vntest::TempDir dir;
  ASSERT_TRUE(vntest::WriteFile(dir.File("xrd.rnk"), Ranks({3, 2, 1})));
  Query::DefaultSorter sorter;
  ASSERT_TRUE(sorter.Open(dir.File("xrd.rnk").c_str()).ok());
  // Not opened, so a sort that needed feature data would have none to work with.
  Query::QueryDataReader closedData;
  Query::Sorter& any = sorter;
  std::vector<uint32_t> ids = {0, 1, 2};
  any.Sort(closedData, ids);
  EXPECT_EQ(ids, (std::vector<uint32_t>{2, 1, 0}));
}

}  // namespace
