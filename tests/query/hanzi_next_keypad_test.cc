// The characters offered after a Chinese-character keyword (roads and
// points of interest, input method 0) against a brute-force scan of the
// source texts, through the exported functions, on a generated source
// (fixed seed): the characters right after the last term where it
// completes an in-order match of the terms, most names first, ties by
// code, at most 256; with and without an area and a category, at keyword
// lengths 1 to 6, below and at the count's cap. Typed in the directory the
// builder writes, in a copy without the character postings (the suffix
// arrays find the matches) and in one without the name texts (the texts
// regenerated from the map data).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/query/generated_index.h"

namespace {

using namespace vntest::generated;

using Case = HanziCase;

// Two characters followed by 256 and by 257 others (U+4E00 on), the
// names repeated so that the followers lead to one, two or three names;
// and the bare characters, a match at the text's end.
constexpr char16_t kFull = u'鑫', kPast = u'淼';
constexpr unsigned kRepeats[] = {1, 3, 2, 2, 1, 3, 1};

void AddFollowerFamily(std::vector<Feature>& out, char16_t first, unsigned followers) {
  for (unsigned i = 0; i < followers; ++i) {
    const std::u16string name{first, static_cast<char16_t>(0x4E00 + i)};
    for (unsigned r = 0; r < kRepeats[i % 7]; ++r)
      out.push_back({false, 1 + static_cast<int>(i % 3), kDistricts[i % 6], "XinYi", "Xin Yi", "",
                     Utf8(name)});
  }
  out.push_back({false, 2, 110101, "Xin", "Xin", "", Utf8(std::u16string(1, first))});
}

class HanziIndex {
 public:
  HanziIndex() {
    Generator g(20270102);
    for (int i = 0; i < 9000; ++i) features.push_back(g.Random());
    AddFamily(features, "XXXXXXXA", kCountCap + 10);
    AddFollowerFamily(features, kFull, 256);
    AddFollowerFamily(features, kPast, 257);
    summary = BuildGeneratedIndex(dir, features);
    for (const Feature& f : features) texts.push_back(vntest::Utf16(f.name));
    if (!summary.ok) return;
    CopyDirectoryWithout(dir.File("index"), dir.File("without-postings"),
                         [](const std::string& f) { return EndsWith(f, "ZW_chr.idx"); });
    CopyDirectoryWithout(dir.File("index"), dir.File("without-texts"),
                         [](const std::string& f) { return EndsWith(f, "_txt.idx"); });
  }
  // The index directory and its copies.
  std::vector<std::string> Directories() const {
    return {dir.File("index"), dir.File("without-postings"), dir.File("without-texts")};
  }

  vntest::TempDir dir;
  std::vector<Feature> features;
  std::vector<std::u16string> texts;  // the index's texts, in feature order
  Indexer::BuildSummary summary;
};

class HanziNext : public HanziKeypadTest<HanziIndex> {};

TEST_F(HanziNext, EveryCaseAtEveryDepth) {
  const Case cases[] = {
      {true, 0, 0, "roads"},
      {true, 110102, 0, "roads of a district"},
      {true, 310000, 0, "roads of a province"},
      {false, 0, 0, "points of interest"},
      {false, 0, 2, "points of interest of category 2"},
      {false, 110101, 0, "points of interest of a district"},
      {false, 310100, 3, "points of interest of a city, category 3"},
  };
  // Frequent and rare terms, a term repeated, terms apart and a character
  // no name holds.
  const std::u16string keys[] = {u"中山路街里", u"路中山桥市张", u"桥桥街", u"山山山山山山",
                                 u"街中",       u"市里路中山街", u"张北",   u"吴吴吴"};
  for (const std::string& d : index_->Directories()) {
    directory = d;
    for (const Case& c : cases) {
      const std::vector<std::u16string> names = Admitted(c);
      for (const std::u16string& k : keys) {
        Configure(c);
        TypeAndCheck(c, names, k);
      }
      // Keywords read off names of the search, typed from their start and
      // from a later character.
      for (size_t i = 0; i < 6 && i < names.size(); ++i) {
        const std::u16string& name = names[(i * 977) % names.size()];
        Configure(c);
        TypeAndCheck(c, names, name.substr(i % 2 == 0 ? 0 : name.size() / 2));
      }
    }
  }
}

TEST_F(HanziNext, AtMostTheFirst256ByNamesThenCode) {
  // 鑫 is followed by 256 characters, 淼 by 257 (the one left out is the
  // last of those leading to the fewest names); the bare character ends a
  // text and offers nothing.
  const Case cases[] = {{false, 0, 0, "points of interest"},
                        {false, 0, 1, "category 1"},
                        {false, 110000, 0, "a province"}};
  for (const Case& c : cases) {
    const std::vector<std::u16string> names = Admitted(c);
    for (char16_t first : {kFull, kPast}) {
      Configure(c);
      TypeAndCheck(c, names, std::u16string(1, first));
    }
  }
  Configure(cases[0]);
  EXPECT_EQ(256u, vntest::Step(h, std::u16string(1, kFull)).nextCount);
  const vntest::KeyAnswer past = vntest::Step(h, std::u16string(1, kPast));
  ASSERT_EQ(256u, past.nextCount);
  const std::u16string all =
      vntest::OrderedTermFollowers(Admitted(cases[0]), {std::u16string(1, kPast)}, 300);
  ASSERT_EQ(257u, all.size());
  EXPECT_EQ(all.substr(0, 256), past.next);
  // A follower and the text's end: only the follower.
  EXPECT_EQ(0u, vntest::Step(h, std::u16string{kFull, u'\u4e00'}).nextCount);
}

}  // namespace
