// The nodes that two road ways share, found by sorting in runs on disk,
// checked against a scan of every pair of nodes.
#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "importer/way_node_sorter.h"
#include "tests/support/temp_dir.h"

namespace {

using Importer::WayNode;

std::vector<std::tuple<int64_t, uint64_t>> Keys(const std::vector<WayNode>& nodes) {
  std::vector<std::tuple<int64_t, uint64_t>> keys;
  for (const WayNode& n : nodes) keys.emplace_back(n.node, n.way);
  return keys;
}

TEST(WayNodeSorter, SharedNodesAreThoseOfTwoWaysOrMoreInEveryRunSize) {
  std::mt19937 random(7);
  std::vector<WayNode> all;
  // 40 ways of up to 12 nodes out of 150, a way sometimes passing a node twice.
  for (uint64_t way = 0; way < 40; ++way) {
    const int n = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < n; ++i) {
      const int64_t node = static_cast<int64_t>(random() % 150);
      all.push_back(WayNode{node, way, static_cast<double>(node), 0.5});
    }
  }
  // Brute force: a node is shared when another way holds it too.
  std::vector<WayNode> expected;
  for (const WayNode& a : all) {
    const bool shared = std::any_of(all.begin(), all.end(), [&a](const WayNode& b) {
      return b.node == a.node && b.way != a.way;
    });
    if (shared) expected.push_back(a);
  }
  std::sort(expected.begin(), expected.end(), [](const WayNode& a, const WayNode& b) {
    return std::make_tuple(a.node, a.way) < std::make_tuple(b.node, b.way);
  });
  for (size_t runSize : {size_t{1}, size_t{7}, size_t{64}, all.size(), size_t{100000}}) {
    SCOPED_TRACE(runSize);
    vntest::TempDir dir;
    Importer::WayNodeSorter sorter(dir.File("run-"), runSize);
    for (const WayNode& n : all) ASSERT_TRUE(sorter.Add(n).ok());
    std::vector<WayNode> shared;
    ASSERT_TRUE(sorter.Shared(shared).ok());
    EXPECT_EQ(Keys(expected), Keys(shared));
    for (const WayNode& n : shared) EXPECT_EQ(static_cast<double>(n.node), n.x);
  }
}

}  // namespace
