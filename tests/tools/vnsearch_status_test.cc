// `vnsearch search` says in words why a search's files did not open: on
// stderr, or as the "status" field under --json; a search whose files
// opened prints no such line or field.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "indexset/index_set_manifest.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/tool_runner.h"

namespace {

namespace fs = std::filesystem;
using vntest::FixtureIndex;
using vntest::RunTool;
using vntest::ToolRun;

// Works on a private copy of the fixture's index, so that removing or cutting a file leaves the
// shared index whole for other tests.
class VnsearchStatus : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a tool
    // or an index.
    ASSERT_FALSE(vntest::ToolPath().empty()) << "VN_TOOL names the tool";
    ASSERT_FALSE(FixtureIndex().empty()) << "the fixture's index builds";
    fs::copy(FixtureIndex(), Copy());
  }
  std::string Copy() const { return tmp_.File("index"); }
  // Removes the pinyin suffix index, or cuts it inside its header.
  void Damage(bool remove) const {
    const std::string path = Copy() + "/" + Query::FileName(Query::IndexFile::kPinyinSuffixIndex);
    if (remove)
      fs::remove(path);
    else
      fs::resize_file(path, 8);
  }
  ToolRun Search(bool json) const {
    std::vector<std::string> args = {"search", "--index", Copy(),   "--type",
                                     "road",   "--input", "pinyin", "d"};
    if (json) args.push_back("--json");
    return RunTool(args);
  }

  vntest::TempDir tmp_;
};

TEST_F(VnsearchStatus, WordsForEachFailure) {
  const struct {
    bool remove;
    const char* words;
  } cases[] = {
      {true, "a file the search needs is missing from the index directory"},
      {false, "a file the search needs is damaged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    // The second case needs a whole index again, and fs::copy without options reports an error for
    // a file that already exists, so the damaged copy is removed first.
    fs::remove_all(Copy());
    fs::copy(FixtureIndex(), Copy());
    Damage(c.remove);
    const ToolRun text = Search(false);
    // Files that do not open leave the exit status at 0: the search states the reason but does not
    // count it as a fault.
    EXPECT_EQ(0, text.exitCode);
    EXPECT_EQ(std::string("vnsearch search: ") + c.words + "\n", text.err);
    const ToolRun json = Search(true);
    EXPECT_EQ(0, json.exitCode);
    // Under --json the words move from stderr into the document on stdout.
    EXPECT_EQ("", json.err);
    // The last argument turns exceptions off: text that is not JSON gives a discarded value, which
    // the next check reports together with the output.
    const nlohmann::json doc = nlohmann::json::parse(json.out, nullptr, false);
    ASSERT_TRUE(doc.is_object()) << json.out;
    EXPECT_EQ(c.words, doc.value("status", std::string()));
  }
}

TEST_F(VnsearchStatus, NothingSaidWhenTheFilesOpen) {
  const ToolRun text = Search(false);
  EXPECT_EQ(0, text.exitCode);
  EXPECT_EQ("", text.err);
  const nlohmann::json doc = nlohmann::json::parse(Search(true).out, nullptr, false);
  ASSERT_TRUE(doc.is_object());
  EXPECT_FALSE(doc.contains("status"));
}

}  // namespace
