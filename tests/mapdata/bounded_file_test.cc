// Whole-file reads of the builder and the check: regular files only, within
// a limit, never blocking on a FIFO; the build configuration is read so.
#include "mapdata/bounded_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "indexer/builder/build_config.h"
#include "tests/support/fifo_watchdog.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Indexer::FileReadFault;

TEST(BoundedFile, ReadsRegularFilesWithinTheLimitOnly) {
  vntest::TempDir tmp;
  const std::string file = tmp.File("f"), fifo = tmp.File("fifo"), link = tmp.File("zero");
  ASSERT_TRUE(vntest::WriteFile(file, std::string(3 << 20, 'x') + "end"));  // several pieces
  ASSERT_TRUE(vntest::MakeFifo(fifo));
  fs::create_symlink("/dev/zero", link);
  const uint64_t size = (3u << 20) + 3;
  struct Case {
    std::string path;
    uint64_t limit;
    FileReadFault fault;
  };
  const Case cases[] = {
      {file, size, FileReadFault::kNone},          // at the limit
      {file, size - 1, FileReadFault::kTooLarge},  // one past it
      {fifo, 1u << 30, FileReadFault::kNotRegular},
      {link, 1u << 30, FileReadFault::kNotRegular},
      {tmp.path(), 1u << 30, FileReadFault::kNotRegular},
      {tmp.File("missing"), 1u << 30, FileReadFault::kMissing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string bytes = "junk";
    uint64_t seen = 0;
    FileReadFault fault = FileReadFault::kNone;
    EXPECT_TRUE(vntest::ReturnsWithoutBlocking(
        [&] { fault = Indexer::ReadBoundedFile(c.path, c.limit, bytes, seen); }, {fifo}));
    EXPECT_EQ(c.fault, fault);
    if (c.fault == FileReadFault::kNone) {
      EXPECT_EQ(size, bytes.size());
      EXPECT_EQ("end", bytes.substr(bytes.size() - 3));
    } else {
      EXPECT_TRUE(bytes.empty());
    }
  }
}

TEST(BoundedFile, BuildConfigurationOfTheWrongKindIsRefused) {
  vntest::TempDir tmp;
  const std::string fifo = tmp.File("build.json"), link = tmp.File("zero.json");
  ASSERT_TRUE(vntest::MakeFifo(fifo));
  fs::create_symlink("/dev/zero", link);
  for (const std::string& path : {fifo, link}) {
    SCOPED_TRACE(path);
    Indexer::BuildConfig config;
    std::string error;
    bool ok = true;
    EXPECT_TRUE(vntest::ReturnsWithoutBlocking(
        [&] { ok = Indexer::LoadBuildConfig(path, config, error); }, {fifo}));
    EXPECT_FALSE(ok);
    EXPECT_NE(std::string::npos, error.find("no regular file")) << error;
  }
}

}  // namespace
