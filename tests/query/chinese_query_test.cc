// The engine's simple slots, without index files.
#include "query/chinese_query.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

using namespace Velnar;

class ChineseQueryTest : public ::testing::Test {
 protected:
  // Declared before q because members are initialised in order and q's constructor is handed these
  // buffers. They also outlive q, as members are destroyed in reverse.
  char paths[4][200] = {};
  ChineseQuery q{paths[0], paths[1], paths[2], paths[3]};
};

TEST_F(ChineseQueryTest, SimpleSlots) {
  EXPECT_EQ(1, q.Reserved1(42));
  EXPECT_TRUE(q.Reset());
  EXPECT_TRUE(q.Stop());
  EXPECT_TRUE(q.PrepareNearby());
  // Value-initialised, so adminCode is 0, which SetAdaInfo refuses.
  AdaInfo ada{};
  EXPECT_FALSE(q.SetAdaInfo(VN_ADA_LEVEL0, ada)) << "admin code 0";
  ada.adminCode = 110000;
  EXPECT_TRUE(q.SetAdaInfo(VN_ADA_LEVEL0, ada));
  EXPECT_TRUE(q.SetMaxResults(0));
  EXPECT_TRUE(q.SetMaxResults(300));
  EXPECT_TRUE(q.SetKey(nullptr));
  // 128 characters is the longest key accepted. The temporary string dies at the end of the
  // statement, so its pointer is good only during the call.
  EXPECT_TRUE(q.SetKey(std::u16string(128, u'A').c_str()));
  EXPECT_FALSE(q.SetKey(std::u16string(129, u'A').c_str()));
}

TEST_F(ChineseQueryTest, TypesWithoutASearchDeliverNothing) {
  q.SetType(VN_SEARCH_EMPTY);
  SearchResult r;
  // A fill pattern that shows whether anything is written: GetResult answers 1 here and still
  // leaves the name untouched.
  std::memset(&r, 0x77, sizeof r);
  EXPECT_EQ(1, q.GetResult(&r));
  EXPECT_EQ(0, q.GetSingleResult(r, 0));
  EXPECT_EQ(0x77, static_cast<unsigned char>(r.name[0]));
  // Non-zero at first, so Step must clear both counts even when it returns null.
  unsigned rc = 5, nc = 5;
  EXPECT_EQ(nullptr, q.Step(rc, nc));
  EXPECT_EQ(0u, rc);
  EXPECT_EQ(0u, nc);
}

TEST_F(ChineseQueryTest, KeypadTypesWithoutIndexFilesAnswerZero) {
  // Type 0 has no keypad query before its set-up; the others set one up
  // again at every Step, which finds nothing here.
  for (VN_SearchStatusType t : {VN_SEARCH_ADA, VN_SEARCH_ROAD, VN_SEARCH_CROSSROAD}) {
    q.SetType(t);
    unsigned rc = 5, nc = 5;
    const char16_t* next = q.Step(rc, nc);
    if (t == VN_SEARCH_ADA) {
      EXPECT_EQ(nullptr, next);
    } else {
      // An empty string, not null, so callers must handle both forms of "no next characters".
      ASSERT_NE(nullptr, next) << t;
      EXPECT_EQ(0, next[0]);
    }
    EXPECT_EQ(0u, rc);
    EXPECT_EQ(0u, nc);
    SearchResult r{};
    // 0 here, against 1 for the type without a search.
    EXPECT_EQ(0, q.GetResult(&r));
    EXPECT_EQ(0, q.GetSingleResult(r, 0)) << "before any GetResult";
  }
}

TEST_F(ChineseQueryTest, AreaLevelTwoHasNoAreaSearch) {
  AdaInfo ada{};
  ada.adminCode = 110101;
  q.SetAdaInfo(VN_ADA_LEVEL2, ada);
  EXPECT_FALSE(q.PrepareAda());
  // With the level-two area alone PrepareAda refuses; once a country is set, it succeeds.
  q.SetCountryID(1);
  EXPECT_TRUE(q.PrepareAda());
}

}  // namespace
