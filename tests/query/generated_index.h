// What the keypad tests over a generated source (generated_source.h) set up
// alike: the source written as the builder reads it and built strictly,
// copies of the index directory without some of its files, and the test
// fixture of the Chinese-character keypad, which types a keyword a
// character at a time and holds every answer to the scan of the texts.
#ifndef VN_TESTS_QUERY_GENERATED_INDEX_H_
#define VN_TESTS_QUERY_GENERATED_INDEX_H_

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "indexer/builder/index_builder.h"
#include "tests/query/generated_source.h"
#include "tests/query/sample_data_fixture.h"
#include "tests/support/temp_dir.h"

namespace vntest {
namespace generated {

// The most matches a keypad count tells apart (KeypadSearch::kCountCap).
constexpr unsigned kCountCap = 4095;

// UTF-8 of units below U+D800, which is all a generated source holds.
inline std::string Utf8(const std::u16string& s) {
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

// kAreas and `features` written to `dir`/source.jsonl and built strictly
// into `dir`/index, with what `configure` changes of the build's options.
inline Indexer::BuildSummary BuildGeneratedIndex(
    const TempDir& dir, const std::vector<Feature>& features,
    const std::function<void(Indexer::BuildOptions&)>& configure = nullptr) {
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
  if (configure) configure(options);
  return Indexer::BuildIndexDirectoryFromFile(source, dir.File("index"), options);
}

// Whether the file name `name` ends in `ending`.
inline bool EndsWith(const std::string& name, const std::string& ending) {
  return name.size() >= ending.size() &&
         name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
}

// A copy of directory `from` at `to` (made now) without the files whose
// names `leftOut` holds for.
inline void CopyDirectoryWithout(const std::string& from, const std::string& to,
                                 const std::function<bool(const std::string&)>& leftOut) {
  namespace fs = std::filesystem;
  fs::create_directory(to);
  for (const auto& e : fs::directory_iterator(from)) {
    const std::string file = e.path().filename().string();
    if (!leftOut(file)) fs::copy_file(e.path(), to + "/" + file);
  }
}

// The `texts` (in feature order) of the `features` a search of roads or
// points of interest admits: in `area` (0: the whole map) and, for points
// of interest, of `category` (0: every category).
inline std::vector<std::u16string> AdmittedTexts(const std::vector<Feature>& features,
                                                 const std::vector<std::u16string>& texts,
                                                 bool road, int32_t area, int category) {
  std::vector<std::u16string> out;
  for (size_t i = 0; i < features.size(); ++i) {
    const Feature& f = features[i];
    if (InArea(f.admin, area) && f.road == road &&
        (road || category == 0 || f.category == category))
      out.push_back(texts[i]);
  }
  return out;
}

// A search of the Chinese-character keypad: roads or points of interest,
// of an area and a category.
struct HanziCase {
  bool road;
  int32_t area;  // 0: the whole map
  int category;  // points of interest: 0 every category
  const char* label;
};

// The fixture of the Chinese-character keypad tests over an `Index` built
// once for the suite: its `dir` (the directory "index" in it), `features`,
// their `texts` as the index holds them, in feature order, and the build's
// `summary`.
template <typename Index>
class HanziKeypadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { index_ = new Index(); }
  static void TearDownTestSuite() { delete index_; }
  void SetUp() override {
    ASSERT_TRUE(index_->summary.ok) << index_->summary.error;
    h = Velnar::VNSearchCreate();
  }
  void TearDown() override { Velnar::VNSearchDestroy(h); }

  void Configure(const HanziCase& c) {
    Velnar::VNSearchSetSetting(h, SettingsFor(directory, 0, 50));
    Velnar::AdaInfo a{};
    a.adminCode = c.area;
    Velnar::VNSearchSetAdaInfo(h, c.area == 0 ? VN_ADA_LEVEL0 : VN_ADA_LEVEL2, a);
    Velnar::VNSearchSetPOICategory(h, static_cast<short>(c.category));
    Velnar::VNSearchSetType(h, c.road ? VN_SEARCH_ROAD : VN_SEARCH_POI);
    Start(h);
  }

  // The texts of the names the search of `c` admits.
  static std::vector<std::u16string> Admitted(const HanziCase& c) {
    return AdmittedTexts(index_->features, index_->texts, c.road, c.area, c.category);
  }

  // Types `keys` a character at a time (at most six); every answer must be
  // the scan's of `names`: the count up to the cap and the characters in
  // order.
  void TypeAndCheck(const HanziCase& c, const std::vector<std::u16string>& names,
                    const std::u16string& keys) {
    for (size_t n = 1; n <= keys.size() && n <= 6; ++n) {
      const std::u16string typed = keys.substr(0, n);
      const std::vector<std::u16string> terms = HanziSegments(
          typed, [](const std::u16string& p) { return Occurrences(index_->texts, p); });
      unsigned count = 0;
      for (const std::u16string& name : names) count += HoldsInOrder(name, terms);
      const std::u16string expected = OrderedTermFollowers(names, terms);
      SCOPED_TRACE(::testing::Message()
                   << directory << ": " << c.label << ", " << n << " of " << Utf8(keys) << ", "
                   << terms.size() << " terms, " << count << " names");
      const KeyAnswer a = Step(h, typed);
      EXPECT_EQ(std::min(count, kCountCap), a.resultCount);
      EXPECT_EQ(expected.size(), a.nextCount);
      EXPECT_EQ(Utf8(expected), Utf8(a.next));
    }
  }

  static Index* index_;
  void* h = nullptr;
  std::string directory = index_->dir.File("index");  // the one Configure sets
};

template <typename Index>
Index* HanziKeypadTest<Index>::index_ = nullptr;

}  // namespace generated
}  // namespace vntest

#endif  // VN_TESTS_QUERY_GENERATED_INDEX_H_
