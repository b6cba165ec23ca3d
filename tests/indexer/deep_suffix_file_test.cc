// The deep suffixes' files give back, round after round, the records put
// in the round before, in order, and leave nothing behind.
#include "indexer/deep_suffix_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace Indexer {
namespace {

struct Expected {
  uint32_t local, node;
  std::vector<uint8_t> tail;
  bool foreign;
};

size_t FileCount(const std::string& dir) {
  size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    (void)e;
    ++n;
  }
  return n;
}

// Records of every tail length (past the most kept, cut to it) over
// rounds that each drop the first character of every other record, more
// than one read buffer of them in the first round.
TEST(DeepSuffixFileTest, RoundsGiveBackWhatWasPutInOrder) {
  vntest::TempDir dir;
  std::mt19937 rng(5);
  std::vector<Expected> put;
  {
    DeepSuffixFile file(dir.File("d-"));
    for (uint32_t i = 0; i < 20000; ++i) {
      Expected e{i, static_cast<uint32_t>(rng()), {}, rng() % 2 == 0};
      e.tail.resize(rng() % (DeepSuffixFile::kMaxTail + 20));
      for (uint8_t& b : e.tail) b = static_cast<uint8_t>(rng());
      ASSERT_TRUE(file.Put(e.local, e.node, e.tail.data(), static_cast<uint32_t>(e.tail.size()),
                           e.foreign));
      if (e.tail.size() > DeepSuffixFile::kMaxTail) e.tail.resize(DeepSuffixFile::kMaxTail);
      put.push_back(e);
    }
    for (int round = 0; round < 4; ++round) {
      ASSERT_TRUE(file.NextRound());
      EXPECT_EQ(file.bytesPut(), 0u);
      std::vector<Expected> next;
      DeepSuffixFile::Record r;
      size_t i = 0;
      while (file.Next(r)) {
        ASSERT_LT(i, put.size());
        const Expected& e = put[i++];
        ASSERT_EQ(r.local, e.local);
        ASSERT_EQ(r.node, e.node);
        ASSERT_EQ(r.foreign, e.foreign);
        ASSERT_EQ(std::vector<uint8_t>(r.tail, r.tail + r.length), e.tail);
        if (r.length > 0 && r.local % 2 == 0) {
          ASSERT_TRUE(file.Put(r.local, r.node + 1, r.tail + 1, r.length - 1, r.foreign));
          next.push_back({r.local, r.node + 1, {r.tail + 1, r.tail + r.length}, r.foreign});
        }
      }
      EXPECT_FALSE(file.failed());
      EXPECT_EQ(i, put.size());
      put.swap(next);
    }
    EXPECT_GT(file.bytesWritten(), 20000u * 9);
  }
  EXPECT_EQ(FileCount(dir.path()), 0u);
}

TEST(DeepSuffixFileTest, AnEmptyRoundReadsNothing) {
  vntest::TempDir dir;
  DeepSuffixFile file(dir.File("d-"));
  ASSERT_TRUE(file.NextRound());
  DeepSuffixFile::Record r;
  EXPECT_FALSE(file.Next(r));
  EXPECT_FALSE(file.failed());
}

TEST(DeepSuffixFileTest, AFileThatCannotBeMadeFails) {
  vntest::TempDir dir;
  DeepSuffixFile file(dir.File("missing/d-"));
  const uint8_t tail[1] = {1};
  EXPECT_FALSE(file.Put(0, 0, tail, 1, false));
  EXPECT_TRUE(file.failed());
  EXPECT_FALSE(file.NextRound());
}

}  // namespace
}  // namespace Indexer
