// Reading attribute values at the limits of the 512-byte value buffer and
// the 256-unit keyword, and the generators' answers for unreadable values.
#include "keyword/fetch_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "keyword/keyword_generator_config.h"
#include "tests/keyword/keyword_test_util.h"
#include "tests/support/fake_query_data_reader.h"

namespace vntest {
namespace {

using Query::Internal::KeywordGenerator;
using Query::Internal::KeywordGeneratorConfig;

std::string Repeat(const std::string& s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

const char kZhongUtf8[] = "中";       // 3 bytes
const char kZhongGbk[] = "\xD6\xD0";  // 2 bytes

struct LimitCase {
  const char* what;
  bool present;
  std::string value;
  unsigned codePage;
  bool readable;
  std::string text;  // UTF-8, as read (hanzi upper-cases nothing here)
  int engAnswer;     // 1 when unreadable or without ASCII letters
};

TEST(FetchNameTest, ValuesAtTheLimits) {
  const LimitCase cases[] = {
      {"511 bytes, 171 units", true, Repeat(kZhongUtf8, 170) + "A", kUtf8, true,
       Repeat(kZhongUtf8, 170) + "A", 0},
      {"512 bytes", true, Repeat(kZhongUtf8, 170) + "AB", kUtf8, false, "", 1},
      {"511 bytes, 511 units", true, std::string(511, 'A'), kUtf8, false, "", 1},
      {"255 units", true, std::string(255, 'A'), kUtf8, true, std::string(255, 'A'), 0},
      {"256 units", true, std::string(256, 'A'), kUtf8, false, "", 1},
      {"GBK, 255 units", true, Repeat(kZhongGbk, 255), kGbk, true, Repeat(kZhongUtf8, 255), 1},
      {"GBK, 511 bytes, 256 units", true, Repeat(kZhongGbk, 255) + "A", kGbk, false, "", 1},
      {"GBK bytes read as UTF-8", true, Repeat(kZhongGbk, 2), kUtf8, false, "", 1},
      {"empty", true, "", kUtf8, true, "", 1},
      {"missing", false, "", kUtf8, false, "", 1},
  };
  KeywordGeneratorConfig registry;
  KeywordGenerator* hanzi = registry.FindGenerator("CHN-hanzi-vordex", "N", nullptr);
  KeywordGenerator* eng = registry.FindGenerator("CHN-eng-vordex", "N", nullptr);
  KeywordGenerator* latin = registry.FindGenerator("alpha-latin-digit-prefix", "N", nullptr);
  ASSERT_TRUE(hanzi != nullptr && eng != nullptr && latin != nullptr);
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.what);
    CodePageScope codePage(c.codePage);
    FakeQueryDataReader reader;
    if (c.present) reader.Set(7, "N", c.value);

    GuardedKeyword k;
    EXPECT_EQ(Query::Internal::FetchName(reader, 7, "N", k.keyword), c.readable);
    EXPECT_EQ(reader.lastBufferSize(), 512u);
    EXPECT_EQ(KeywordText(k.keyword), c.text);
    EXPECT_TRUE(k.GuardsIntact());
    EXPECT_TRUE(k.MarksUntouched());

    // Unreadable: an empty keyword for the hanzi generator, no keyword for
    // the others; an empty value is a keyword for the Latin generator only.
    const Outcome h = RunGenerator(*hanzi, reader, 7);
    EXPECT_EQ(h.answer, 0);
    EXPECT_EQ(h.text, c.text);
    EXPECT_EQ(RunGenerator(*eng, reader, 7).answer, c.engAnswer);
    EXPECT_EQ(RunGenerator(*latin, reader, 7).answer, c.readable ? 0 : 1);
  }
}

// A reader that only reads, so that several threads may share it.
class ReadOnlyReader : public Query::Internal::AttributeSource {
 public:
  explicit ReadOnlyReader(std::vector<std::string> values) : values_(std::move(values)) {}
  int32_t FeatureCount() override { return static_cast<int32_t>(values_.size()); }
  int32_t ReadAttribute(uint32_t nameId, const char*, char* buffer, uint32_t bufferSize) override {
    if (nameId >= values_.size() || values_[nameId].size() >= bufferSize) {
      return -1;
    }
    std::memcpy(buffer, values_[nameId].c_str(), values_[nameId].size() + 1);
    return static_cast<int32_t>(values_[nameId].size());
  }
  bool FeatureRanges(int32_t, int32_t, Query::Internal::FeatureRangeList& list) override {
    list.Clear();
    return false;
  }

 private:
  const std::vector<std::string> values_;
};

// Generate keeps its state in the caller's record: concurrent calls on one
// generator give each caller its own keyword.
TEST(FetchNameTest, ConcurrentCallsOnOneGeneratorAgree) {
  KeywordGeneratorConfig registry;
  KeywordGenerator* g =
      registry.FindGenerator("CHN-pinyin-vordex-with-short-name", "FULL|SHORT", nullptr);
  ASSERT_NE(g, nullptr);
  ReadOnlyReader reader({"BeiJing DaXue", "ShangHai", "X-ray", "KFC"});
  const char* const expected[] = {"#BJDX#BJDX", "#SH#SH", "#XR#XR", "#KFC#KFC"};
  CodePageScope codePage(kUtf8);
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (uint32_t t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 2000; ++round) {
        Query::Internal::Keyword k;
        if (g->Generate(reader, t, k, true) != 0 || KeywordText(k) != expected[t]) {
          ++wrong[t];
        }
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (uint32_t t = 0; t < 4; ++t) EXPECT_EQ(wrong[t], 0) << expected[t];
}

}  // namespace
}  // namespace vntest
