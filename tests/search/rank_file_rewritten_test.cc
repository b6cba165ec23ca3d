// A rank file rewritten with other ranks of the same size under an index
// directory built with page minima: the minima hold the old ranks, so the
// search must not take them. Every page VNSearchGetResult delivers equals
// the page of a copy of the directory without page minima (read whole),
// for the empty keyword and keywords of one and two keys of every input
// method whose index is ordered by name.rnk or enm.rnk. Minima stamped as
// if written for the new ranks are taken, and their old keys then show.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "indexer/builder/index_builder.h"
#include "indexer/builder/synthetic_source.h"
#include "sfx/char_postings_format.h"
#include "tests/indexer/builder/index_builder_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "velnar/vnsearch.h"

namespace {

namespace fs = std::filesystem;
using namespace Velnar;

constexpr int kPage = 10;

// The delivered page, each record as its name and position.
std::vector<std::string> Page(void* h) {
  std::vector<SearchResult> records(kPage);
  const short n = VNSearchGetResult(h, records.data());
  std::vector<std::string> out;
  for (short i = 0; i < n; ++i) {
    const SearchResult& r = records[static_cast<size_t>(i)];
    std::ostringstream s;
    s.precision(12);
    s << r.name << " @" << r.lon << "," << r.lat;
    out.push_back(s.str());
  }
  return out;
}

// One search instance over an index directory, for points of interest of
// the whole map typed with `inputMethod`.
class Search {
 public:
  Search(const std::string& directory, int inputMethod) : h_(VNSearchCreate()) {
    SEARCH_SETTING s;
    std::memset(&s, 0, sizeof s);
    std::snprintf(s.indexPath, sizeof s.indexPath, "%s", directory.c_str());
    std::snprintf(s.mapPath, sizeof s.mapPath, "%s/Poi_Ac.qdx", directory.c_str());
    s.inputMethod = inputMethod;
    s.maxResults = kPage;
    VNSearchSetSetting(h_, s);
    AdaInfo a{};
    VNSearchSetAdaInfo(h_, VN_ADA_LEVEL0, a);
    VNSearchSetPOICategory(h_, 0);
    VNSearchSetType(h_, VN_SEARCH_POI);
  }
  ~Search() { VNSearchDestroy(h_); }
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;

  // Starts (the empty keyword) or steps to `keyword`: the keys that may
  // follow, the match count into `count`.
  std::u16string Type(const std::u16string& keyword, unsigned& count) {
    unsigned n = 0;
    std::u16string k = keyword;
    const char16_t* next =
        keyword.empty() ? VNSearchStartAdvanced(h_, count, n) : VNSearchStep(h_, &k[0], count, n);
    return next != nullptr ? std::u16string(next) : std::u16string();
  }
  std::vector<std::string> Page() { return ::Page(h_); }

 private:
  void* h_;
};

// `bytes` put in place of the file at `path` as a new file (a map
// installed again).
bool Replace(const std::string& path, const std::string& bytes) {
  return vntest::WriteFile(path + ".new", bytes) &&
         std::rename((path + ".new").c_str(), path.c_str()) == 0;
}

class RankFileRewritten : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new vntest::TempDir();
    std::ostringstream source;
    if (!Indexer::WriteSyntheticSourceFromText(vntest::BuilderFixtureText(), 3000, 7, source).ok)
      return;
    Indexer::BuildOptions options;
    if (!Indexer::BuildIndexDirectoryFromText(source.str(), Minima(), options).ok) return;
    fs::create_directory(Whole());
    for (const auto& e : fs::directory_iterator(Minima())) {
      const std::string name = e.path().filename().string();
      if (name.size() < 8 || name.compare(name.size() - 8, 8, "_min.idx") != 0)
        fs::copy_file(e.path(), Whole() + "/" + name);
    }
    built_ = fs::exists(Minima() + "/PY_min.idx") && !fs::exists(Whole() + "/PY_min.idx");
  }
  static void TearDownTestSuite() { delete dir_; }
  static std::string Minima() { return dir_->File("minima"); }
  static std::string Whole() { return dir_->File("whole"); }

  // Copies of both directories, of `name`.
  static std::string Copy(const std::string& from, const std::string& name) {
    const std::string to = dir_->File(name);
    fs::copy(from, to);
    return to;
  }

  // The rank file `name` of `dirs` given its ranks in reverse id order:
  // the same size, other ranks.
  static void ReverseRanks(const std::vector<std::string>& dirs, const std::string& name) {
    const std::string before = vntest::ReadAll(Minima() + "/" + name);
    ASSERT_GE(before.size(), 8u);
    std::string after(before.size(), '\0');
    const size_t ranks = before.size() / 4;
    for (size_t i = 0; i < ranks; ++i)
      vntest::PutU32At(after, 4 * i, vntest::U32At(before, 4 * (ranks - 1 - i)));
    ASSERT_NE(before, after);
    for (const std::string& d : dirs) ASSERT_TRUE(Replace(d + "/" + name, after));
  }

  // Every page minima file of `dir` that names a rank file given the
  // stamp of that file's content now (docs/formats/page_minima.md: the
  // stamp at 32, the name at 40).
  static void Restamp(const std::string& dir) {
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string path = e.path().string();
      if (path.size() < 8 || path.compare(path.size() - 8, 8, "_min.idx") != 0) continue;
      std::string b = vntest::ReadAll(path);
      const std::string rank = b.substr(40, 16).c_str();
      if (rank.empty()) continue;
      const std::string r = vntest::ReadAll(dir + "/" + rank);
      const uint64_t stamp = Query::Internal::CharPostingsFormat::Stamp(
          reinterpret_cast<const uint8_t*>(r.data()), r.size());
      vntest::PutU32At(b, 32, static_cast<uint32_t>(stamp));
      vntest::PutU32At(b, 36, static_cast<uint32_t>(stamp >> 32));
      ASSERT_TRUE(Replace(path, b));
    }
  }

  // Pages of both directories for the empty keyword and every keyword of
  // one and two keys the first answers offer: `compared` those of more
  // matches than a page holds, `differ` those whose pages differ.
  static void ComparePages(const std::string& withMinima, const std::string& readWhole,
                           int inputMethod, unsigned& compared, unsigned& differ) {
    Search minima(withMinima, inputMethod), whole(readWhole, inputMethod);
    std::vector<std::u16string> keywords = {u""};
    for (size_t k = 0; k < keywords.size(); ++k) {
      const std::u16string keyword = keywords[k];
      unsigned count = 0, wholeCount = 0;
      const std::u16string next = minima.Type(keyword, count);
      EXPECT_EQ(whole.Type(keyword, wholeCount), next);
      EXPECT_EQ(wholeCount, count);
      compared += count > kPage;
      differ += whole.Page() != minima.Page();
      if (keyword.size() < 2)
        for (char16_t c : next) keywords.push_back(keyword + c);
    }
  }

  static vntest::TempDir* dir_;
  static bool built_;
};
vntest::TempDir* RankFileRewritten::dir_ = nullptr;
bool RankFileRewritten::built_ = false;

// Chinese characters (the empty keyword: no keys offered), pinyin
// initials, English, full pinyin.
constexpr int kMethods[] = {0, 1, 2, 3};

TEST_F(RankFileRewritten, PagesAreThoseReadWhole) {
  ASSERT_TRUE(built_);
  const std::string minima = Copy(Minima(), "refused"), whole = Copy(Whole(), "refused-whole");
  ReverseRanks({minima, whole}, "name.rnk");
  ReverseRanks({minima, whole}, "enm.rnk");
  if (HasFatalFailure()) return;
  for (int method : kMethods) {
    SCOPED_TRACE("input method " + std::to_string(method));
    unsigned compared = 0, differ = 0;
    ComparePages(minima, whole, method, compared, differ);
    EXPECT_GT(compared, 0u) << "no keyword matched more names than a page holds";
    EXPECT_EQ(0u, differ) << "pages from page minima of other ranks";
  }
}

TEST_F(RankFileRewritten, MinimaStampedForTheNewRanksAreTaken) {
  ASSERT_TRUE(built_);
  const std::string minima = Copy(Minima(), "taken"), whole = Copy(Whole(), "taken-whole");
  ReverseRanks({minima, whole}, "name.rnk");
  ReverseRanks({minima, whole}, "enm.rnk");
  Restamp(minima);
  if (HasFatalFailure()) return;
  for (int method : kMethods) {
    SCOPED_TRACE("input method " + std::to_string(method));
    unsigned compared = 0, differ = 0;
    ComparePages(minima, whole, method, compared, differ);
    EXPECT_GT(differ, 0u) << "no page from the minima's old keys: they were not taken";
  }
}

}  // namespace
