// `vnsearch search --input fullpinyin` on the small china sample
// (scripts/data/prepare.sh small build-sample): real names typed from their
// first syllable and from later ones. Every answer is checked against a
// scan of the sample's source lines; without the sample the test skips.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "indexer/builder/source_parser.h"
#include "tests/query/sample_data_fixture.h"
#include "tests/tools/tool_runner.h"

namespace {

using Indexer::SourceFeature;
using Indexer::SourceLayer;
using nlohmann::json;

// A name of the sample and its full pinyin.
struct Named {
  std::string name;
  vntest::Text text;
};

// Holds one parsed and built sample for the whole suite, since gtest creates a new fixture object
// for each test. A null sample_ means the source file is absent and the tests skip; a sample whose
// build failed makes each test fail with the tool's error text. Features and Check dereference
// sample_ without testing it, so they may run only after SetUp has let the test through.
class VnsearchSample : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string dir = vntest::SampleDirectory();
    const std::string source = dir + "/china.jsonl";
    // Leaving before the allocation keeps sample_ null, which SetUp reads as a reason to skip.
    if (!std::ifstream(source).good()) return;
    sample_ = new Sample;
    Indexer::ReadSourceFile(source, true, sample_->source);
    sample_->index = sample_->dir.File("china");
    const vntest::ToolRun run = vntest::RunTool(
        {"build", source, sample_->index, "--config", dir + "/china.config.json", "--quiet"});
    // The outcome is stored instead of asserted here, so that SetUp can report it in the test that
    // needed the index.
    sample_->built = run.exitCode == 0;
    sample_->buildError = run.err;
  }
  static void TearDownTestSuite() {
    delete sample_;
    sample_ = nullptr;
  }
  void SetUp() override {
    if (sample_ == nullptr) {
      GTEST_SKIP() << "no sample in " << vntest::SampleDirectory()
                   << ": run scripts/data/prepare.sh small build-sample first";
    }
    ASSERT_TRUE(sample_->built) << sample_->buildError;
  }

  // Selects by layer and by the beginning of the category code; the empty default prefix accepts
  // every category. Features that share a name each keep an entry, which the counts in Check
  // depend on.
  static std::vector<Named> Features(SourceLayer layer, const std::string& codePrefix = "") {
    std::vector<Named> out;
    for (const SourceFeature& f : sample_->source.features)
      if (f.layer == layer && f.category.compare(0, codePrefix.size(), codePrefix) == 0)
        out.push_back({f.name, vntest::MarkSyllables(vntest::Attr(f, "pnm"))});
    return out;
  }

  // Runs the search and checks the last keystroke's matches and followers
  // and the names delivered against the scan of `names`.
  static void Check(std::vector<std::string> args, const std::vector<Named>& names,
                    const std::string& keys) {
    SCOPED_TRACE(keys);
    // The tool gets the keys as written, lower case included, while the scan below uses their
    // capitals.
    args.insert(args.end(), {"--index", sample_->index, "--input", "fullpinyin", "--json", keys});
    const vntest::ToolRun run = vntest::RunTool(args);
    ASSERT_EQ(0, run.exitCode) << run.err;
    const json doc = json::parse(run.out, nullptr, false);
    ASSERT_TRUE(doc.is_object()) << run.out;
    std::u16string typed;
    // Capitals lie 32 below the small letters in ASCII, so 'w' (119) becomes 'W' (87); other
    // characters pass unchanged.
    for (char c : keys) typed.push_back(static_cast<char16_t>(c >= 'a' && c <= 'z' ? c - 32 : c));
    std::multiset<std::string> expected;  // names repeat (roads of two counties)
    std::set<char16_t> next;
    // Names are scanned one at a time, so a non-zero count means that this very name matches; all
    // calls share one set of followers.
    for (const Named& n : names)
      if (vntest::Scan({n.text}, typed, &next) != 0) expected.insert(n.name);
    // Guards against a keyword that matches nothing, for which an empty answer would look correct.
    ASSERT_FALSE(expected.empty()) << "a keyword that finds something";
    // One entry for the empty keyword and one per key: "JIE" gives four.
    ASSERT_EQ(keys.size() + 1, doc["keystrokes"].size());
    const json& last = doc["keystrokes"].back();
    EXPECT_EQ(expected.size(), last["matches"].get<size_t>());
    std::string followers;
    for (const json& k : last["next"]) followers += k.get<std::string>();
    std::string scanned;
    for (char16_t c : next) scanned.push_back(static_cast<char>(c));  // ASCII letters and digits
    // The scanned followers come out of a std::set in ascending order, so the tool's, which may be
    // ordered differently, are sorted before comparing.
    std::sort(followers.begin(), followers.end());
    EXPECT_EQ(scanned, followers);
    std::multiset<std::string> delivered;
    for (const json& r : doc["results"]) delivered.insert(r["name"].get<std::string>());
    // At most 20 results are delivered. Up to that number the names must agree exactly, repeats
    // included; beyond it the 20 must be a subset of the scan's names, and a name delivered twice
    // must also be expected twice. std::includes needs sorted ranges, which multisets provide.
    if (expected.size() <= 20) {
      EXPECT_EQ(expected, delivered);
    } else {
      EXPECT_EQ(20u, delivered.size());
      EXPECT_TRUE(
          std::includes(expected.begin(), expected.end(), delivered.begin(), delivered.end()));
    }
  }

  struct Sample {
    vntest::TempDir dir;
    Indexer::SourceData source;
    std::string index, buildError;
    bool built = false;
  };
  static Sample* sample_;
};

VnsearchSample::Sample* VnsearchSample::sample_ = nullptr;

TEST_F(VnsearchSample, RoadsAndPointsOfInterestFromAnySyllable) {
  const std::vector<Named> roads = Features(SourceLayer::kRoad);
  // The same names are entered from their first syllable and from later ones, down to the single
  // closing syllable that many roads share.
  for (const char* keys : {"wenhuajie", "HUAJIE", "FENGHUANGBEIJIE", "BEIJIE", "JIE", "LU"}) {
    Check({"search", "--type", "road"}, roads, keys);
  }
  // Towns and streets (category 7).
  const std::vector<Named> towns = Features(SourceLayer::kPoi, "P7");
  for (const char* keys : {"FENGHUANGBEIJIEJIEDAO", "JIEDAO", "ZHEN", "XIANG"}) {
    Check({"search", "--type", "poi", "--category", "7"}, towns, keys);
  }
}

TEST_F(VnsearchSample, AreasFromAnySyllable) {
  std::vector<Named> provinces, cities;
  // Cities are limited to the children of 640000, because the searches below pass that code as
  // their area and the scan must cover the same set.
  for (const Indexer::SourceArea& a : sample_->source.areas) {
    if (a.level == 0) provinces.push_back({a.name, vntest::MarkSyllables(a.pinyin)});
    if (a.level == 1 && a.parentCode == 640000)
      cities.push_back({a.name, vntest::MarkSyllables(a.pinyin)});
  }
  for (const char* keys : {"NINGXIA", "HUIZUZIZHIQU"})
    Check({"search", "--type", "ada"}, provinces, keys);
  for (const char* keys : {"YINCHUANSHI", "ZHONG", "SHI"}) {
    Check({"search", "--type", "ada", "--area", "640000"}, cities, keys);
  }
}

}  // namespace
