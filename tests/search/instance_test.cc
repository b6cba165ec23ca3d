// The exported functions on a null handle and on an instance without an
// engine: defaults, setters and the area rules.
#include <cstring>

#include <gtest/gtest.h>

#include "search/query_factory.h"
#include "velnar/vnsearch.h"

namespace {

using namespace Velnar;

// Outputs are preset to values that no default would give, so a getter that wrote to them despite
// the null handle would be noticed in the checks on the status word, country and level.
TEST(NullHandle, EveryFunctionGivesItsFailureValue) {
  void* h = nullptr;
  tagLonLat pos{1.0, 2.0};
  SEARCH_SETTING setting{};
  unsigned long country = 5;
  VN_AdaLevel level = VN_ADA_LEVEL1;
  AdaInfo ada{};
  short s = 42;
  RoadInfo road{};
  SearchInfo info{};
  SearchResult result{};

  VNSearchDestroy(h);  // nothing happens
  EXPECT_FALSE(VNSearchSetPos(h, pos));
  EXPECT_FALSE(VNSearchGetPos(h, pos));
  EXPECT_FALSE(VNSearchSetSetting(h, setting));
  EXPECT_FALSE(VNSearchGetSetting(h, setting));
  EXPECT_FALSE(VNSearchResultSort(h));
  EXPECT_FALSE(VNSearchSetCountryID(h, 1));
  EXPECT_FALSE(VNSearchGetCountryID(h, country));
  EXPECT_FALSE(VNSearchSetAdaInfo(h, VN_ADA_LEVEL0, ada));
  EXPECT_FALSE(VNSearchGetAdaInfo(h, level, ada));
  EXPECT_FALSE(VNSearchSetPOICategory(h, 3));
  EXPECT_FALSE(VNSearchGetPOICategory(h, s));
  EXPECT_FALSE(VNSearchSetRoadInfo(h, road));
  EXPECT_FALSE(VNSearchGetRoadInfo(h, road));
  EXPECT_FALSE(VNSearchSetType(h, VN_SEARCH_ROAD));
  EXPECT_FALSE(VNSearchGetInfo(h, info));
  EXPECT_EQ(VN_SEARCH_NONE, VNSearchGetStatus(h, s));
  EXPECT_EQ(42, s) << "the status word is not written for a null handle";
  EXPECT_FALSE(VNSearchStop(h));
  EXPECT_FALSE(VNSearchReset(h));
  // Minus one marks the null handle here; a live instance without an engine answers 0 to the same
  // call.
  EXPECT_EQ(-1, VNSearchGetResult(h, &result));
  EXPECT_EQ(-1, VNSearchGetSingleResult(h, result, 0));
  char16_t key[] = u"A";
  EXPECT_FALSE(VNSearchStartNormal(h, key, pos));
  // Unlike the getters, a start or step clears its counts even without a handle. They go back to 9
  // before the step, or the zeros left by the start would satisfy its checks.
  unsigned rc = 9, nc = 9;
  EXPECT_EQ(nullptr, VNSearchStartAdvanced(h, rc, nc));
  EXPECT_EQ(0u, rc);
  EXPECT_EQ(0u, nc);
  rc = nc = 9;
  EXPECT_EQ(nullptr, VNSearchStep(h, key, rc, nc));
  EXPECT_EQ(0u, rc);
  EXPECT_EQ(0u, nc);
  EXPECT_EQ(0, VNSearchGetHouseIDInfo(h, nullptr));
  EXPECT_FALSE(VNSearchLonlatNearestInfo(h, 'A', 100, 10));
  EXPECT_EQ(5u, country) << "outputs stay untouched";
  EXPECT_EQ(VN_ADA_LEVEL1, level);
}

// Each test gets an instance of its own, so no setting carries over to the next. If creation
// fails, the fatal assertion skips the test body and TearDown passes null to the destroy call,
// which accepts it.
class Instance : public ::testing::Test {
 protected:
  void SetUp() override {
    h = VNSearchCreate();
    ASSERT_NE(nullptr, h);
  }
  void TearDown() override { VNSearchDestroy(h); }
  void* h = nullptr;
};

TEST_F(Instance, FreshInstanceHasTheDocumentedDefaults) {
  // The default position lies on the limits of both coordinates. The position searches refuse it,
  // so they cannot run until a position has been set.
  tagLonLat pos{};
  EXPECT_TRUE(VNSearchGetPos(h, pos));
  EXPECT_EQ(180.0, pos.lon);
  EXPECT_EQ(90.0, pos.lat);

  // With no level set the getter fails, and the preset level 2 and code 77 must survive the call.
  VN_AdaLevel level = VN_ADA_LEVEL2;
  AdaInfo ada{};
  ada.adminCode = 77;
  EXPECT_FALSE(VNSearchGetAdaInfo(h, level, ada));
  EXPECT_EQ(VN_ADA_LEVEL2, level);
  EXPECT_EQ(77, ada.adminCode);

  short status = 5;
  // The type is the return value and the status word is a separate output, here overwritten from 5
  // to 0.
  EXPECT_EQ(VN_SEARCH_NONE, VNSearchGetStatus(h, status));
  EXPECT_EQ(0, status);

  SearchResult r{};
  EXPECT_EQ(0, VNSearchGetResult(h, &r));
  EXPECT_EQ(-1, VNSearchGetSingleResult(h, r, 0));
  EXPECT_FALSE(VNSearchStop(h));
  EXPECT_FALSE(VNSearchReset(h));

  short category = 0;
  EXPECT_TRUE(VNSearchGetPOICategory(h, category));
  // No category is -1, not 0, and this value reaches the engine as it stands in a nearest search.
  EXPECT_EQ(-1, category);
  unsigned long country = 9;
  EXPECT_TRUE(VNSearchGetCountryID(h, country));
  EXPECT_EQ(0u, country);

  SEARCH_SETTING setting;
  // The fill pattern makes a byte that the getter leaves unwritten fail the loop below, reserved
  // fields included.
  std::memset(&setting, 0xAB, sizeof setting);
  EXPECT_TRUE(VNSearchGetSetting(h, setting));
  for (size_t i = 0; i < sizeof setting; ++i)
    ASSERT_EQ(0, reinterpret_cast<unsigned char*>(&setting)[i]);
}

// These answers need no engine. Sorting and the info query succeed here but fail on a null handle,
// while the normal start and the house query answer the same in both cases.
TEST_F(Instance, FixedAnswers) {
  char16_t key[] = u"AB";
  EXPECT_FALSE(VNSearchStartNormal(h, key, tagLonLat{1, 1}));
  EXPECT_TRUE(VNSearchResultSort(h));
  EXPECT_EQ(0, VNSearchGetHouseIDInfo(h, nullptr));

  SearchInfo info;
  std::memset(&info, 0x55, sizeof info);
  EXPECT_TRUE(VNSearchGetInfo(h, info));
  for (unsigned char b : info.data) ASSERT_EQ(0, b);
}

// Out-of-range values such as longitude 500, type 8 and category -7 must come back unchanged. A
// setter's success therefore says nothing about whether a search will accept the value.
TEST_F(Instance, SettersStoreWithoutChecks) {
  EXPECT_TRUE(VNSearchSetPos(h, tagLonLat{500.0, -300.0}));
  tagLonLat pos{};
  VNSearchGetPos(h, pos);
  EXPECT_EQ(500.0, pos.lon);
  EXPECT_EQ(-300.0, pos.lat);

  SEARCH_SETTING in{};
  std::strcpy(in.indexPath, "/data/index");
  in.maxResults = 201;
  // A reserved element is set as well, so the comparison covers bytes that have no named meaning.
  in.reserved[3] = 9;
  EXPECT_TRUE(VNSearchSetSetting(h, in));
  SEARCH_SETTING out{};
  VNSearchGetSetting(h, out);
  EXPECT_EQ(0, std::memcmp(&in, &out, sizeof in));

  RoadInfo road{};
  road.roadName[0] = u'X';
  road.reserved[0] = 1;
  EXPECT_TRUE(VNSearchSetRoadInfo(h, road));
  RoadInfo roadOut{};
  VNSearchGetRoadInfo(h, roadOut);
  EXPECT_EQ(0, std::memcmp(&road, &roadOut, sizeof road));

  EXPECT_TRUE(VNSearchSetType(h, static_cast<VN_SearchStatusType>(8)));
  short status = 0;
  EXPECT_EQ(8, VNSearchGetStatus(h, status));
  EXPECT_TRUE(VNSearchSetPOICategory(h, -7));
  short category = 0;
  VNSearchGetPOICategory(h, category);
  EXPECT_EQ(-7, category);
}

TEST_F(Instance, AreaLevelRules) {
  AdaInfo first{};
  first.adminCode = 110000;
  AdaInfo other{};
  other.adminCode = 999;
  VN_AdaLevel level = VN_ADA_NONE;
  AdaInfo out{};

  // Levels 0 to 2 are reported.
  EXPECT_TRUE(VNSearchSetAdaInfo(h, VN_ADA_LEVEL1, first));
  EXPECT_TRUE(VNSearchGetAdaInfo(h, level, out));
  EXPECT_EQ(VN_ADA_LEVEL1, level);
  EXPECT_EQ(110000, out.adminCode);

  // -1 keeps the stored area but reports none.
  EXPECT_TRUE(VNSearchSetAdaInfo(h, VN_ADA_NONE, other));
  EXPECT_FALSE(VNSearchGetAdaInfo(h, level, out));
  EXPECT_TRUE(VNSearchSetAdaInfo(h, VN_ADA_LEVEL0, first));
  EXPECT_TRUE(VNSearchGetAdaInfo(h, level, out));
  EXPECT_EQ(110000, out.adminCode) << "level -1 must not have stored its area";

  // Level 3 stores both, but is not reported.
  EXPECT_TRUE(VNSearchSetAdaInfo(h, static_cast<VN_AdaLevel>(3), other));
  // Clears the 110000 left by the earlier read, so that a zero afterwards proves the failed getter
  // wrote nothing.
  out.adminCode = 0;
  EXPECT_FALSE(VNSearchGetAdaInfo(h, level, out));
  EXPECT_EQ(0, out.adminCode);
  EXPECT_TRUE(VNSearchSetAdaInfo(h, VN_ADA_LEVEL2, first));  // back to a reportable level
  EXPECT_TRUE(VNSearchGetAdaInfo(h, level, out));

  // A country forgets the level.
  EXPECT_TRUE(VNSearchSetAdaInfo(h, VN_ADA_LEVEL1, first));
  // The area set just before was reportable, so the failing getter below is the effect of this
  // call alone.
  EXPECT_TRUE(VNSearchSetCountryID(h, 86));
  EXPECT_FALSE(VNSearchGetAdaInfo(h, level, out));
  unsigned long country = 0;
  EXPECT_TRUE(VNSearchGetCountryID(h, country));
  EXPECT_EQ(86u, country);
}

// Takes the four strings that a query factory receives and gives no engine, which makes a start
// fail at the point of creation.
Velnar::IQuery* NoEngine(const char*, const char*, const char*, const char*) { return nullptr; }

TEST_F(Instance, StartsFailWhenNoEngineCanBeCreated) {
  // The factory is set without a handle and so outlives this instance. It must be put back at the
  // end or later tests would get no engine; the checks in between are non-fatal so that the last
  // line is reached.
  QueryFactory previous = SetQueryFactory(NoEngine);
  VNSearchSetType(h, VN_SEARCH_ROAD);
  unsigned rc = 5, nc = 5;
  EXPECT_EQ(nullptr, VNSearchStartAdvanced(h, rc, nc));
  EXPECT_EQ(0u, rc);
  EXPECT_EQ(0u, nc);
  char16_t key[] = u"A";
  rc = nc = 5;
  EXPECT_EQ(nullptr, VNSearchStep(h, key, rc, nc));
  EXPECT_EQ(0u, rc);
  EXPECT_EQ(0u, nc);
  // A valid position rules out the position check as the cause, leaving the missing engine as the
  // reason for the failure.
  VNSearchSetPos(h, tagLonLat{116.4, 39.9});
  EXPECT_FALSE(VNSearchLonlatNearestInfo(h, 'A', 100, 5));
  SetQueryFactory(previous);
}

}  // namespace
