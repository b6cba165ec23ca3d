// The map file set and the global map file set: opening, reopening only on
// a new path, failure clean-up, and PoiCodeAllowed.
#include "mapdata/map_file_set.h"

#include <gtest/gtest.h>

#include <string>

#include "mapdata/poi_code_allowed.h"
#include "platform/qdx_test_hooks.h"
#include "tests/support/qdx_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// Only the first word, the feature's index, varies between the IDs used here.
_QDX_FEATURE_ID Id(int32_t index) { return _QDX_FEATURE_ID{{index, 7, 0, 0}}; }

// Both paths hold the same bytes, so a switch between them shows only in the current path and the
// call counts, not in the values read.
class MapFileSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Call counts and planned failures belong to the whole process, not to a set, so they are
    // cleared before and after each test.
    QdxResetTestHooks();
    path_ = dir_.File("Poi_Ac.qdx");
    other_ = dir_.File("Ada_POI.qdx");
    ASSERT_TRUE(vntest::WriteFile(path_, vntest::QdxWorkedExample()));
    ASSERT_TRUE(vntest::WriteFile(other_, vntest::QdxWorkedExample()));
  }
  void TearDown() override { QdxResetTestHooks(); }

  vntest::TempDir dir_;
  std::string path_, other_;
};

TEST_F(MapFileSetTest, ReadsAttributesAndFirstPointsOnceOpen) {
  Query::GlobalMapFileSet set;
  char kind[6], code[21], value[301];
  // The starting values show whether a failed FirstPoint writes to the point: lon must still be 1.
  tagLonLat p{1, 2};
  EXPECT_FALSE(set.HasReader());
  EXPECT_FALSE(set.ReadOneAttribute(Id(0), 0, kind, code, value));
  EXPECT_FALSE(set.FirstPoint(Id(0), p));
  EXPECT_EQ(p.lon, 1.0);

  ASSERT_TRUE(set.OpenMapFiles(path_.c_str()));
  EXPECT_TRUE(set.HasReader());
  ASSERT_TRUE(set.ReadOneAttribute(Id(0), 1, kind, code, value));
  EXPECT_STREQ(code, "TEL");
  EXPECT_STREQ(value, "123");
  // Attribute numbers start at 0, so number 2 is past the last attribute of feature 0.
  EXPECT_FALSE(set.ReadOneAttribute(Id(0), 2, kind, code, value));
  ASSERT_TRUE(set.FirstPoint(Id(1), p));
  EXPECT_EQ(p.lon, 116.25);
  EXPECT_EQ(p.lat, 39.5);
  EXPECT_FALSE(set.FirstPoint(Id(2), p));
  EXPECT_EQ(set.CurrentPath(), "");  // OpenMapFiles leaves the path alone
}

TEST_F(MapFileSetTest, UseMapFilesReopensOnlyForANewPath) {
  Query::GlobalMapFileSet set;
  ASSERT_TRUE(set.UseMapFiles(path_.c_str()));
  EXPECT_EQ(set.CurrentPath(), path_);
  EXPECT_EQ(QdxCallCount(QdxCall::kFilesCreate), 1u);
  ASSERT_TRUE(set.UseMapFiles(path_.c_str()));
  // The count stays at 1 because the path is the one already open and its file has not changed;
  // the call succeeds with the existing handles.
  EXPECT_EQ(QdxCallCount(QdxCall::kFilesCreate), 1u);
  ASSERT_TRUE(set.UseMapFiles(other_.c_str()));
  EXPECT_EQ(QdxCallCount(QdxCall::kFilesCreate), 2u);
  // The old pair was released, reader first.
  EXPECT_EQ(QdxCallCount(QdxCall::kReaderDestroy), 1u);
  EXPECT_EQ(QdxCallCount(QdxCall::kFilesDestroy), 1u);
  EXPECT_EQ(set.CurrentPath(), other_);

  // An empty path forgets the current one and fails; the next use reopens.
  EXPECT_FALSE(set.UseMapFiles(""));
  EXPECT_EQ(set.CurrentPath(), "");
  EXPECT_FALSE(set.UseMapFiles(nullptr));
  ASSERT_TRUE(set.UseMapFiles(other_.c_str()));
  // The count goes from 2 to 3, which shows both that the empty and null paths created nothing and
  // that other_ was opened again although it was the last path used.
  EXPECT_EQ(QdxCallCount(QdxCall::kFilesCreate), 3u);
}

TEST_F(MapFileSetTest, EveryFailedStepLeavesNoHandles) {
  struct Step {
    const char* what;
    QdxCall call;
  };
  // Listed in the order an opening goes through them, so each case fails one step later and leaves
  // one more thing to undo.
  const Step steps[] = {{"files create", QdxCall::kFilesCreate},
                        {"open", QdxCall::kFilesOpen},
                        {"reader create", QdxCall::kReaderCreate}};
  for (const Step& s : steps) {
    Query::GlobalMapFileSet set;
    ASSERT_TRUE(set.UseMapFiles(path_.c_str()));
    // Clears the counts of the first, successful opening, so that the checks below see only the
    // switch to other_.
    QdxResetTestHooks();
    QdxFailNext(s.call, 1);
    EXPECT_FALSE(set.UseMapFiles(other_.c_str())) << s.what;
    EXPECT_FALSE(set.HasReader()) << s.what;
    EXPECT_EQ(set.CurrentPath(), "") << s.what;
    char code[21], value[301];
    EXPECT_FALSE(set.ReadOneAttribute(Id(0), 0, nullptr, code, value)) << s.what;
    // Whatever was created was destroyed again.
    const unsigned created =
        QdxCallCount(QdxCall::kFilesCreate) - (s.call == QdxCall::kFilesCreate);
    // The 1 is the old pair, released in the switch. A create call that fails is counted too,
    // hence the subtraction: a failed files create gives 1 - 1 = 0 and one destroy in all, while a
    // failed open or reader create gives 1 and two destroys.
    EXPECT_EQ(QdxCallCount(QdxCall::kFilesDestroy), 1u + created) << s.what;
  }
  // A path with no file fails without any planned failure.
  Query::GlobalMapFileSet set;
  EXPECT_FALSE(set.UseMapFiles(dir_.File("missing.qdx").c_str()));
  EXPECT_FALSE(set.HasReader());
}

TEST(PoiCodeAllowed, RefusesOnlyTheExcludedCategories) {
  for (const char* code : {"P901", "P920", "P922", "P902", "P903", "P904", "P500", "P999"}) {
    EXPECT_FALSE(Query::PoiCodeAllowed(code)) << code;
  }
  // Only the whole code in the same letter case is refused: "P5000" merely begins with "P500",
  // "P50" is shorter, and "p500" differs in case.
  for (const char* code : {"P501", "", "P921", "P899", "P5000", "P50", "p500", "P90"}) {
    EXPECT_TRUE(Query::PoiCodeAllowed(code)) << code;
  }
  // A null code counts as allowed, like the empty one.
  EXPECT_TRUE(Query::PoiCodeAllowed(nullptr));
}

}  // namespace
