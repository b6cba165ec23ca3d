// The index set a keypad search opens at its start stays open across its
// keystrokes; a start opens it again, so files replaced on disk are seen
// then, and settings changed between keystrokes are followed at once.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "tests/query/engine_fixture.h"

namespace {

using namespace Velnar;

// One area and `roads` roads whose pinyin initials all begin with Z.
std::string Source(int roads) {
  std::string s =
      "{\"type\":\"area\",\"code\":110000,\"level\":0,\"name\":\"北京市\",\"pinyin\":"
      "\"BeiJingShi\","
      "\"bounds\":[115,39,117,41]}\n";
  for (int i = 0; i < roads; ++i)
    s += "{\"type\":\"feature\",\"layer\":\"road\",\"name\":\"中路\",\"admin\":110000,\"lon\":116."
         "1,\"lat\":40,"
         "\"attributes\":{\"pnm\":\"ZhongLu\",\"ENM\":\"Zhong Road\"}}\n";
  return s;
}

const char* const kFiles[] = {"Poi_Ac.qdx", "Poi_Ac.fid", "query.ada",   "PY_sfx.idx", "PY.pad",
                              "name.rnk",   "ZW_sfx.idx", "ENG_sfx.idx", "ENG.pad",    "enm.rnk"};

class IndexSetReuse : public ::testing::Test {
 protected:
  void SetUp() override {
    Indexer::BuildOptions options;
    options.strict = true;
    for (int roads : {2, 5}) {
      const Indexer::BuildSummary s = Indexer::BuildIndexDirectoryFromText(
          Source(roads), dir.File("roads" + std::to_string(roads)), options);
      ASSERT_TRUE(s.ok) << s.error;
    }
    h = VNSearchCreate();
  }
  void TearDown() override { VNSearchDestroy(h); }

  void Use(const std::string& directory) {
    VNSearchSetSetting(h, vntest::SettingsFor(dir.File(directory), 1, 20));
    VNSearchSetType(h, VN_SEARCH_ROAD);
  }

  vntest::TempDir dir;
  void* h = nullptr;
};

TEST_F(IndexSetReuse, ReplacedFilesAreSeenAtTheNextStart) {
  Use("roads2");
  vntest::Start(h);
  EXPECT_EQ(2u, vntest::Step(h, u"ZL").resultCount);
  // Every file of the set replaced by the other set's, as a map update
  // would: the keystrokes of this search may go on with the open files;
  // the next start sees the new ones.
  for (const char* f : kFiles)
    ASSERT_EQ(0, std::rename(dir.File(std::string("roads5/") + f).c_str(),
                             dir.File(std::string("roads2/") + f).c_str()))
        << f;
  vntest::Step(h, u"Z");
  EXPECT_EQ(5u, vntest::Start(h).resultCount);
  EXPECT_EQ(5u, vntest::Step(h, u"ZL").resultCount);
  SearchResult r[20] = {};
  EXPECT_EQ(5, VNSearchGetResult(h, r));
}

TEST_F(IndexSetReuse, SettingsChangedBetweenKeystrokesAreFollowed) {
  Use("roads2");
  vntest::Start(h);
  EXPECT_EQ(2u, vntest::Step(h, u"Z").resultCount);
  Use("roads5");  // without a new start
  EXPECT_EQ(5u, vntest::Step(h, u"ZL").resultCount);
  // English input from the next keystroke on.
  SEARCH_SETTING english = vntest::SettingsFor(dir.File("roads5"), 2, 20);
  VNSearchSetSetting(h, english);
  const vntest::KeyAnswer a = vntest::Step(h, u"ZHONG");
  EXPECT_EQ(5u, a.resultCount);
  EXPECT_EQ(u" ", a.next);
}

TEST_F(IndexSetReuse, ResultsOfAnEarlierKeystrokeAreNotDeliveredSingly) {
  // A step empties the results of the previous keyword until they are
  // asked for again.
  Use("roads5");
  vntest::Start(h);
  vntest::Step(h, u"ZL");
  SearchResult r[20] = {};
  ASSERT_EQ(5, VNSearchGetResult(h, r));
  vntest::Step(h, u"ZLX");
  SearchResult one{};
  EXPECT_EQ(0, VNSearchGetSingleResult(h, one, 0));
  EXPECT_EQ(0, VNSearchGetResult(h, r));
}

}  // namespace
