#include "mapdata/data_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "mapdata/file_block_cache.h"
#include "tests/support/refusal.h"
#include "tests/support/temp_dir.h"

namespace {

using Query::Utility::DDataReader;
using Query::Utility::FileDataReader;

const char kDigits[] = "0123456789";

class DataReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("digits.bin");
    ASSERT_TRUE(vntest::WriteFile(path_, kDigits));
    ASSERT_TRUE(file_.Open(path_.c_str()).ok());
  }

  std::string ReadString(Query::Utility::DataReader& r, uint32_t offset, uint32_t length) {
    std::string out(length, '?');
    if (!r.Read(offset, &out[0], length)) return "<fail>";
    return out;
  }

  vntest::TempDir dir_;
  std::string path_;
  FileDataReader file_;
};

TEST_F(DataReaderTest, FileReadsAtAnyOffsetWithoutMovingTheCursor) {
  EXPECT_TRUE(file_.IsOpen());
  EXPECT_EQ(file_.Size(), 10u);
  EXPECT_EQ(file_.position, 0u);
  EXPECT_EQ(ReadString(file_, 2, 3), "234");
  EXPECT_EQ(ReadString(file_, 0, 10), kDigits);
  EXPECT_EQ(file_.position, 0u);

  char buf[4];
  ASSERT_TRUE(file_.ReadAdvance(6, buf, 4));
  EXPECT_EQ(std::string(buf, 4), "6789");
  EXPECT_EQ(file_.position, 10u);
  // A failed read leaves the cursor.
  EXPECT_FALSE(file_.ReadAdvance(8, buf, 4));
  EXPECT_EQ(file_.position, 10u);
}

struct RangeCase {
  uint32_t offset;
  uint32_t length;
  bool ok;
};

// The same range rules for a 10-byte file and a 10-byte window.
const RangeCase kRanges[] = {
    {0, 0, true},
    {10, 0, true},  // zero length anywhere
    {1000, 0, true},
    {UINT32_MAX, 0, true},  //
    {0, 10, true},
    {7, 3, true},  // ends exactly at the end
    {7, 4, false},
    {10, 1, false},            // a byte too far
    {11, 0xFFFFFFF5u, false},  // would wrap to 0
    {UINT32_MAX, 2, false},
    {1, UINT32_MAX, false},  //
};

TEST_F(DataReaderTest, RangesMustLieWhollyInsideFileAndWindow) {
  const std::string padded = std::string("abc") + kDigits + "xyz";
  ASSERT_TRUE(vntest::WriteFile(dir_.File("padded.bin"), padded));
  FileDataReader outer;
  ASSERT_TRUE(outer.Open(dir_.File("padded.bin").c_str()).ok());
  DDataReader window;
  ASSERT_TRUE(window.Attach(&outer, 3, 10));

  for (const RangeCase& c : kRanges) {
    char buf[16];
    const uint32_t n = c.length <= sizeof buf ? c.length : 0;
    if (c.length > sizeof buf) {
      // Too long for the buffer: must be refused before any copy.
      EXPECT_FALSE(file_.Read(c.offset, buf, c.length));
      EXPECT_FALSE(window.Read(c.offset, buf, c.length));
      continue;
    }
    EXPECT_EQ(file_.Read(c.offset, buf, n), c.ok) << "file " << c.offset << "+" << c.length;
    EXPECT_EQ(window.Read(c.offset, buf, n), c.ok) << "window " << c.offset << "+" << c.length;
    if (c.ok && n > 0) {
      EXPECT_EQ(std::string(buf, n), std::string(kDigits + c.offset, n));
    }
  }
}

TEST_F(DataReaderTest, SeekStaysInsideTheReader) {
  EXPECT_TRUE(file_.Seek(10));
  EXPECT_EQ(file_.position, 10u);
  EXPECT_FALSE(file_.Seek(11));
  EXPECT_EQ(file_.position, 10u);
  EXPECT_TRUE(file_.Seek(0));
  EXPECT_EQ(file_.position, 0u);
}

TEST_F(DataReaderTest, OpenAndCloseStates) {
  char c;
  // A null path fails and closes what was open.
  EXPECT_FALSE(file_.Open(nullptr).ok());
  EXPECT_FALSE(file_.IsOpen());
  EXPECT_EQ(file_.Size(), 0u);
  EXPECT_FALSE(file_.Read(0, &c, 0));  // closed: even zero length fails

  EXPECT_FALSE(file_.Open(dir_.File("missing.bin").c_str()).ok());
  EXPECT_FALSE(file_.Open(dir_.path().c_str()).ok());  // a directory
  EXPECT_FALSE(file_.IsOpen());

  // Opening a second file on an open reader replaces the first.
  ASSERT_TRUE(file_.Open(path_.c_str()).ok());
  ASSERT_TRUE(file_.ReadAdvance(0, &c, 1));
  ASSERT_TRUE(vntest::WriteFile(dir_.File("abc.bin"), "abc"));
  ASSERT_TRUE(file_.Open(dir_.File("abc.bin").c_str()).ok());
  EXPECT_EQ(file_.Size(), 3u);
  EXPECT_EQ(file_.position, 0u);
  EXPECT_EQ(ReadString(file_, 0, 3), "abc");

  file_.Close();
  EXPECT_FALSE(file_.IsOpen());
  EXPECT_EQ(file_.position, 0u);
  file_.Close();  // closing twice is harmless

  ASSERT_TRUE(vntest::WriteFile(dir_.File("empty.bin"), ""));
  ASSERT_TRUE(file_.Open(dir_.File("empty.bin").c_str()).ok());
  EXPECT_EQ(file_.Size(), 0u);
  EXPECT_TRUE(file_.Read(0, &c, 0));
  EXPECT_FALSE(file_.Read(0, &c, 1));
}

TEST_F(DataReaderTest, RefusalsNameThePathAndTheirKind) {
  using VnBase::StatusCode;
  const std::string fifo = dir_.File("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Sparse: one byte more than a 32-bit size holds.
  const std::string huge = dir_.File("huge.bin");
  ASSERT_TRUE(vntest::WriteFile(huge, ""));
  std::error_code error;
  std::filesystem::resize_file(huge, uint64_t{1} << 32, error);
  struct Case {
    std::string path;
    StatusCode code;
  };
  std::vector<Case> cases = {
      {dir_.File("missing.bin"), StatusCode::kNotFound},
      {dir_.File("missing/below.bin"), StatusCode::kNotFound},
      {dir_.path(), StatusCode::kInvalidArgument},  // a directory
      {fifo, StatusCode::kInvalidArgument},
  };
  if (!error) cases.push_back({huge, StatusCode::kUnsupported});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FileDataReader direct, cached;
    EXPECT_TRUE(vntest::IsRefusal(direct.Open(c.path.c_str()), c.code, c.path, vntest::kNoOffset));
    EXPECT_TRUE(vntest::IsRefusal(cached.OpenThroughCache(c.path.c_str()), c.code, c.path,
                                  vntest::kNoOffset));
    EXPECT_FALSE(direct.IsOpen());
    EXPECT_FALSE(cached.IsOpen());
  }
  EXPECT_TRUE(
      vntest::IsRefusal(file_.Open(nullptr), StatusCode::kInvalidArgument, "", vntest::kNoOffset));
  EXPECT_TRUE(
      vntest::IsRefusal(file_.Open(""), StatusCode::kInvalidArgument, "", vntest::kNoOffset));
}

TEST_F(DataReaderTest, ReadsGoToTheFileInPlace) {
  // Rewritten with the same length: the reader sees the new bytes.
  ASSERT_TRUE(vntest::WriteFile(path_, "ABCDEFGHIJ"));
  EXPECT_EQ(ReadString(file_, 4, 2), "EF");
  // Cut after opening: the reader still believes in 10 bytes, but a read
  // of the lost tail fails instead of delivering stale or partial bytes.
  ASSERT_EQ(truncate(path_.c_str(), 5), 0);
  EXPECT_EQ(file_.Size(), 10u);
  EXPECT_EQ(ReadString(file_, 4, 1), "E");
  EXPECT_EQ(ReadString(file_, 4, 2), "<fail>");
}

TEST_F(DataReaderTest, WindowIsASubRangeOfItsParent) {
  DDataReader window;
  EXPECT_FALSE(window.IsAttached());
  ASSERT_TRUE(window.Attach(&file_, 3, 4));
  EXPECT_EQ(window.Size(), 4u);
  EXPECT_EQ(window.WindowStart(), 3u);
  EXPECT_EQ(window.WindowEnd(), 7u);
  EXPECT_EQ(ReadString(window, 0, 4), "3456");
  EXPECT_EQ(ReadString(window, 1, 3), "456");
  EXPECT_EQ(ReadString(window, 1, 4), "<fail>");

  // A window of a window.
  DDataReader inner;
  ASSERT_TRUE(inner.Attach(&window, 1, 2));
  EXPECT_EQ(ReadString(inner, 0, 2), "45");
  EXPECT_EQ(ReadString(inner, 0, 3), "<fail>");
}

TEST_F(DataReaderTest, AttachAtAndPastTheParentsEnd) {
  struct Case {
    uint32_t start, length;
    bool ok;
    uint32_t size;
  };
  const Case cases[] = {
      {10, 0, true, 0},           // starts exactly at the end: empty
      {10, 5, true, 0},           //
      {11, 0, false, 0},          // one past the end: refused
      {6, 100, true, 4},          // cut at the parent's end
      {6, UINT32_MAX, true, 4},   // without wrapping
      {0, UINT32_MAX, true, 10},  //
      {UINT32_MAX, 1, false, 0},
  };
  for (const Case& c : cases) {
    DDataReader window;
    ASSERT_TRUE(window.Attach(&file_, 0, 1));  // attached before
    EXPECT_EQ(window.Attach(&file_, c.start, c.length), c.ok) << c.start;
    EXPECT_EQ(window.IsAttached(), c.ok);
    EXPECT_EQ(window.Size(), c.size) << c.start;
    char buf;
    EXPECT_EQ(window.Read(0, &buf, 0), c.ok);  // detached: every read fails
  }
  DDataReader window;
  ASSERT_TRUE(window.Attach(&file_, 0, 10));
  EXPECT_FALSE(window.Attach(nullptr, 0, 0));
  EXPECT_FALSE(window.IsAttached());
  EXPECT_EQ(window.Size(), 0u);
}

TEST_F(DataReaderTest, WindowReadRestoresTheParentsCursor) {
  DDataReader window;
  window.position = 2;
  ASSERT_TRUE(window.Attach(&file_, 4, 6));
  EXPECT_EQ(window.position, 2u);  // Attach leaves it

  ASSERT_TRUE(file_.Seek(7));
  char buf[3];
  ASSERT_TRUE(window.ReadAdvance(1, buf, 3));
  EXPECT_EQ(std::string(buf, 3), "567");
  EXPECT_EQ(window.position, 4u);
  EXPECT_EQ(file_.position, 7u);
  EXPECT_FALSE(window.ReadAdvance(5, buf, 3));
  EXPECT_EQ(window.position, 4u);
  EXPECT_EQ(file_.position, 7u);
}

TEST_F(DataReaderTest, WindowOnAClosedParentFailsItsReads) {
  DDataReader window;
  ASSERT_TRUE(window.Attach(&file_, 2, 4));
  file_.Close();  // invalidates the window; its reads must fail safely
  char buf[4];
  EXPECT_FALSE(window.Read(0, buf, 4));
  // Attached to a closed reader: an empty window at 0 only.
  EXPECT_TRUE(window.Attach(&file_, 0, 4));
  EXPECT_EQ(window.Size(), 0u);
  EXPECT_FALSE(window.Attach(&file_, 1, 4));
}

// A reader opened through the index block cache answers the file's bytes
// at every offset and length (across blocks, up to the end), refuses the
// same ranges as one that reads in place, and does not mix up files.
TEST_F(DataReaderTest, ReadsThroughTheBlockCacheAnswerTheFilesBytes) {
  constexpr uint32_t kBlock = Query::Utility::FileBlockCache::kBlockSize;
  std::string bytes(3 * kBlock + 17, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  const std::string path = dir_.File("blocks.bin");
  ASSERT_TRUE(vntest::WriteFile(path, bytes));
  FileDataReader cached;
  ASSERT_TRUE(cached.OpenThroughCache(path.c_str()).ok());
  const uint32_t size = static_cast<uint32_t>(bytes.size());
  ASSERT_EQ(cached.Size(), size);
  const uint32_t offsets[] = {0, 1, kBlock - 1, kBlock, 2 * kBlock - 3, size - 1, size};
  const uint32_t lengths[] = {0, 1, 2, 16, kBlock, kBlock + 1, 2 * kBlock + 5};
  for (uint32_t o : offsets) {
    for (uint32_t n : lengths) {
      std::string out(n, '?');
      const bool fits = o <= size && n <= size - o;
      EXPECT_EQ(cached.Read(o, &out[0], n), fits) << o << "+" << n;
      if (fits) {
        EXPECT_EQ(out, bytes.substr(o, n)) << o << "+" << n;
      }
    }
  }
  // The ten-byte file of the fixture through the cache: the same answers
  // as in place, whatever is cached of the other file.
  FileDataReader digits;
  ASSERT_TRUE(digits.OpenThroughCache(path_.c_str()).ok());
  for (const RangeCase& c : kRanges) {
    char buf[16];
    if (c.length > sizeof buf) {
      EXPECT_FALSE(digits.Read(c.offset, buf, c.length));
      continue;
    }
    EXPECT_EQ(digits.Read(c.offset, buf, c.length), c.ok) << c.offset << "+" << c.length;
    if (c.ok && c.length > 0) {
      EXPECT_EQ(std::string(buf, c.length), std::string(kDigits + c.offset, c.length));
    }
  }
}

// A file replaced on disk is another file to the cache: opened again, the
// reader sees the new bytes, not the blocks of the old file; a block
// never read of a file cut while open fails.
TEST_F(DataReaderTest, BlockCacheTellsReplacedFilesApart) {
  const std::string path = dir_.File("replaced.bin");
  ASSERT_TRUE(vntest::WriteFile(path, std::string(9000, 'a')));
  FileDataReader cached;
  ASSERT_TRUE(cached.OpenThroughCache(path.c_str()).ok());
  EXPECT_EQ(ReadString(cached, 0, 3), "aaa");
  ASSERT_TRUE(vntest::WriteFile(path + ".new", std::string(9000, 'b')));
  ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
  EXPECT_EQ(ReadString(cached, 1, 3), "aaa");  // the open file is the old one
  ASSERT_TRUE(cached.OpenThroughCache(path.c_str()).ok());
  EXPECT_EQ(ReadString(cached, 0, 3), "bbb");
  ASSERT_EQ(truncate(path.c_str(), 10), 0);
  EXPECT_EQ(ReadString(cached, 8990, 3), "<fail>");
}

}  // namespace
