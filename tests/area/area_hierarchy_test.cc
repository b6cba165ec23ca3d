/*
 * Checks how the area tree is read from the record table of a data set: parent, descendant and
 * child counts, the child list and the depth. A test builds the bytes of a small tree, writes them
 * to a temporary file, loads them into the fixture's set and puts the queries to that set. Intact
 * bytes fix the expected answers; patched, truncated and randomly changed ones check that walks
 * over parents and siblings still end and stay inside the table.
 */
#include "area/area_hierarchy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "area/area_code_lookup.h"
#include "tests/support/area_data_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

using Query::Internal::AreaRecord;
using Query::Utility::DataSet;
namespace qi = Query::Internal;

class AreaHierarchyTest : public ::testing::Test {
 protected:
  // A failed write fails the test, while a refused file only returns false, which lets the
  // damaged-file test skip it. Each call overwrites the same path and loads into the same set.
  bool Load(const std::string& bytes) {
    const std::string path = dir_.File("query.ada");
    EXPECT_TRUE(vntest::WriteFile(path, bytes));
    return set_.Load(path.c_str()).ok();
  }
  // The worked example with a 32-bit field of record `r` at `offset`
  // replaced.
  static std::string Patched(uint32_t r, uint32_t offset, uint32_t value) {
    std::string bytes = vntest::WorkedAreaData();
    for (int i = 0; i < 4; ++i) {
      // The table starts after the 24-byte header and a record takes 20 bytes, low byte first:
      // record 1, offset 4 changes bytes 48 to 51.
      bytes[24 + 20 * r + offset + i] = static_cast<char>(value >> (8 * i));
    }
    return bytes;
  }

  vntest::TempDir dir_;
  DataSet set_;
};

TEST_F(AreaHierarchyTest, ReadsTheWorkedExample) {
  ASSERT_EQ(vntest::WorkedAreaData().size(), 205u);
  ASSERT_TRUE(Load(vntest::WorkedAreaData()));
  EXPECT_EQ(set_.header.recordCount, 4u);
  struct Row {
    int32_t a, parent, descendants, children, depth, code, level;
    uint32_t nameOffset;
  };
  // Descendants count the whole subtree, children only the next level: the root has 3 and 2,
  // because record 2 lies below record 1. Depth counts the root as 1.
  const Row rows[] = {
      {0, -1, 3, 2, 1, 0, 0, 0},
      {1, 0, 1, 1, 2, 110000, 1, 5},
      {2, 1, 0, 0, 3, 110100, 2, 8},
      {3, 0, 0, 0, 2, 120000, 1, 11},
  };
  for (const Row& r : rows) {
    AreaRecord record;
    ASSERT_TRUE(qi::ReadAreaRecord(set_, r.a, record));
    EXPECT_EQ(record.parent, r.parent);
    EXPECT_EQ(record.code, r.code);
    EXPECT_EQ(record.level, r.level);
    EXPECT_EQ(record.nameOffset, r.nameOffset);
    EXPECT_EQ(qi::DescendantCount(set_, r.a), r.descendants) << r.a;
    EXPECT_EQ(qi::ChildCount(set_, r.a), r.children) << r.a;
    EXPECT_EQ(qi::Depth(set_, r.a), r.depth) << r.a;
  }
  char name[4];
  // Name offsets 5 and 8 are three bytes apart, so this reads all of record 1's part: "P", its
  // terminator and another zero.
  ASSERT_TRUE(set_.firstSection.Read(5, name, 3));
  EXPECT_EQ(std::string(name, 3), std::string("P\0\0", 3));
}

TEST_F(AreaHierarchyTest, ChildrenInOrder) {
  ASSERT_TRUE(Load(vntest::WorkedAreaData()));
  // The stale 99 shows that the call replaces the vector's content instead of appending to it.
  std::vector<uint32_t> out = {99};
  ASSERT_TRUE(qi::Children(set_, 0, out));
  EXPECT_EQ(out, (std::vector<uint32_t>{1, 3}));
  ASSERT_TRUE(qi::Children(set_, 1, out));
  EXPECT_EQ(out, (std::vector<uint32_t>{2}));
  ASSERT_TRUE(qi::Children(set_, 2, out));  // no children: empty, true
  EXPECT_TRUE(out.empty());
  out = {99};
  EXPECT_FALSE(qi::Children(set_, 4, out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(qi::Children(set_, -1, out));
}

TEST_F(AreaHierarchyTest, OutOfRangeAndClosedSets) {
  ASSERT_TRUE(Load(vntest::WorkedAreaData()));
  // Valid ids are 0 to 3, so 4 is the first one past the table. Depth answers 1 here, the same as
  // for the root, so it cannot tell a bad id.
  for (int32_t a : {-1, 4, INT32_MAX}) {
    EXPECT_EQ(qi::DescendantCount(set_, a), -1) << a;
    EXPECT_EQ(qi::ChildCount(set_, a), -1) << a;
    EXPECT_EQ(qi::Depth(set_, a), 1) << a;
  }
  set_.Close();
  std::vector<uint32_t> out;
  EXPECT_EQ(qi::DescendantCount(set_, 0), -1);
  EXPECT_EQ(qi::ChildCount(set_, 0), -1);
  EXPECT_FALSE(qi::Children(set_, 0, out));
  EXPECT_EQ(qi::Depth(set_, 2), 1);
}

TEST_F(AreaHierarchyTest, DamagedParentsCannotMakeTheDepthWalkCircle) {
  struct Case {
    const char* name;
    uint32_t record, value;
    int32_t area, depth;
  };
  // A parent counts only when its id is smaller than the child's, so the walk must end. 0xFFFFFFFE
  // reads as -2.
  const Case cases[] = {
      // record 1's parent made 2: 2 -> 1 -> (2, not smaller) stops
      {"cycle of two", 1, 2, 2, 2},
      {"own parent", 2, 2, 2, 1},
      {"parent past the table", 2, 1000, 2, 1},
      {"negative parent", 2, 0xFFFFFFFEu, 2, 1},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Load(Patched(c.record, 0, c.value)));
    EXPECT_EQ(qi::Depth(set_, c.area), c.depth) << c.name;
  }
}

TEST_F(AreaHierarchyTest, ChildrenRunningOutOfTheTableFail) {
  // The root claims 5 children: the walk leaves the table.
  ASSERT_TRUE(Load(Patched(0, 4, 0x00050003u)));
  std::vector<uint32_t> out;
  EXPECT_FALSE(qi::Children(set_, 0, out));
  EXPECT_TRUE(out.empty());
  // Record 1 claims 0xFFFF descendants: its next sibling is out of range.
  ASSERT_TRUE(Load(Patched(1, 4, 0x0001FFFFu)));
  EXPECT_FALSE(qi::Children(set_, 0, out));
}

// Truncated at every length and with random bytes changed, every
// operation answers without crashing or reading outside the file.
TEST_F(AreaHierarchyTest, DamagedFilesAnswerWithoutCrashing) {
  const std::string valid = vntest::WorkedAreaData();
  const char* codes[] = {"110000", "1101", "1112", "12", "", "9"};
  // The fixed seed makes every run damage the same bytes, so a failure can be repeated.
  std::mt19937 random(5);
  // With 205 valid bytes, rounds 0 to 204 load a prefix of that length and the other 300 the full
  // length with up to three bytes changed.
  for (size_t round = 0; round < valid.size() + 300; ++round) {
    std::string bytes = valid.substr(0, std::min(round, valid.size()));
    if (round >= valid.size()) {
      bytes = valid;
      for (int k = 0; k < 3; ++k) {
        bytes[random() % bytes.size()] = static_cast<char>(random());
      }
    }
    if (!Load(bytes)) continue;
    std::vector<uint32_t> out;
    for (int32_t a = -1; a < 6; ++a) {
      qi::DescendantCount(set_, a);
      qi::ChildCount(set_, a);
      EXPECT_GE(qi::Depth(set_, a), 1);
      if (qi::Children(set_, a, out)) {
        for (uint32_t c : out) EXPECT_LT(c, set_.header.recordCount);
      }
    }
    for (const char* code : codes) {
      const int32_t r = qi::FindAreaByCode(set_, code);
      EXPECT_GE(r, -2);
      // Negative answers mean no area or an ambiguous one; the unsigned cast would turn them into
      // huge numbers.
      if (r > 0) {
        EXPECT_LT(static_cast<uint32_t>(r), set_.header.recordCount);
      }
    }
  }
}

}  // namespace
