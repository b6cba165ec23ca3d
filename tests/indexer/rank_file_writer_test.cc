/*
 * Checks that 32-bit values are written as bare little-endian words, without a header, so an empty
 * list gives an empty file. Each test works in its own temporary directory and compares the whole
 * file where the write should succeed.
 */
#include "indexer/rank_file_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

using vntest::ReadAll;

// The worked example of the format page, byte for byte.
const char kExample[] =
    "\x07\x00\x00\x00"
    "\x00\x00\x00\x00"
    "\xFF\xFF\xFF\xFF"
    "\x04\x03\x02\x01";

TEST(RankFileWriterTest, WritesTheDocumentedBytes) {
  vntest::TempDir dir;
  const std::string path = dir.File("name.rnk");
  ASSERT_TRUE(Indexer::WriteRankFile(path, {7, 0, 0xFFFFFFFFu, 0x01020304u}));
  EXPECT_EQ(ReadAll(path), std::string(kExample, sizeof kExample - 1));
}

TEST(RankFileWriterTest, ReplacesAnOldFileAndWritesEmptyOnes) {
  vntest::TempDir dir;
  const std::string path = dir.File("xrd.rnk");
  // The old file is longer than either new one, so any bytes left over would show.
  ASSERT_TRUE(vntest::WriteFile(path, std::string(64, 'x')));
  ASSERT_TRUE(Indexer::WriteRankFile(path, {}));
  EXPECT_EQ(ReadAll(path), "");
  ASSERT_TRUE(Indexer::WriteRankFile(path, {0x0A0B0C0Du}));
  EXPECT_EQ(ReadAll(path), std::string("\x0D\x0C\x0B\x0A", 4));
}

TEST(RankFileWriterTest, UnwritablePathFails) {
  vntest::TempDir dir;
  // The directory "missing" is never created.
  EXPECT_FALSE(Indexer::WriteRankFile(dir.File("missing/name.rnk"), {1}));
}

}  // namespace
