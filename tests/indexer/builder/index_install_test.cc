// The install step of a build: files added to OUTDIR while a build runs are
// never deleted, OUTDIR is swapped in one step, and what an interrupted
// build left (OUTDIR.tmp-*, OUTDIR.old-*) is recovered or removed by the
// next build, but never a leftover that a running build holds or a file
// that is no part of an index set.
#include "indexer/builder/index_install.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "indexer/builder/index_builder.h"
#include "indexer/check/index_check.h"
#include "indexset/index_set_manifest.h"
#include "tests/indexer/builder/index_builder_fixture.h"
#include "tests/support/directory_snapshot.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using vntest::Leftovers;
using vntest::ReadAll;

bool Contains(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

class IndexInstall : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new vntest::TempDir();
    built_ = Build(dir_->File("built")).ok;
  }
  static void TearDownTestSuite() { delete dir_; }
  void SetUp() override { ASSERT_TRUE(built_); }

  static Indexer::BuildSummary Build(
      const std::string& out, const std::function<void(const std::string&)>& progress = nullptr,
      bool failing = false) {
    Indexer::BuildOptions options;
    options.progress = progress;
    if (failing) options.config.keyDepth = 0;  // refused before anything is written
    return Indexer::BuildIndexDirectoryFromText(vntest::BuilderFixtureText(), out, options);
  }
  // A copy of the built index set at `path`.
  static void CopySet(const std::string& path) { fs::copy(dir_->File("built"), path); }

  vntest::TempDir tmp;
  static vntest::TempDir* dir_;
  static bool built_;
};
vntest::TempDir* IndexInstall::dir_ = nullptr;
bool IndexInstall::built_ = false;

TEST_F(IndexInstall, AFileAddedDuringTheBuildIsNeverDeleted) {
  const std::string out = tmp.File("out");
  CopySet(out);
  const std::string before = ReadAll(out + "/PY.pad");
  bool added = false;
  // The start found only index set files; a file appears while the
  // stages write.
  Indexer::BuildSummary s = Build(out, [&](const std::string&) {
    if (!added) added = vntest::WriteFile(out + "/notes.txt", "mine\n");
  });
  ASSERT_TRUE(added);
  EXPECT_FALSE(s.ok);
  EXPECT_NE(std::string::npos, s.error.find("notes.txt")) << s.error;
  EXPECT_EQ("mine\n", ReadAll(out + "/notes.txt"));
  EXPECT_EQ(before, ReadAll(out + "/PY.pad")) << "the old set stays in place";
  EXPECT_TRUE(Leftovers(out).empty());
}

TEST_F(IndexInstall, ReplacingLeavesNoTemporaryDirectory) {
  const std::string out = tmp.File("out");
  CopySet(out);
  vntest::WriteFile(out + "/PY.pad", "stale");
  Indexer::BuildSummary s = Build(out);
  ASSERT_TRUE(s.ok) << s.error;
  EXPECT_EQ(ReadAll(dir_->File("built") + "/PY.pad"), ReadAll(out + "/PY.pad"));
  EXPECT_TRUE(Leftovers(out).empty());
  EXPECT_TRUE(Indexer::CheckIndexDirectory(out).ok());
}

// A build killed between moving OUTDIR aside and moving the new directory
// in left both under temporary names and no OUTDIR: the next build, even
// one that fails, puts the old set back and removes the other.
TEST_F(IndexInstall, AnInterruptedInstallIsRecoveredByTheNextBuild) {
  const std::string out = tmp.File("out");
  CopySet(out + ".old-Ab3dE5");
  CopySet(out + ".tmp-Zx9yW8");
  vntest::WriteFile(out + ".old-Ab3dE5/TL.pad", "the set that was in place");
  Indexer::BuildSummary failed = Build(out, nullptr, true);
  EXPECT_FALSE(failed.ok);
  ASSERT_TRUE(fs::is_directory(out));
  EXPECT_EQ("the set that was in place", ReadAll(out + "/TL.pad"));
  EXPECT_TRUE(Leftovers(out).empty());
  EXPECT_TRUE(Contains(failed.notes, "recovered from")) << ::testing::PrintToString(failed.notes);
  EXPECT_TRUE(Contains(failed.notes, ".tmp-Zx9yW8: removed"));
  Indexer::BuildSummary s = Build(out);
  ASSERT_TRUE(s.ok) << s.error;
  EXPECT_TRUE(s.notes.empty()) << ::testing::PrintToString(s.notes);
}

// A set that lacks all the files of a group (the four full-pinyin files,
// the areas' Chinese-character and English files) is a whole set, put
// back like any other and replaced by the next build. One that lacks some
// of them only is not.
TEST_F(IndexInstall, ASetWithoutAGroupOfFilesIsWholeButNotOneWithSomeOfThem) {
  for (Query::FileGroup group : {Query::FileGroup::kFullPinyin, Query::FileGroup::kAreaNames}) {
    for (bool some : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "group " << static_cast<int>(group)
                                        << (some ? ", some of them" : ", none of them"));
      const std::string out =
          tmp.File(std::to_string(static_cast<int>(group)) + (some ? "some" : "none"));
      CopySet(out + ".old-Ab3dE5");
      CopySet(out + ".tmp-Zx9yW8");
      const std::vector<std::string>& later = Query::GroupFileNames(group);
      for (size_t i = some ? 1 : 0; i < later.size(); ++i)
        fs::remove(out + ".old-Ab3dE5/" + later[i]);
      vntest::WriteFile(out + ".old-Ab3dE5/TL.pad", "the set that was in place");
      vntest::WriteFile(out + ".tmp-Zx9yW8/TL.pad", "a finished new set");
      Indexer::BuildSummary failed = Build(out, nullptr, true);
      EXPECT_FALSE(failed.ok);
      ASSERT_TRUE(fs::is_directory(out));
      EXPECT_EQ(some ? "a finished new set" : "the set that was in place",
                ReadAll(out + "/TL.pad"));
      EXPECT_TRUE(Leftovers(out).empty());
      Indexer::BuildSummary s = Build(out);
      ASSERT_TRUE(s.ok) << s.error;
      for (const std::string& name : later)
        EXPECT_TRUE(fs::is_regular_file(out + "/" + name)) << name;
    }
  }
}

// The character postings are optional: a set that lacks them (written
// without them, or for a generator that leaves positions unmarked) is
// whole, with the full-pinyin files or without, and is put back like any
// other; the next build writes them.
TEST_F(IndexInstall, ASetWithoutTheCharacterPostingsIsWhole) {
  ASSERT_TRUE(fs::is_regular_file(dir_->File("built/ZW_chr.idx")));
  for (bool fullPinyin : {true, false}) {
    SCOPED_TRACE(fullPinyin ? "with the full-pinyin files" : "without them");
    const std::string out = tmp.File(fullPinyin ? "with" : "without");
    CopySet(out + ".old-Ab3dE5");
    CopySet(out + ".tmp-Zx9yW8");
    fs::remove(out + ".old-Ab3dE5/ZW_chr.idx");
    if (!fullPinyin) {
      for (const std::string& name : Query::GroupFileNames(Query::FileGroup::kFullPinyin))
        fs::remove(out + ".old-Ab3dE5/" + name);
    }
    vntest::WriteFile(out + ".old-Ab3dE5/TL.pad", "the set that was in place");
    vntest::WriteFile(out + ".tmp-Zx9yW8/TL.pad", "a finished new set");
    Indexer::BuildSummary failed = Build(out, nullptr, true);
    EXPECT_FALSE(failed.ok);
    ASSERT_TRUE(fs::is_directory(out));
    EXPECT_EQ("the set that was in place", ReadAll(out + "/TL.pad"));
    EXPECT_FALSE(fs::exists(out + "/ZW_chr.idx"));
    EXPECT_TRUE(Leftovers(out).empty());
    Indexer::BuildSummary s = Build(out);
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_TRUE(fs::is_regular_file(out + "/ZW_chr.idx"));
  }
}

TEST_F(IndexInstall, LeftoversOfARunningBuildOrWithForeignFilesStay) {
  const std::string out = tmp.File("out");
  CopySet(out);
  // A build that is running holds its temporary directory.
  const std::string running = out + ".tmp-Run123";
  fs::create_directory(running);
  vntest::WriteFile(running + "/PY.pad", "being written");
  Indexer::BuildDirectoryLock held(running);
  // A leftover that holds someone's file, and one that is an index set.
  const std::string foreign = out + ".old-For456";
  CopySet(foreign);
  vntest::WriteFile(foreign + "/keep.me", "mine\n");
  const std::string stale = out + ".tmp-Old789";
  CopySet(stale);
  // Not leftovers of this OUTDIR: other names.
  fs::create_directory(out + ".tmp-toolong1");
  fs::create_directory(tmp.File("other.tmp-Abc123"));

  Indexer::BuildSummary s = Build(out);
  ASSERT_TRUE(s.ok) << s.error;
  EXPECT_EQ("being written", ReadAll(running + "/PY.pad"));
  EXPECT_EQ("mine\n", ReadAll(foreign + "/keep.me"));
  EXPECT_FALSE(fs::exists(foreign + "/PY.pad")) << "its index set files are removed";
  EXPECT_TRUE(Contains(s.notes, "keep.me")) << ::testing::PrintToString(s.notes);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(out + ".tmp-toolong1"));
  EXPECT_TRUE(fs::exists(tmp.File("other.tmp-Abc123")));
}

// The install itself, without a build: a file that appears in OUTDIR
// after the start is found again at install time.
TEST_F(IndexInstall, InstallRechecksTheDirectory) {
  const std::string out = tmp.File("out"), fresh = tmp.File("fresh");
  CopySet(out);
  CopySet(fresh);
  vntest::WriteFile(out + "/README", "x");
  std::vector<std::string> notes;
  const VnBase::Status refused = Indexer::InstallIndexDirectory(fresh, out, notes);
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(out, refused.file());
  EXPECT_NE(std::string::npos, refused.ToString().find("README")) << refused.ToString();
  EXPECT_TRUE(fs::exists(out + "/README"));
  fs::remove(out + "/README");
  VnBase::Status installed = Indexer::InstallIndexDirectory(fresh, out, notes);
  ASSERT_TRUE(installed.ok()) << installed.ToString();
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_TRUE(notes.empty());
  // Into a directory that does not exist yet.
  CopySet(fresh);
  installed = Indexer::InstallIndexDirectory(fresh, tmp.File("new"), notes);
  ASSERT_TRUE(installed.ok()) << installed.ToString();
  EXPECT_TRUE(Indexer::CheckIndexDirectory(tmp.File("new")).ok());
}

}  // namespace
