// The registry of open map file sets: one set per file (path and
// identity), a replaced file opened as another set while the holders of
// the old one keep reading it, and a set closed when its last holder lets
// go of it.
#include "mapdata/shared_map_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/qdx_test_hooks.h"
#include "tests/support/qdx_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

_QDX_FEATURE_ID Id(int32_t index) { return _QDX_FEATURE_ID{{index, 7, 0, 0}}; }

// Attribute 1 of feature 0 (the worked example's telephone number).
std::string Telephone(Query::MapFileSet& set) {
  char kind[6], code[21], value[301];
  if (!set.ReadOneAttribute(Id(0), 1, kind, code, value)) return "";
  return value;
}

class SharedMapFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("Poi_Ac.qdx");
    ASSERT_TRUE(vntest::WriteFile(path_, vntest::QdxWorkedExample()));
  }

  vntest::TempDir dir_;
  std::string path_;
};

TEST_F(SharedMapFilesTest, OneFileIsOneSetWhileItIsHeld) {
  auto first = Query::AcquireMapFiles(path_.c_str());
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->HasReader());
  auto second = Query::AcquireMapFiles(path_.c_str());
  EXPECT_EQ(first, second);
  // The same file under another path name is another entry.
  auto other = Query::AcquireMapFiles((dir_.path() + "/./Poi_Ac.qdx").c_str());
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, first);
}

TEST_F(SharedMapFilesTest, AReplacedFileIsAnotherSetAndTheOldOneStaysReadable) {
  auto old = Query::AcquireMapFiles(path_.c_str());
  ASSERT_NE(old, nullptr);
  ASSERT_EQ(Telephone(*old), "123");
  // A new file renamed over the path, as an installed update is.
  std::string changed = vntest::QdxWorkedExample();
  const size_t at = changed.find("123");
  ASSERT_NE(at, std::string::npos);
  changed.replace(at, 3, "456");
  const std::string next = dir_.File("next.qdx");
  ASSERT_TRUE(vntest::WriteFile(next, changed));
  ASSERT_EQ(0, std::rename(next.c_str(), path_.c_str()));

  auto fresh = Query::AcquireMapFiles(path_.c_str());
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, old);
  EXPECT_EQ(Telephone(*fresh), "456");
  EXPECT_EQ(Telephone(*old), "123");
}

TEST_F(SharedMapFilesTest, ASetNoOneHoldsIsClosedAndOpenedAgain) {
  QdxResetTestHooks();
  std::weak_ptr<Query::MapFileSet> seen = Query::AcquireMapFiles(path_.c_str());
  EXPECT_TRUE(seen.expired());
  EXPECT_EQ(QdxCallCount(QdxCall::kFilesOpen), 1u);
  EXPECT_NE(Query::AcquireMapFiles(path_.c_str()), nullptr);
  EXPECT_EQ(QdxCallCount(QdxCall::kFilesOpen), 2u);
  QdxResetTestHooks();
}

TEST_F(SharedMapFilesTest, RefusesWhatDoesNotOpen) {
  EXPECT_EQ(Query::AcquireMapFiles(nullptr), nullptr);
  EXPECT_EQ(Query::AcquireMapFiles(""), nullptr);
  EXPECT_EQ(Query::AcquireMapFiles(dir_.File("none.qdx").c_str()), nullptr);
  ASSERT_TRUE(vntest::WriteFile(dir_.File("bad.qdx"), "not map data"));
  EXPECT_EQ(Query::AcquireMapFiles(dir_.File("bad.qdx").c_str()), nullptr);
}

TEST(FileIdentityTest, TellsFilesApartAndIsZeroForNone) {
  vntest::TempDir dir;
  ASSERT_TRUE(vntest::WriteFile(dir.File("a"), "x"));
  ASSERT_TRUE(vntest::WriteFile(dir.File("b"), "x"));
  const Query::FileIdentity a = Query::FileIdentityOf(dir.File("a").c_str());
  EXPECT_NE(a[1], 0);
  EXPECT_NE(a, Query::FileIdentityOf(dir.File("b").c_str()));
  EXPECT_EQ(a, Query::FileIdentityOf(dir.File("a").c_str()));
  EXPECT_EQ(Query::FileIdentityOf(dir.File("none").c_str()), Query::FileIdentity{});
  EXPECT_EQ(Query::FileIdentityOf(nullptr), Query::FileIdentity{});
}

}  // namespace
