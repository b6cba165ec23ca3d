// An import whose writes fail as on a full disk (a file-size limit, so a
// write past it fails with EFBIG): it fails with the file and the system's
// reason, the source and build configuration of an earlier import stay as
// they were, and nothing else is left beside them.
#include <cerrno>
#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "importer/osm_import.h"
#include "tests/importer/import_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/source_dir.h"
#include "tests/support/temp_dir.h"

namespace {

Importer::ImportSummary Import(const std::string& out, uint64_t budget) {
  Importer::ImportOptions options;
  EXPECT_TRUE(vntest::WithChinaConfig(options));
  options.memoryBudget = budget;
  options.locationIndex = "flex_mem";  // the node locations are not ours to write
  options.jobs = 2;
  return Importer::ImportOsmFile(vntest::SourceDir() + "/tests/data/osm_fixture.osm", out, options);
}

TEST(ImportWriteFailure, FailsAndLeavesTheEarlierImportAsItWas) {
  // The import reader's thread pool outlives an import, so the child is
  // forked from a process with threads, and starts its own.
  if (!vntest::kThreadsInForkedChildren) GTEST_SKIP() << "threads in a forked child";
  vntest::TempDir complete;
  const Importer::ImportSummary whole = Import(complete.File("out.jsonl"), uint64_t{1} << 30);
  ASSERT_TRUE(whole.ok) << whole.error;
  const uint64_t sourceBytes = vntest::ReadAll(complete.File("out.jsonl")).size();
  const struct {
    const char* what;
    uint64_t budget;
    uint64_t limit;
    std::string expected;  // in the message, before the system's reason
  } cases[] = {
      // A budget of a byte: the records and road way nodes go to files of
      // the temporary directory as the second pass collects them.
      {"the temporary files", 1, 16, ".import-"},
      // The build configuration is a few hundred bytes: only the source
      // passes the limit.
      {"the source", uint64_t{1} << 30, sourceBytes - 1, "out.jsonl: write failed"},
  };
  const std::string tooLarge = std::strerror(EFBIG);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vntest::TempDir out;
    ASSERT_TRUE(vntest::WriteFile(out.File("out.jsonl"), "earlier source\n"));
    ASSERT_TRUE(vntest::WriteFile(out.File("out.config.json"), "earlier configuration\n"));
    const vntest::LimitedRun run = vntest::RunWithFileSizeLimit(c.limit, [&](std::string& text) {
      const Importer::ImportSummary s = Import(out.File("out.jsonl"), c.budget);
      text = s.error;
      return s.ok;
    });
    ASSERT_TRUE(run.exited);
    EXPECT_FALSE(run.ok);
    EXPECT_NE(run.text.find(c.expected), std::string::npos) << run.text;
    EXPECT_NE(run.text.find(tooLarge), std::string::npos) << run.text;
    EXPECT_EQ("earlier source\n", vntest::ReadAll(out.File("out.jsonl")));
    EXPECT_EQ("earlier configuration\n", vntest::ReadAll(out.File("out.config.json")));
    EXPECT_EQ((std::set<std::string>{"out.jsonl", "out.config.json"}), vntest::Entries(out.path()));
  }
}

}  // namespace
