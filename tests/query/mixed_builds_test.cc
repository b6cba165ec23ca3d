// The optional files of one build beside the core files of another of the
// same layout (a name renamed to one as long: 东来顺饭庄 to 东来福饭庄), as a
// deploy that copies only the core files over an old directory leaves it:
// the search takes none of them and answers as the renamed source says.
#include <string>

#include <gtest/gtest.h>

#include "tests/query/engine_fixture.h"
#include "tests/support/mixed_builds.h"

namespace {

using namespace Velnar;

// The number of matches of `keys` typed in a point-of-interest search of
// category 1 with `inputMethod`, and whether the page holds `name`.
std::pair<unsigned, bool> Find(const std::string& dir, int inputMethod, const std::u16string& keys,
                               const char* name) {
  void* h = VNSearchCreate();
  VNSearchSetSetting(h, vntest::SettingsFor(dir, inputMethod, 20));
  VNSearchSetAdaInfo(h, VN_ADA_LEVEL0, AdaInfo{});
  VNSearchSetPOICategory(h, 1);
  VNSearchSetType(h, VN_SEARCH_POI);
  vntest::Start(h);
  const vntest::KeyAnswer a = vntest::Step(h, keys);
  SearchResult page[20] = {};
  const short n = VNSearchGetResult(h, page);
  bool held = false;
  for (short i = 0; i < n; ++i) held = held || std::string(page[i].name) == name;
  VNSearchDestroy(h);
  return {a.resultCount, held};
}

TEST(MixedBuilds, OptionalFilesOfASameLayoutBuildAreRefused) {
  vntest::TempDir tmp;
  const std::string mixed = tmp.File("mixed");
  ASSERT_GT(vntest::BuildMixedDirectory(tmp.File("old"), mixed), 10u);

  const std::string gbkNew = vntest::Gbk("东来福饭庄");
  const struct {
    int inputMethod;
    std::u16string keys;
    bool found;
  } cases[] = {
      {0, u"东来福", true}, {0, u"来福", true},     {0, u"来顺", false},
      {3, u"LAIFU", true},  {3, u"LAISHUN", false}, {1, u"DLFFZ", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("input method " + std::to_string(c.inputMethod) + ", keys " +
                 std::to_string(c.keys.size()));
    const auto got = Find(mixed, c.inputMethod, c.keys, gbkNew.c_str());
    EXPECT_EQ(c.found, got.first > 0);
    EXPECT_EQ(c.found, got.second);
  }
}

}  // namespace
