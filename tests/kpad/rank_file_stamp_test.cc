// The stamp of a rank file's content as the sorter answers it: the stamp of
// every byte of the file, read once per file (not through the index block
// cache) and remembered for the process, taken again for a file replaced
// on disk, and never for a path that names another file than the one
// open; the same from many threads at once.
#include "kpad/rank_file_stamp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "kpad/sorter.h"
#include "mapdata/file_block_cache.h"
#include "sfx/char_postings_format.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

uint64_t StampOf(const std::string& bytes) {
  return Query::Internal::CharPostingsFormat::Stamp(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                    bytes.size());
}

std::string RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string b(size, '\0');
  for (char& c : b) c = static_cast<char>(rng());
  return b;
}

// `bytes` put in place of the file at `path` under a new name, as a map
// installed again is: another file of the same name.
bool Replace(const vntest::TempDir& dir, const std::string& path, const std::string& bytes) {
  const std::string next = dir.File("next.tmp");
  return vntest::WriteFile(next, bytes) && std::rename(next.c_str(), path.c_str()) == 0;
}

TEST(RankFileStampTest, IsTheStampOfEveryByte) {
  struct Case {
    const char* what;
    size_t size;
  };
  // Sizes about the 64 KiB the file is read by, and sizes that end inside
  // an 8-byte word of the stamp.
  const Case cases[] = {
      {"empty", 0},      {"one rank", 4},          {"a rank and a part", 7},
      {"64 KiB", 65536}, {"64 KiB and 12", 65548}, {"over three reads, odd", 200003},
  };
  vntest::TempDir dir;
  uint32_t seed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File("name" + std::to_string(seed) + ".rnk");
    const std::string bytes = RandomBytes(c.size, seed++);
    ASSERT_TRUE(vntest::WriteFile(path, bytes));
    Query::DefaultSorter sorter;
    ASSERT_TRUE(sorter.Open(path.c_str()).ok());
    EXPECT_EQ(StampOf(bytes), sorter.FileStamp());
    EXPECT_EQ(StampOf(bytes), sorter.FileStamp()) << "asked again";
  }
  Query::DefaultSorter closed;
  EXPECT_EQ(0u, closed.FileStamp());
  EXPECT_FALSE(closed.Open(dir.File("missing.rnk").c_str()).ok());
  EXPECT_EQ(0u, closed.FileStamp());
}

TEST(RankFileStampTest, ReadsAFileOnceAndAroundTheBlockCache) {
  vntest::TempDir dir;
  const std::string path = dir.File("name.rnk");
  const std::string bytes = RandomBytes(100000, 7);
  ASSERT_TRUE(vntest::WriteFile(path, bytes));
  Query::DefaultSorter first, second;
  ASSERT_TRUE(first.Open(path.c_str()).ok());
  const uint64_t reads = Query::Utility::FileDataReader::ReadCount();
  const uint64_t loads = Query::Utility::FileBlockCache::LoadCount();
  EXPECT_EQ(StampOf(bytes), first.FileStamp());
  EXPECT_GT(Query::Utility::FileDataReader::ReadCount(), reads) << "the file is read";
  EXPECT_EQ(loads, Query::Utility::FileBlockCache::LoadCount()) << "no block of the cache taken";
  // The same file opened again (as every start of a search does).
  ASSERT_TRUE(second.Open(path.c_str()).ok());
  const uint64_t again = Query::Utility::FileDataReader::ReadCount();
  EXPECT_EQ(StampOf(bytes), second.FileStamp());
  EXPECT_EQ(again, Query::Utility::FileDataReader::ReadCount()) << "remembered, not read";
}

TEST(RankFileStampTest, AFileReplacedOnDiskIsStampedAgain) {
  vntest::TempDir dir;
  const std::string path = dir.File("name.rnk");
  const std::string before = RandomBytes(4000, 11), after = RandomBytes(4000, 12);
  ASSERT_NE(StampOf(before), StampOf(after));
  ASSERT_TRUE(vntest::WriteFile(path, before));
  Query::DefaultSorter sorter;
  ASSERT_TRUE(sorter.Open(path.c_str()).ok());
  EXPECT_EQ(StampOf(before), sorter.FileStamp());
  // Other ranks of the same size under the same name.
  ASSERT_TRUE(Replace(dir, path, after));
  EXPECT_EQ(StampOf(before), sorter.FileStamp()) << "the file open is still the one stamped";
  ASSERT_TRUE(sorter.Open(path.c_str()).ok());
  EXPECT_EQ(after, vntest::ReadAll(path));
  EXPECT_EQ(StampOf(after), sorter.FileStamp());
  // Replaced between the open and the first stamp: the path names another
  // file than the one open, whose bytes cannot be read by it.
  Query::DefaultSorter late;
  const std::string third = RandomBytes(4000, 13);
  ASSERT_TRUE(Replace(dir, path, before));
  ASSERT_TRUE(late.Open(path.c_str()).ok());
  ASSERT_TRUE(Replace(dir, path, third));
  EXPECT_EQ(0u, late.FileStamp());
  uint64_t stamp = 0;
  EXPECT_FALSE(Query::RankFileStamp(late.rankReader, path.c_str(), stamp));
  EXPECT_FALSE(Query::RankFileStamp(late.rankReader, nullptr, stamp));
}

// Sorters of many threads stamp a few files, each its own and shared ones,
// at the same time (for the thread sanitizer).
TEST(RankFileStampTest, ManyThreadsAtOnce) {
  vntest::TempDir dir;
  constexpr int kFiles = 20, kThreads = 8;  // more files than are remembered
  std::vector<std::string> paths, bytes;
  for (int f = 0; f < kFiles; ++f) {
    paths.push_back(dir.File("r" + std::to_string(f) + ".rnk"));
    bytes.push_back(RandomBytes(3000 + 8 * f, 100 + f));
    ASSERT_TRUE(vntest::WriteFile(paths.back(), bytes.back()));
  }
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      Query::DefaultSorter sorter;
      for (int i = 0; i < 60; ++i) {
        const int f = (t * 7 + i * 3) % kFiles;
        if (!sorter.Open(paths[f].c_str()).ok() || sorter.FileStamp() != StampOf(bytes[f]))
          ++wrong[t];
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(0, wrong[t]) << "thread " << t;
}

}  // namespace
