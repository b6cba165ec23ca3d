// A build whose writes fail as on a full disk (a file-size limit, so a
// write past it fails with EFBIG) fails: its message names the file and
// the system's reason, nothing is put in place of the index directory, the
// old one is left byte for byte, and the build's temporary directory and
// its scratch files are gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "indexer/builder/index_builder.h"
#include "indexer/builder/synthetic_source.h"
#include "tests/indexer/builder/index_builder_fixture.h"
#include "tests/support/directory_snapshot.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// 3000 features drawn from the builder fixture: records past a quarter of
// the least budget, so that it puts them in a scratch file.
const std::string& Source() {
  static const std::string text = [] {
    std::ostringstream out;
    Indexer::WriteSyntheticSourceFromText(vntest::BuilderFixtureText(), 3000, 7, out);
    return out.str();
  }();
  return text;
}

Indexer::BuildOptions Options(uint64_t memoryBudget, uint32_t jobs) {
  Indexer::BuildOptions options;
  options.memoryBudget = memoryBudget;
  options.jobs = jobs;
  return options;
}

// Where the limit falls, against the files of a complete build.
enum class Limit {
  kFixed,          // `bytes`
  kBelowLargest,   // one byte below the largest file: that file alone fails
  kBelowMiddling,  // one byte below the file at the middle of the sizes
};

struct FailingWrite {
  const char* what;  // the file that fails
  uint64_t memoryBudget;
  uint32_t jobs;  // 1: the stages one after another
  Limit limit;
  uint64_t bytes;        // for kFixed
  const char* expected;  // in the message; null: the name of a file past the limit
};

const FailingWrite kFailingWrites[] = {
    // The records go to their scratch file while the source is read,
    // before any index file is begun.
    {"the feature records' scratch file", Indexer::kMinMemoryBudget, 1, Limit::kFixed, 4096,
     "the scratch file of the feature records: cannot write it"},
    {"the largest index file", Indexer::kDefaultMemoryBudget, 1, Limit::kBelowLargest, 0, nullptr},
    // Several stages fail side by side; the message is one of theirs.
    {"index files written side by side", Indexer::kDefaultMemoryBudget, 4, Limit::kBelowMiddling, 0,
     nullptr},
    {"every index file", Indexer::kDefaultMemoryBudget, 4, Limit::kFixed, 0, nullptr},
};

class WriteFailure : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new vntest::TempDir();
    complete_ = new Indexer::BuildSummary(Indexer::BuildIndexDirectoryFromText(
        Source(), dir_->File("complete"), Options(Indexer::kMinMemoryBudget, 1)));
  }
  static void TearDownTestSuite() {
    delete complete_;
    delete dir_;
  }

  static vntest::TempDir* dir_;
  static Indexer::BuildSummary* complete_;
};
vntest::TempDir* WriteFailure::dir_ = nullptr;
Indexer::BuildSummary* WriteFailure::complete_ = nullptr;

TEST_F(WriteFailure, FailsTheBuildAndLeavesTheOldIndexAsItWas) {
  ASSERT_TRUE(complete_->ok) << complete_->error;
  // The least budget does put the records in a scratch file.
  ASSERT_GT(complete_->spilledRecordBytes, 0u);
  std::vector<Indexer::BuiltFile> bySize = complete_->files;
  std::sort(
      bySize.begin(), bySize.end(),
      [](const Indexer::BuiltFile& a, const Indexer::BuiltFile& b) { return a.bytes > b.bytes; });
  ASSERT_GT(bySize.size(), 2u);
  ASSERT_GT(bySize[0].bytes, bySize[1].bytes);  // the largest is one file alone
  const std::string tooLarge = std::strerror(EFBIG);
  for (const FailingWrite& w : kFailingWrites) {
    SCOPED_TRACE(w.what);
    vntest::TempDir tmp;
    const std::string out = tmp.File("out");
    fs::copy(dir_->File("complete"), out);
    const auto before = vntest::DirectorySnapshot(out);
    uint64_t limit = w.bytes;
    if (w.limit == Limit::kBelowLargest) limit = bySize[0].bytes - 1;
    if (w.limit == Limit::kBelowMiddling) limit = bySize[bySize.size() / 2].bytes - 1;
    const vntest::LimitedRun run = vntest::RunWithFileSizeLimit(limit, [&](std::string& text) {
      const Indexer::BuildSummary s =
          Indexer::BuildIndexDirectoryFromText(Source(), out, Options(w.memoryBudget, w.jobs));
      text = s.error;
      return s.ok;
    });
    ASSERT_TRUE(run.exited);
    EXPECT_FALSE(run.ok);
    EXPECT_NE(run.text.find(tooLarge), std::string::npos) << run.text;
    if (w.expected != nullptr) {
      EXPECT_NE(run.text.find(w.expected), std::string::npos) << run.text;
    } else {
      // It begins with the name of a file that the limit cuts.
      bool named = false;
      for (const Indexer::BuiltFile& f : bySize) {
        if (f.bytes > limit && run.text.rfind(f.name + ": ", 0) == 0) named = true;
      }
      EXPECT_TRUE(named) << run.text;
    }
    if (w.limit == Limit::kBelowLargest) {
      EXPECT_EQ(run.text.rfind(bySize[0].name + ": ", 0), 0u) << run.text;
    }
    EXPECT_TRUE(vntest::DirectorySnapshot(out) == before);
    EXPECT_TRUE(vntest::Leftovers(out).empty());
  }
}

// Where no index directory was, a failed build makes none.
TEST_F(WriteFailure, MakesNoDirectoryWhereNoneWas) {
  vntest::TempDir tmp;
  const std::string out = tmp.File("out");
  const vntest::LimitedRun run = vntest::RunWithFileSizeLimit(0, [&](std::string& text) {
    const Indexer::BuildSummary s = Indexer::BuildIndexDirectoryFromText(
        vntest::BuilderFixtureText(), out, Indexer::BuildOptions());
    text = s.error;
    return s.ok;
  });
  ASSERT_TRUE(run.exited);
  EXPECT_FALSE(run.ok);
  EXPECT_NE(run.text.find(std::strerror(EFBIG)), std::string::npos) << run.text;
  EXPECT_FALSE(fs::exists(out));
  EXPECT_TRUE(vntest::Leftovers(out).empty());
}

// A limit every file keeps to is no failure: the sizes a write is checked
// against are the file's own.
TEST_F(WriteFailure, ALimitAtTheLargestFileBuilds) {
  ASSERT_TRUE(complete_->ok) << complete_->error;
  uint64_t largest = 0;
  for (const Indexer::BuiltFile& f : complete_->files) largest = std::max(largest, f.bytes);
  vntest::TempDir tmp;
  const std::string out = tmp.File("out");
  const vntest::LimitedRun run = vntest::RunWithFileSizeLimit(largest, [&](std::string& text) {
    const Indexer::BuildSummary s = Indexer::BuildIndexDirectoryFromText(
        Source(), out, Options(Indexer::kDefaultMemoryBudget, 4));
    text = s.error;
    return s.ok;
  });
  ASSERT_TRUE(run.exited);
  EXPECT_TRUE(run.ok) << run.text;
  EXPECT_TRUE(vntest::DirectorySnapshot(out) == vntest::DirectorySnapshot(dir_->File("complete")));
}

}  // namespace
