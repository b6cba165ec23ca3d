/*
 * Encodes small, large and malformed area trees and checks the result either byte for byte or
 * through the readers that load it. An area's parent is a position in the input list, -1 for the
 * root, while the readers answer in record numbers, which follow pre-order from the root at 0.
 * Tests on a loaded tree translate between the two numberings, by a map from code to record or by
 * working the input position back from the code.
 */
#include "indexer/area_data_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "area/area_code_lookup.h"
#include "area/area_hierarchy.h"
#include "mapdata/data_set.h"
#include "tests/support/area_data_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

using Indexer::AreaEntry;
namespace qi = Query::Internal;

AreaEntry Area(int32_t code, int32_t parent, int32_t level, std::vector<std::string> names = {}) {
  AreaEntry a;
  a.code = code;
  a.parent = parent;
  a.level = level;
  a.names = std::move(names);
  return a;
}

// The worked example, given in an order other than the file's (the city
// first): the writer puts it into pre-order, keeping the input order of
// each area's children.
std::vector<AreaEntry> WorkedTree() {
  // Input positions 0 to 3 become records 2, 0, 1 and 3: 110100 has parent 2, which is 110000,
  // itself a child of the root at position 1.
  return {Area(110100, 2, 2, {"C"}), Area(0, -1, 0, {"All"}), Area(110000, 1, 1, {"P"}),
          Area(120000, 1, 1, {"Q"})};
}

TEST(AreaDataWriterTest, WritesTheWorkedExample) {
  const std::vector<AreaEntry> tree = WorkedTree();
  std::string bytes;
  ASSERT_TRUE(Indexer::EncodeAreaData(tree, &bytes));
  EXPECT_EQ(bytes, vntest::WorkedAreaData());

  const auto keys = Indexer::AreaCodeKeys(tree);
  // 110100 is found by its full code, by 1101 without the trailing zero pair, and by its own
  // fragment 01. For 110000 the shortened code and the fragment are both 11, listed once. The
  // root, code 0, gets no key.
  const std::map<std::string, std::vector<uint32_t>> expected = {
      {"01", {2}},     {"11", {1}}, {"110000", {1}}, {"1101", {2}},
      {"110100", {2}}, {"12", {3}}, {"120000", {3}}};
  EXPECT_EQ(keys, expected);
}

TEST(AreaDataWriterTest, WritesAFileTheReadersLoad) {
  vntest::TempDir dir;
  const std::string path = dir.File("query.ada");
  const std::vector<AreaEntry> tree = WorkedTree();
  ASSERT_TRUE(Indexer::WriteAreaData(path, tree));
  Query::Utility::DataSet set;
  ASSERT_TRUE(set.Load(path.c_str()).ok());
  EXPECT_EQ(qi::FindAreaByCode(set, "110100"), 2);
  EXPECT_FALSE(Indexer::WriteAreaData(dir.File("no/such/dir"), tree));
  EXPECT_FALSE(Indexer::WriteAreaData(path, {}));
}

// National data repeats each city's and district's fragment ("01", "05")
// under hundreds of parents, more than one key's value can list: the tree is
// still written, and every full and shortened code finds its own area.
TEST(AreaDataWriterTest, WritesNationalTreesWithRepeatedFragments) {
  // Fragment 01 belongs to 30 cities and 300 districts, 330 areas against the 63 that one key can
  // list.
  std::vector<AreaEntry> tree = {Area(0, -1, 0)};
  std::map<int32_t, uint32_t> recordOf;  // code -> expected record
  // The loops append in pre-order, so counting along gives the record: 110000 is 1, 110100 is 2,
  // its districts are 3 to 7, and 110200 is 8.
  uint32_t record = 0;
  for (int32_t p = 11; p <= 40; ++p) {
    tree.push_back(Area(p * 10000, 0, 0));
    const int32_t province = static_cast<int32_t>(tree.size()) - 1;
    recordOf[p * 10000] = ++record;
    for (int32_t c = 1; c <= 10; ++c) {
      tree.push_back(Area(p * 10000 + c * 100, province, 1));
      const int32_t city = static_cast<int32_t>(tree.size()) - 1;
      recordOf[p * 10000 + c * 100] = ++record;
      for (int32_t d = 1; d <= 5; ++d) {
        tree.push_back(Area(p * 10000 + c * 100 + d, city, 2));
        recordOf[p * 10000 + c * 100 + d] = ++record;
      }
    }
  }
  vntest::TempDir dir;
  const std::string path = dir.File("query.ada");
  ASSERT_TRUE(Indexer::WriteAreaData(path, tree));
  Query::Utility::DataSet set;
  ASSERT_TRUE(set.Load(path.c_str()).ok());
  for (const auto& area : recordOf) {
    ASSERT_EQ(static_cast<int32_t>(area.second),
              qi::FindAreaByCode(set, std::to_string(area.first).c_str()))
        << area.first;
  }
  EXPECT_EQ(static_cast<int32_t>(recordOf[110100]), qi::FindAreaByCode(set, "1101"));
}

TEST(AreaDataWriterTest, RefusesWhatIsNotOneTree) {
  struct Case {
    const char* name;
    std::vector<AreaEntry> areas;
  };
  // The length 3 is needed: without it the string would end at the NUL and hold just "a".
  AreaEntry nulName = Area(5, 0, 1, {std::string("a\0b", 3)});
  AreaEntry emptyKey = Area(5, 0, 1);
  emptyKey.extraKeys = {""};
  std::vector<AreaEntry> crowded = {Area(0, -1, 0)};
  for (int i = 0; i < 64; ++i) {
    crowded.push_back(Area(100 + i, 0, 1));
    crowded.back().extraKeys = {"7"};
  }
  std::vector<AreaEntry> huge = {Area(0, -1, 0)};
  // Code 0 yields no key, so these areas reach the limit on their number without crowding any one
  // key.
  for (int i = 0; i < 65536; ++i) huge.push_back(Area(0, 0, 1));
  const Case cases[] = {
      {"empty", {}},
      {"no root", {Area(1, 1, 0)}},
      {"two roots", {Area(0, -1, 0), Area(1, -1, 0)}},
      {"parent out of range", {Area(0, -1, 0), Area(1, 2, 1)}},
      {"negative parent", {Area(0, -1, 0), Area(1, -2, 1)}},
      {"own parent", {Area(0, -1, 0), Area(1, 1, 1)}},
      {"cycle off the root", {Area(0, -1, 0), Area(1, 2, 1), Area(2, 1, 1)}},
      {"NUL in a name", {Area(0, -1, 0), nulName}},
      {"empty extra key", {Area(0, -1, 0), emptyKey}},
      {"64 areas under one key", crowded},
      {"65536 areas below the root", huge},
  };
  for (const Case& c : cases) {
    // The stale text shows that a refusal also empties the output.
    std::string out = "stale";
    EXPECT_FALSE(Indexer::EncodeAreaData(c.areas, &out)) << c.name;
    EXPECT_EQ(out, "") << c.name;
  }
  crowded.pop_back();  // 63 fit
  std::string out;
  EXPECT_TRUE(Indexer::EncodeAreaData(crowded, &out));
  huge.pop_back();  // 65535 fit
  EXPECT_TRUE(Indexer::EncodeAreaData(huge, &out));
}

// Random trees with distinct codes: the readers see the same tree, and
// every full code finds its area.
TEST(AreaDataWriterTest, RandomTreesRoundTrip) {
  std::mt19937 random(99);
  vntest::TempDir dir;
  const std::string path = dir.File("query.ada");
  for (int round = 0; round < 30; ++round) {
    const int n = 1 + static_cast<int>(random() % 120);
    std::vector<AreaEntry> tree = {Area(0, -1, 0, {"root"})};
    // Starting at 1 keeps the modulus above zero, and a parent drawn from 0 to i-1 rules out
    // cycles. The level stays 1 however deep the area lies, so the expected depth has to come from
    // the parent links.
    for (int i = 1; i < n; ++i) {
      // Codes 1000000 + i*37: distinct, no trailing-zero collisions with
      // another area's full code.
      tree.push_back(
          Area(1000000 + i * 37, static_cast<int32_t>(random() % i), 1, {"n" + std::to_string(i)}));
    }
    std::string bytes;
    ASSERT_TRUE(Indexer::EncodeAreaData(tree, &bytes));
    ASSERT_TRUE(vntest::WriteFile(path, bytes));
    Query::Utility::DataSet set;
    ASSERT_TRUE(set.Load(path.c_str()).ok());
    ASSERT_EQ(set.header.recordCount, static_cast<uint32_t>(n));

    // Rebuild each record's input index from its code, then compare.
    std::vector<int32_t> inputOf(n);
    for (int r = 0; r < n; ++r) {
      qi::AreaRecord rec;
      ASSERT_TRUE(qi::ReadAreaRecord(set, r, rec));
      // Code 1000074 gives 74 / 37 = 2, its input position; the root's code 0 is handled apart.
      inputOf[r] = rec.code == 0 ? 0 : (rec.code - 1000000) / 37;
      if (r > 0) {
        // The next check reads inputOf at the parent, and a later record's entry would still be 0,
        // so this has to stop the test.
        ASSERT_LT(rec.parent, r);  // parents come first
        EXPECT_EQ(inputOf[rec.parent], tree[inputOf[r]].parent);
      }
    }
    for (int r = 0; r < n; ++r) {
      // Depth counts the record itself, so the root has 1. The root's parent, -1, matches no
      // position and adds no child.
      int children = 0, depth = 1;
      for (const AreaEntry& a : tree) children += a.parent == inputOf[r];
      for (int32_t g = inputOf[r]; tree[g].parent >= 0; g = tree[g].parent) {
        ++depth;
      }
      std::vector<uint32_t> kids;
      ASSERT_TRUE(qi::Children(set, r, kids));
      EXPECT_EQ(static_cast<int>(kids.size()), children);
      EXPECT_EQ(qi::ChildCount(set, r), children);
      EXPECT_EQ(qi::Depth(set, r), depth);
      // The subtree is contiguous: every record in it descends from r.
      const int32_t d = qi::DescendantCount(set, r);
      for (int32_t x = r + 1; x <= r + d; ++x) {
        // The climb stops at r's area or at the root; ending at 0 when r is not the root means x
        // lies outside the subtree.
        int32_t g = inputOf[x];
        while (g != inputOf[r] && g > 0) g = tree[g].parent;
        EXPECT_EQ(g, inputOf[r]);
      }
      // The root is left out, as its code gives no key.
      if (r > 0) {
        EXPECT_EQ(qi::FindAreaByCode(set, std::to_string(tree[inputOf[r]].code).c_str()), r);
      }
    }
  }
}

}  // namespace
