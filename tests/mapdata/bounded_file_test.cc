// Whole-file reads of the builder and the check: regular files only, within
// a limit, never blocking on a FIFO; the build configuration is read so.
#include "mapdata/bounded_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "indexer/builder/build_config.h"
#include "tests/support/fifo_watchdog.h"
#include "tests/support/temp_dir.h"

using VnBase::StatusCode;

namespace {

namespace fs = std::filesystem;

TEST(BoundedFile, ReadsRegularFilesWithinTheLimitOnly) {
  vntest::TempDir tmp;
  const std::string file = tmp.File("f"), fifo = tmp.File("fifo"), link = tmp.File("zero");
  // The closing "end" shows that the tail of the file arrives too. The 3 MiB of 'x' are 3145728
  // bytes, so the size is 3145731.
  ASSERT_TRUE(vntest::WriteFile(file, std::string(3 << 20, 'x') + "end"));  // several pieces
  ASSERT_TRUE(vntest::MakeFifo(fifo));
  // The link leads to a device that yields zeros without end, so a read that waited for the end of
  // the file would not return.
  fs::create_symlink("/dev/zero", link);
  const uint64_t size = (3u << 20) + 3;
  struct Case {
    std::string path;
    uint64_t limit;
    StatusCode code;
    std::string message;
  };
  const std::string notRegular =
      "is no regular file (a FIFO, device, socket or directory); not read";
  // The limit of 1 GiB for the FIFO, the device and the directory rules out size as the cause:
  // they are refused for their kind.
  const Case cases[] = {
      {file, size, StatusCode::kOk, ""},  // at the limit
      {file, size - 1, StatusCode::kLimitExceeded,
       "holds 3145731 bytes, more than the 3145730 its format allows; not read"},  // one past it
      {fifo, 1u << 30, StatusCode::kInvalidArgument, notRegular},
      {link, 1u << 30, StatusCode::kInvalidArgument, notRegular},
      {tmp.path(), 1u << 30, StatusCode::kInvalidArgument, notRegular},
      {tmp.File("missing"), 1u << 30, StatusCode::kNotFound, "missing or unreadable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Old content makes it visible that a refusal empties the buffer and that a successful read
    // replaces it.
    std::string bytes = "junk";
    VnBase::Status status;
    // Opening a FIFO for reading normally blocks until a writer comes, so a plain open would hang
    // the test here; the helper is given the FIFO's path for that case.
    EXPECT_TRUE(vntest::ReturnsWithoutBlocking(
        [&] { status = Indexer::ReadBoundedFile(c.path, c.limit, bytes); }, {fifo}));
    EXPECT_EQ(c.code, status.code());
    EXPECT_EQ(c.message, status.message());
    if (c.code == StatusCode::kOk) {
      EXPECT_EQ(size, bytes.size());
      EXPECT_EQ("end", bytes.substr(bytes.size() - 3));
    } else {
      EXPECT_TRUE(bytes.empty());
      EXPECT_EQ(c.path, status.file());
      EXPECT_FALSE(status.hasOffset());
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
    VnBase::Status status;
    EXPECT_TRUE(vntest::ReturnsWithoutBlocking(
        [&] { status = Indexer::LoadBuildConfig(path, config); }, {fifo}));
    EXPECT_FALSE(status.ok());
    // The text after the path is the one ReadBoundedFile gives, so the configuration is refused
    // for the kind of file and not for its content.
    EXPECT_EQ(path + ": is no regular file (a FIFO, device, socket or directory); not read",
              status.ToString());
  }
}

}  // namespace
