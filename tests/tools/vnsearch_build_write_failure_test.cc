// `vnsearch build` on a disk that fills up (a file-size limit, so a write
// past it fails with EFBIG): exit status 1, one line naming the file and the
// system's reason, and the index directory in place left as it was.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/directory_snapshot.h"
#include "tests/support/file_size_limit.h"
#include "tests/tools/tool_runner.h"

namespace {

namespace fs = std::filesystem;

TEST(VnsearchBuildWriteFailure, ExitsWithTheFileAndTheReason) {
  ASSERT_FALSE(vntest::FixtureIndex().empty());
  // The largest files of the fixture's index: those a limit a byte below
  // their size cuts, and only they.
  std::vector<std::string> largest;
  uintmax_t largestBytes = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(vntest::FixtureIndex())) {
    if (e.file_size() > largestBytes) largest.clear();
    if (e.file_size() >= largestBytes) {
      largestBytes = e.file_size();
      largest.push_back(e.path().filename().string());
    }
  }
  vntest::TempDir dir;
  const std::string out = dir.File("index");
  fs::copy(vntest::FixtureIndex(), out);
  const auto before = vntest::DirectorySnapshot(out);
  const std::string source = vntest::SourceDir() + "/tests/data/builder_fixture.jsonl";
  const vntest::LimitedRun run =
      vntest::RunWithFileSizeLimit(largestBytes - 1, [&](std::string& text) {
        const vntest::ToolRun r = vntest::RunTool({"build", source, out, "--quiet", "--jobs", "2"});
        text = std::to_string(r.exitCode) + "\n" + r.err;
        return r.exitCode == 0;
      });
  ASSERT_TRUE(run.exited);
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(1, std::atoi(run.text.c_str())) << "the exit status";
  const std::string err = run.text.substr(run.text.find('\n') + 1);
  bool named = false;
  for (const std::string& name : largest)
    named = named || err.rfind("vnsearch build: failed: " + name + ": cannot write ", 0) == 0;
  EXPECT_TRUE(named) << err;
  EXPECT_NE(std::string::npos, err.find(std::string("(") + std::strerror(EFBIG) + ")")) << err;
  EXPECT_NE(std::string::npos, err.find("; " + out + " left as it was\n")) << err;
  EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
  EXPECT_TRUE(vntest::DirectorySnapshot(out) == before);
  EXPECT_TRUE(vntest::Leftovers(out).empty());
}

}  // namespace
