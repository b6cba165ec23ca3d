// The characters after a Chinese-character keyword and its count when the
// term followers file (ZW_nxt.idx) answers them, against a brute-force scan
// of the source texts, through the exported functions: keywords matched by
// as many names as the file's threshold and by one fewer, the whole map
// (its columns added up) and one category (one column), areas the file does
// not serve, the first 256 followers of 257; and the same answers from a
// copy of the directory without the file and from one whose file is cut.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "indexer/check/index_check.h"
#include "sfx/term_next_file.h"
#include "tests/query/generated_index.h"

namespace {

using namespace vntest::generated;

using Case = HanziCase;

constexpr unsigned kThreshold = 40;

// 焱 in exactly kThreshold names, 垚 in one fewer, each followed by 林 and
// then by one of three characters, over the categories and districts;
// 淼 followed by 257 characters, in one to three names each.
constexpr char16_t kAt = u'焱', kBelow = u'垚', kWide = u'淼';

void AddCounted(std::vector<Feature>& out, char16_t first, unsigned names) {
  const char16_t third[] = {u'东', u'西', u'南'};
  for (unsigned i = 0; i < names; ++i) {
    const std::u16string name{first, u'林', third[i % 3], static_cast<char16_t>(u'一' + i % 5)};
    out.push_back({i % 4 == 0, 1 + static_cast<int>(i % 3), kDistricts[i % 6], "YanLin", "Yan Lin",
                   "", Utf8(name)});
  }
}

void AddWide(std::vector<Feature>& out) {
  const unsigned repeats[] = {1, 3, 2, 2, 1, 3, 1};
  for (unsigned i = 0; i < 257; ++i) {
    const std::u16string name{kWide, static_cast<char16_t>(0x4E00 + i)};
    for (unsigned r = 0; r < repeats[i % 7]; ++r)
      out.push_back({false, 1 + static_cast<int>(i % 3), kDistricts[i % 6], "MiaoYi", "Miao Yi", "",
                     Utf8(name)});
  }
}

class NextFileIndex {
 public:
  NextFileIndex() {
    Generator g(20270103);
    for (int i = 0; i < 3000; ++i) features.push_back(g.Random());
    AddCounted(features, kAt, kThreshold);
    AddCounted(features, kBelow, kThreshold - 1);
    AddWide(features);
    summary = BuildGeneratedIndex(dir, features, [](Indexer::BuildOptions& options) {
      options.config.hanziNextThreshold = kThreshold;
      options.config.hanziNextLength = 3;
    });
    for (const Feature& f : features) texts.push_back(vntest::Utf16(f.name));
    if (!summary.ok) return;
    CopyDirectoryWithout(dir.File("index"), dir.File("without-next"),
                         [](const std::string& f) { return f == "ZW_nxt.idx"; });
    CopyDirectoryWithout(dir.File("index"), dir.File("cut-next"),
                         [](const std::string&) { return false; });
    namespace fs = std::filesystem;
    const std::string cut = dir.File("cut-next/ZW_nxt.idx");
    fs::resize_file(cut, fs::file_size(cut) - 1);
  }
  std::vector<std::string> Directories() const {
    return {dir.File("index"), dir.File("without-next"), dir.File("cut-next")};
  }

  vntest::TempDir dir;
  std::vector<Feature> features;
  std::vector<std::u16string> texts;
  Indexer::BuildSummary summary;
};

class HanziNextFile : public HanziKeypadTest<NextFileIndex> {};

TEST_F(HanziNextFile, HoldsTheKeywordsFromTheThresholdOn) {
  Query::Internal::TermNextFile file;
  Query::Utility::FileDataReader index;
  ASSERT_TRUE(index.Open(index_->dir.File("index/ZW_sfx.idx").c_str()).ok());
  ASSERT_TRUE(file.Open(index_->dir.File("index/ZW_nxt.idx").c_str(), index).ok());
  EXPECT_EQ(kThreshold, file.Threshold());
  struct Held {
    std::u16string keyword;
    bool held;
  };
  // 焱 and 焱林 have kThreshold names, 焱林东 a third of them; 垚 one fewer;
  // 淼 more than kThreshold, and a fourth unit is past the file's length.
  const Held cases[] = {{{kAt}, true},
                        {{kAt, u'林'}, true},
                        {{kAt, u'林', u'东'}, false},
                        {{kBelow}, false},
                        {{kBelow, u'林'}, false},
                        {{kWide}, true},
                        {{kAt, u'林', u'东', u'一'}, false}};
  for (const Held& c : cases) {
    SCOPED_TRACE(Utf8(c.keyword));
    bool held = false;
    uint32_t count = 0;
    std::vector<char16_t> next;
    ASSERT_TRUE(file.Answer(c.keyword.data(), static_cast<uint32_t>(c.keyword.size()), {0}, 256,
                            kCountCap, held, count, next));
    EXPECT_EQ(c.held, held);
  }
}

TEST_F(HanziNextFile, AnswersAsTheScanWithAndWithoutTheFile) {
  const Case cases[] = {
      {true, 0, 0, "roads"},
      {false, 0, 0, "points of interest (every column)"},
      {false, 0, 1, "points of interest of category 1"},
      {false, 0, 3, "points of interest of category 3"},
      {false, 110101, 0, "points of interest of a district"},
      {false, 310000, 2, "points of interest of a province, category 2"},
  };
  const std::u16string keys[] = {{kAt, u'林', u'东', u'一'},
                                 {kBelow, u'林', u'西'},
                                 {kWide, u'丁'},
                                 u"中山路",
                                 u"山山街",
                                 {kAt, u'一'}};
  for (const std::string& d : index_->Directories()) {
    directory = d;
    for (const Case& c : cases) {
      for (const std::u16string& k : keys) {
        Configure(c);
        TypeAndCheck(c, Admitted(c), k);
      }
    }
  }
}

TEST_F(HanziNextFile, TheFirst256Of257Followers) {
  Configure({false, 0, 0, "points of interest"});
  const vntest::KeyAnswer a = vntest::Step(h, std::u16string(1, kWide));
  const std::u16string all =
      vntest::OrderedTermFollowers(Admitted({false, 0, 0, ""}), {std::u16string(1, kWide)}, 300);
  ASSERT_EQ(257u, all.size());
  EXPECT_EQ(Utf8(all.substr(0, 256)), Utf8(a.next));
}

TEST_F(HanziNextFile, TheCheckPassesTheFileAndRefusesItCut) {
  for (bool deep : {false, true}) {
    const VnBase::Status ok =
        Indexer::CheckIndexDirectory(index_->dir.File("index"), nullptr, deep);
    EXPECT_TRUE(ok.ok()) << ok.file() << ": " << ok.message();
  }
  const VnBase::Status cut =
      Indexer::CheckIndexDirectory(index_->dir.File("cut-next"), nullptr, false);
  EXPECT_FALSE(cut.ok());
  EXPECT_EQ("ZW_nxt.idx", cut.file());
}

}  // namespace
