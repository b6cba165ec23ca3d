// The block cache: reads answer the file's bytes (or fail past its end),
// a block is read from the file once while it stays, the slot to fill is
// the one the clock sweep finds, files are told apart by their identity
// (not their descriptor), a file changed under the cache keeps answering
// the blocks read before, and readers on several threads get the file's
// bytes.
#include "base/block_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

// Blocks of 16 bytes, so that a few bytes of file cross blocks and fill
// the cache.
template <uint32_t Count>
struct SmallFiles {
  using File = uint32_t;
  static constexpr uint32_t kBlockSize = 16;
  static constexpr uint32_t kBlockCount = Count;
  static bool Same(uint32_t a, uint32_t b) { return a == b; }
  static uint64_t Hash(uint32_t file) { return file * 0x9E3779B97F4A7C15ull; }
  static long ReadBlock(int descriptor, uint64_t offset, uint8_t* out, size_t length) {
    return VnBase::ReadUpTo(descriptor, offset, out, length);
  }
};
using FourBlocks = VnBase::BlockCache<SmallFiles<4>>;
using RoomyCache = VnBase::BlockCache<SmallFiles<64>>;

std::string Bytes(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('A' + (i * 7 + seed) % 26);
  return s;
}

class BlockCacheTest : public ::testing::Test {
 protected:
  ~BlockCacheTest() override {
    for (int d : descriptors_) ::close(d);
  }

  // Writes `bytes` to a file of the test and opens it for reading.
  int OpenFile(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.File(name);
    if (!vntest::WriteFile(path, bytes)) return -1;
    const int d = ::open(path.c_str(), O_RDONLY);
    if (d >= 0) descriptors_.push_back(d);
    return d;
  }

  // Reads [offset, offset + length) of file `id` through `cache`:
  // "<fail>" when the read fails.
  template <class Cache>
  static std::string ReadString(Cache& cache, uint32_t id, int d, uint64_t offset, size_t length) {
    std::string out(length, '?');
    return cache.Read(id, d, offset, &out[0], length) ? out : "<fail>";
  }

  vntest::TempDir dir_;
  std::vector<int> descriptors_;
};

// Every range answers the source's bytes when it lies inside the file and
// fails otherwise, in a cache that holds the whole file and in one that
// must let blocks go while it reads.
TEST_F(BlockCacheTest, ReadsAnswerTheFilesBytesOrFailPastItsEnd) {
  const std::string bytes = Bytes(5 * 16 + 7, 3);
  const int d = OpenFile("bytes.bin", bytes);
  ASSERT_GE(d, 0);
  const uint64_t size = bytes.size();
  std::unique_ptr<RoomyCache> roomy(new RoomyCache);
  std::unique_ptr<FourBlocks> tight(new FourBlocks);
  const uint64_t offsets[] = {0, 1, 15, 16, 31, 33, 79, 80, 86, 87, 88, 200};
  const size_t lengths[] = {0, 1, 2, 15, 16, 17, 48, 70, 87, 88};
  for (int pass = 0; pass < 2; ++pass) {  // the second finds blocks cached
    for (uint64_t o : offsets) {
      for (size_t n : lengths) {
        const bool inside = o + n <= size;
        const std::string expected = inside ? bytes.substr(o, n) : "<fail>";
        // An empty read succeeds anywhere.
        const std::string want = n == 0 ? std::string() : expected;
        EXPECT_EQ(ReadString(*roomy, 1, d, o, n), want) << pass << ": " << o << "+" << n;
        EXPECT_EQ(ReadString(*tight, 1, d, o, n), want) << pass << ": " << o << "+" << n;
      }
    }
  }
  // Null output and a range that wraps fail.
  EXPECT_FALSE(roomy->Read(1, d, 0, nullptr, 4));
  char c;
  EXPECT_FALSE(roomy->Read(1, d, UINT64_MAX, &c, 2));
}

// A block is read from the file the first time a read needs it and then
// answered from the cache: the reads made are the distinct blocks touched.
TEST_F(BlockCacheTest, ABlockIsReadOnceWhileItStays) {
  const std::string bytes = Bytes(6 * 16, 5);
  const int d = OpenFile("hits.bin", bytes);
  ASSERT_GE(d, 0);
  std::unique_ptr<RoomyCache> cache(new RoomyCache);
  struct Case {
    uint64_t offset;
    size_t length;
    uint64_t newBlocks;  // blocks of the range not read before
  };
  const Case cases[] = {
      {0, 4, 1},    // block 0
      {5, 6, 0},    // block 0 again
      {14, 4, 1},   // blocks 0 and 1
      {0, 32, 0},   // blocks 0 and 1
      {40, 40, 3},  // blocks 2 to 4
      {0, 96, 1},   // every block; 5 is new
      {95, 1, 0},
  };
  for (const Case& c : cases) {
    const uint64_t before = cache->LoadCount();
    EXPECT_EQ(ReadString(*cache, 1, d, c.offset, c.length), bytes.substr(c.offset, c.length));
    EXPECT_EQ(cache->LoadCount() - before, c.newBlocks) << c.offset << "+" << c.length;
  }
}

// With the cache full, a block not here takes the slot the clock hand
// reaches first that was not read since the hand last passed it; the hand
// clears the mark of each slot it passes over.
TEST_F(BlockCacheTest, TheClockSweepChoosesTheBlockToLetGo) {
  const std::string bytes = Bytes(7 * 16, 1);
  const int d = OpenFile("clock.bin", bytes);
  ASSERT_GE(d, 0);
  std::unique_ptr<FourBlocks> cache(new FourBlocks);
  struct Step {
    uint64_t block;
    bool read;  // read from the file (a miss)
  };
  // After each miss: the blocks of slots 0 to 3, and what the hand did.
  const Step steps[] = {
      {0, true},  {1, true},  {2, true},  {3, true},   // [0 1 2 3] all marked
      {4, true},                                       // [4 1 2 3] a full round, 0 goes
      {1, false},                                      //
      {5, true},                                       // [4 1 5 3] 1 passed, 2 goes
      {3, false},                                      //
      {6, true},                                       // [4 6 5 3] 3, 4 passed, 1 goes
      {2, true},                                       // [4 6 5 2] 5 passed, 3 goes
      {4, false}, {6, false}, {5, false}, {2, false},  // all marked again
      {0, true},                                       // [0 6 5 2] a full round, 4 goes
      {4, true},                                       // [0 4 5 2] 6 goes
      {5, false},                                      //
      {6, true},                                       // [0 4 5 6] 5 passed, 2 goes
      {2, true},                                       // [0 4 2 6] 0, 4 passed, 5 goes
      {5, true},                                       // [5 4 2 6] 6 passed, 0 goes
      {0, true},                                       // [5 0 2 6] 4 goes
      {5, false}, {0, false}, {2, false}, {6, false},
  };
  int n = 0;
  for (const Step& s : steps) {
    const uint64_t before = cache->LoadCount();
    EXPECT_EQ(ReadString(*cache, 1, d, s.block * 16 + 3, 1), bytes.substr(s.block * 16 + 3, 1));
    EXPECT_EQ(cache->LoadCount() - before, s.read ? 1u : 0u)
        << "step " << n << ", block " << s.block;
    ++n;
  }
}

// Blocks belong to the file's identity: two files never answer each
// other's bytes, and the same identity read through another descriptor
// shares the blocks already read.
TEST_F(BlockCacheTest, FilesAreToldApartByTheirIdentity) {
  const std::string a = Bytes(40, 2), b = Bytes(40, 11);
  const int da = OpenFile("a.bin", a), db = OpenFile("b.bin", b);
  ASSERT_GE(da, 0);
  ASSERT_GE(db, 0);
  std::unique_ptr<RoomyCache> cache(new RoomyCache);
  EXPECT_EQ(ReadString(*cache, 1, da, 0, 40), a);
  EXPECT_EQ(ReadString(*cache, 2, db, 0, 40), b);
  EXPECT_EQ(ReadString(*cache, 1, da, 10, 20), a.substr(10, 20));
  const uint64_t before = cache->LoadCount();
  EXPECT_EQ(ReadString(*cache, 1, db, 0, 40), a);  // identity 1: its blocks
  EXPECT_EQ(cache->LoadCount(), before);
}

// A file rewritten in place keeps answering the blocks read before and
// answers its new bytes in the others; cut short, a block not read before
// past its new end fails; forgotten, every block is read again.
TEST_F(BlockCacheTest, AFileChangedUnderTheCacheKeepsTheBlocksReadBefore) {
  const std::string path = dir_.File("changed.bin");
  const std::string before = std::string(48, 'a');
  const std::string after = std::string(48, 'b');
  ASSERT_TRUE(vntest::WriteFile(path, before));
  const int d = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(d, 0);
  descriptors_.push_back(d);
  std::unique_ptr<RoomyCache> cache(new RoomyCache);
  EXPECT_EQ(ReadString(*cache, 1, d, 0, 4), "aaaa");  // block 0

  const int w = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(w, 0);
  ASSERT_EQ(::pwrite(w, after.data(), after.size(), 0), static_cast<ssize_t>(after.size()));
  EXPECT_EQ(ReadString(*cache, 1, d, 2, 4), "aaaa");   // block 0, read before
  EXPECT_EQ(ReadString(*cache, 1, d, 20, 4), "bbbb");  // block 1, read now
  EXPECT_EQ(ReadString(*cache, 1, d, 14, 4), "aabb");  // across the two

  ASSERT_EQ(::ftruncate(w, 10), 0);
  ::close(w);
  EXPECT_EQ(ReadString(*cache, 1, d, 36, 4), "<fail>");  // block 2, past the end now
  EXPECT_EQ(ReadString(*cache, 1, d, 20, 4), "bbbb");    // block 1, read before

  cache->Forget(1);
  EXPECT_EQ(ReadString(*cache, 1, d, 0, 10), "bbbbbbbbbb");
  EXPECT_EQ(ReadString(*cache, 1, d, 8, 4), "<fail>");
  EXPECT_EQ(ReadString(*cache, 1, d, 20, 4), "<fail>");
  // Forgetting one file leaves the others' blocks.
  const std::string other = Bytes(16, 4);
  const int o = OpenFile("other.bin", other);
  ASSERT_GE(o, 0);
  EXPECT_EQ(ReadString(*cache, 2, o, 0, 16), other);
  cache->Forget(1);
  const uint64_t loads = cache->LoadCount();
  EXPECT_EQ(ReadString(*cache, 2, o, 0, 16), other);
  EXPECT_EQ(cache->LoadCount(), loads);
}

// A block that cannot be read is not kept: a later read of it reads the
// file again.
TEST_F(BlockCacheTest, AFailedBlockReadLeavesNothingBehind) {
  const std::string bytes = Bytes(20, 9);
  const int d = OpenFile("failed.bin", bytes);
  ASSERT_GE(d, 0);
  std::unique_ptr<FourBlocks> cache(new FourBlocks);
  EXPECT_EQ(ReadString(*cache, 1, -1, 0, 4), "<fail>");  // no such descriptor
  EXPECT_EQ(ReadString(*cache, 1, d, 0, 20), bytes);
  EXPECT_EQ(ReadString(*cache, 1, -1, 3, 10), bytes.substr(3, 10));  // cached now
}

// A text is copied up to its terminator when one lies within the window
// and within the file, across blocks too; the expected answer is found by
// scanning the source.
TEST_F(BlockCacheTest, ReadTextStopsAtTheTerminatorWithinTheWindow) {
  std::string bytes = Bytes(70, 6);
  bytes[2] = '\0';                             // a short text in block 0
  bytes[15] = '\0';                            // the last byte of block 0
  bytes[40] = '\0';                            // a text from block 1 into block 2
  const int d = OpenFile("texts.bin", bytes);  // bytes 41 to 69: no terminator
  ASSERT_GE(d, 0);
  struct Case {
    uint64_t offset;
    size_t window;
  };
  const Case cases[] = {{0, 3},   {0, 2},   {0, 16},  {3, 13},  {3, 12}, {10, 6}, {16, 25},
                        {16, 24}, {20, 64}, {41, 29}, {41, 40}, {69, 1}, {70, 4}, {0, 0}};
  for (int pass = 0; pass < 2; ++pass) {
    std::unique_ptr<FourBlocks> cache(new FourBlocks);
    for (const Case& c : cases) {
      std::string expected = "<fail>";
      for (size_t i = 0; c.window > 0 && i < c.window && c.offset + i < bytes.size(); ++i) {
        if (bytes[c.offset + i] == '\0') {
          expected = bytes.substr(c.offset, i);
          break;
        }
      }
      std::vector<char> out(c.window + 1, '?');
      VnBase::BlockCache<SmallFiles<4>>::Batch batch(*cache);
      const bool ok = batch.ReadText(1, d, c.offset, c.window, out.data());
      EXPECT_EQ(ok ? std::string(out.data()) : "<fail>", expected) << c.offset << "," << c.window;
    }
  }
}

// Threads reading ranges of three files through a cache smaller than
// them, some in batches and one forgetting a file now and then, each get
// the source's bytes (and, under ThreadSanitizer, no race).
TEST_F(BlockCacheTest, ConcurrentReadersGetTheFilesBytes) {
  std::vector<std::string> files;
  std::vector<int> ds;
  for (int f = 0; f < 3; ++f) {
    files.push_back(Bytes(200 + 37 * f, 13 * f));
    ds.push_back(OpenFile("c" + std::to_string(f) + ".bin", files.back()));
    ASSERT_GE(ds.back(), 0);
  }
  std::unique_ptr<FourBlocks> cache(new FourBlocks);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      std::mt19937 random(t);
      for (int i = 0; i < 3000; ++i) {
        const uint32_t f = random() % 3;
        const std::string& bytes = files[f];
        const uint64_t offset = random() % bytes.size();
        const size_t length = 1 + random() % (bytes.size() - offset);
        std::string out(length, '?');
        bool ok;
        if (t % 2 == 0) {
          ok = cache->Read(f + 1, ds[f], offset, &out[0], length);
        } else {
          FourBlocks::Batch batch(*cache);
          ok = batch.Read(f + 1, ds[f], offset, &out[0], length / 2) &&
               batch.Read(f + 1, ds[f], offset + length / 2, &out[length / 2], length - length / 2);
        }
        if (!ok || out != bytes.substr(offset, length)) ++wrong;
        if (t == 0 && i % 100 == 0) cache->Forget(1 + random() % 3);
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
