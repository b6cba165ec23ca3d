// The characters after a Chinese-character keyword and its count when the
// term followers file (ZW_nxt.idx) answers them, against a brute-force scan
// of the source texts, through the exported functions: keywords matched by
// as many names as the file's threshold and by one fewer, the whole map
// (its columns added up) and one category (one column), areas the file does
// not serve, the first 256 followers of 257; and the same answers from a
// copy of the directory without the file and from one whose file is cut.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "indexer/check/index_check.h"
#include "sfx/term_next_file.h"
#include "tests/query/generated_source.h"
#include "tests/query/sample_data_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace Velnar;
using namespace vntest::generated;

constexpr unsigned kCountCap = 4095;
constexpr unsigned kThreshold = 40;

std::string Utf8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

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
    const std::string source = dir.File("source.jsonl");
    std::ofstream out(source);
    for (const Area& a : kAreas) {
      out << "{\"type\":\"area\",\"code\":" << a.code << ",\"parent\":" << a.parent
          << ",\"level\":" << a.level << ",\"name\":\"" << a.name << "\",\"pinyin\":\"" << a.pinyin
          << "\",\"bounds\":[115,38,118,41]}\n";
    }
    for (size_t n = 0; n < features.size(); ++n) out << Json(features[n], n) << "\n";
    out.close();
    Indexer::BuildOptions options;
    options.strict = true;
    options.config.hanziNextThreshold = kThreshold;
    options.config.hanziNextLength = 3;
    summary = Indexer::BuildIndexDirectoryFromFile(source, dir.File("index"), options);
    for (const Feature& f : features) texts.push_back(vntest::Utf16(f.name));
    if (!summary.ok) return;
    namespace fs = std::filesystem;
    for (const char* copy : {"without-next", "cut-next"}) {
      fs::create_directory(dir.File(copy));
      for (const auto& e : fs::directory_iterator(dir.File("index"))) {
        const std::string file = e.path().filename().string();
        if (file != "ZW_nxt.idx" || std::string(copy) == "cut-next")
          fs::copy_file(e.path(), dir.File(copy) + "/" + file);
      }
    }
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

struct Case {
  bool road;
  int32_t area;  // 0: the whole map
  int category;  // points of interest: 0 every category
  const char* label;
};

class HanziNextFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { index_ = new NextFileIndex(); }
  static void TearDownTestSuite() { delete index_; }
  void SetUp() override {
    ASSERT_TRUE(index_->summary.ok) << index_->summary.error;
    h = VNSearchCreate();
  }
  void TearDown() override { VNSearchDestroy(h); }

  void Configure(const Case& c) {
    VNSearchSetSetting(h, vntest::SettingsFor(directory, 0, 50));
    AdaInfo a{};
    a.adminCode = c.area;
    VNSearchSetAdaInfo(h, c.area == 0 ? VN_ADA_LEVEL0 : VN_ADA_LEVEL2, a);
    VNSearchSetPOICategory(h, static_cast<short>(c.category));
    VNSearchSetType(h, c.road ? VN_SEARCH_ROAD : VN_SEARCH_POI);
    vntest::Start(h);
  }

  static std::vector<std::u16string> Admitted(const Case& c) {
    std::vector<std::u16string> out;
    for (size_t i = 0; i < index_->features.size(); ++i) {
      const Feature& f = index_->features[i];
      if (InArea(f.admin, c.area) && f.road == c.road &&
          (c.road || c.category == 0 || f.category == c.category))
        out.push_back(index_->texts[i]);
    }
    return out;
  }

  // Types `keys` a character at a time; every answer must be the scan's.
  void TypeAndCheck(const Case& c, const std::u16string& keys) {
    const std::vector<std::u16string> names = Admitted(c);
    for (size_t n = 1; n <= keys.size(); ++n) {
      const std::u16string typed = keys.substr(0, n);
      const std::vector<std::u16string> terms = vntest::HanziSegments(
          typed, [](const std::u16string& p) { return vntest::Occurrences(index_->texts, p); });
      unsigned count = 0;
      for (const std::u16string& name : names) count += vntest::HoldsInOrder(name, terms);
      const std::u16string expected = vntest::OrderedTermFollowers(names, terms);
      SCOPED_TRACE(::testing::Message() << directory << ": " << c.label << ", " << Utf8(typed)
                                        << ", " << count << " names");
      const vntest::KeyAnswer a = vntest::Step(h, typed);
      EXPECT_EQ(std::min(count, kCountCap), a.resultCount);
      EXPECT_EQ(Utf8(expected), Utf8(a.next));
    }
  }

  static NextFileIndex* index_;
  void* h = nullptr;
  std::string directory = index_->dir.File("index");
};

NextFileIndex* HanziNextFile::index_ = nullptr;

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
        TypeAndCheck(c, k);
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
