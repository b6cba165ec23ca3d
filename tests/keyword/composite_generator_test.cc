// Composite generators: configuring their parts from '|'-separated names and
// joining the parts' keywords.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "keyword/composite_keyword.h"
#include "keyword/keyword_generator_config.h"
#include "tests/keyword/keyword_test_util.h"
#include "tests/support/fake_query_data_reader.h"

namespace vntest {
namespace {

using Query::Internal::Keyword;
using Query::Internal::KeywordGenerator;
using Query::Internal::KeywordGeneratorConfig;

// Both parts upper-case ASCII letters and mark every unit, which makes the joined keyword easy to
// predict from the two values.
const char kHanziShort[] = "CHN-hanzi-vordex-with-short-name";

// An empty name is fine as long as a '|' ends it, so "|SHORT" is accepted. "FULL|" is refused
// because no text is left for the second part.
TEST(CompositeGeneratorTest, ConfiguresOnePartPerName) {
  struct {
    const char* names;
    bool accepted;
  } const cases[] = {
      {"FULL|SHORT", true},
      {"FULL|SHORT|EXTRA", true},  // text after the last
                                   // part is ignored
      {"|SHORT", true},            // the first part reads the empty name
      {"FULL", false},
      {"FULL|", false},
      {"", false},
  };
  KeywordGeneratorConfig registry;
  for (const auto& c : cases) {
    EXPECT_EQ(registry.FindGenerator(kHanziShort, c.names, nullptr) != nullptr, c.accepted)
        << c.names;
  }
  // The limit of 31 characters holds for each part and not for the whole string: "S|" with 31 more
  // makes 33 and is accepted. These calls also show that earlier refusals do not keep the registry
  // from accepting a good configuration.
  const std::string n31(31, 'N');
  const std::string n32(32, 'N');
  EXPECT_NE(registry.FindGenerator(kHanziShort, ("S|" + n31).c_str(), nullptr), nullptr);
  EXPECT_EQ(registry.FindGenerator(kHanziShort, (n32 + "|S").c_str(), nullptr), nullptr);
  EXPECT_EQ(registry.FindGenerator(kHanziShort, ("S|" + n32).c_str(), nullptr), nullptr);
}

// The marks have one digit per keyword unit, counting each '#'.
struct CompositeCase {
  const char* generator;
  const char* names;
  const char* keyword;
  const char* marks;
  int answer;
};

// Each '#' is marked 0, so no suffix starts at a joint. In "#北京DA学#北DA" the hashes are units 0 and
// 6, which gives 0111110111; the other marks come from the parts themselves.
TEST(CompositeGeneratorTest, JoinsThePartsWithHashes) {
  FakeQueryDataReader reader;
  reader.Set(0, "FULL", "北京Da学");
  reader.Set(0, "SHORT", "北Da");
  // A value under the empty name shows that the first part of "|SHORT" really reads that attribute
  // and is not just skipped.
  reader.Set(0, "", "空");
  reader.Set(0, "EXTRA", "never read");
  const CompositeCase cases[] = {
      {kHanziShort, "FULL|SHORT", "#北京DA学#北DA", "0111110111", 0},
      {kHanziShort, "FULL|SHORT|EXTRA", "#北京DA学#北DA", "0111110111", 0},
      {kHanziShort, "|SHORT", "#空#北DA", "010111", 0},
      // Parts that always answer 0 keep their '#' for a missing value.
      {kHanziShort, "FULL|MISSING", "#北京DA学#", "0111110", 0},
      {kHanziShort, "MISSING|SHORT", "##北DA", "00111", 0},
      {kHanziShort, "MISSING|MISSING", "##", "00", 0},
      {"CHN-hanzi-vordex-with-short-name-v2", "FULL|SHORT", "#北京Da学#北Da", "0111110111", 0},
      {"CHN-pinyin-vordex-with-short-name", "FULL|SHORT", "#D#D", "0101", 0},
  };
  CodePageScope codePage(kUtf8);
  KeywordGeneratorConfig registry;
  for (const CompositeCase& c : cases) {
    SCOPED_TRACE(std::string(c.generator) + " on " + c.names);
    KeywordGenerator* g = registry.FindGenerator(c.generator, c.names, nullptr);
    ASSERT_NE(g, nullptr);
    const Outcome out = RunGenerator(*g, reader, 0, false);
    EXPECT_EQ(out.answer, c.answer);
    EXPECT_EQ(out.text, c.keyword);
    EXPECT_EQ(out.marks, c.marks);
  }
}

// The limit of 256 counts the hashes. With 200 and 100 units, 1 + 200 + 1 leaves 54 for the short
// name. With 254, the first part ends at 255, and a lone '#' in the last place is not written.
TEST(CompositeGeneratorTest, NeverYieldsMoreThan256Units) {
  struct {
    size_t fullUnits;
    size_t shortUnits;
    uint32_t length;
  } const cases[] = {
      {200, 100, 256},  // '#', 200, '#', the first 54 of the short name
      {253, 5, 256},    // '#', 253, '#', 1
      {254, 5, 255},    // no room for a unit after a '#': no '#' either
      {255, 5, 256},
  };
  CodePageScope codePage(kUtf8);
  KeywordGeneratorConfig registry;
  KeywordGenerator* g = registry.FindGenerator(kHanziShort, "FULL|SHORT", nullptr);
  ASSERT_NE(g, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.fullUnits) + "+" + std::to_string(c.shortUnits));
    FakeQueryDataReader reader;
    reader.Set(0, "FULL", std::string(c.fullUnits, 'f'));
    reader.Set(0, "SHORT", std::string(c.shortUnits, 's'));
    const Outcome out = RunGenerator(*g, reader, 0, false);
    EXPECT_EQ(out.answer, 0);
    std::string expected = "#" + std::string(c.fullUnits, 'F');
    // The second part is added only if its '#' and at least one unit fit: after 253 units the text
    // is 254 long and 255 < 256 holds, after 254 units it is 255 long and the test fails.
    if (expected.size() + 1 < 256) {
      expected += "#" + std::string(c.shortUnits, 'S');
    }
    // Only ever cuts: 200 and 100 units make 302 before this line and 256 after it.
    expected.resize(c.length);
    EXPECT_EQ(out.text, expected);
  }
}

// The joining step on its own, with parts that a registered composite
// cannot produce.
TEST(CompositeGeneratorTest, AppendCutsThePartAtTheCapacity) {
  struct {
    uint32_t before;
    uint32_t part;
    uint32_t after;
  } const cases[] = {
      {0, 0, 1},     {0, 256, 256}, {10, 3, 14},   {250, 10, 256},
      {254, 1, 256}, {255, 1, 255}, {256, 1, 256},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + "+" + std::to_string(c.part));
    GuardedKeyword whole;
    whole.keyword.length = c.before;
    for (uint32_t i = 0; i < c.before; ++i) whole.keyword.text[i] = u'w';
    Keyword part;
    part.length = c.part;
    // Different letters for the old text and the part, and marks of 1 throughout the part, make
    // the '#' and its 0 mark stand out from both neighbours.
    for (uint32_t i = 0; i < c.part; ++i) {
      part.text[i] = u'p';
      part.suffixStart[i] = 1;
    }
    Query::Internal::AppendCompositePart(whole.keyword, part);
    EXPECT_TRUE(whole.GuardsIntact());
    // The length must be right before the loop below uses it as its bound.
    ASSERT_EQ(whole.keyword.length, c.after);
    if (c.after > c.before) {
      EXPECT_EQ(whole.keyword.text[c.before], u'#');
      EXPECT_EQ(whole.keyword.suffixStart[c.before], 0);
      for (uint32_t i = c.before + 1; i < c.after; ++i) {
        EXPECT_EQ(whole.keyword.text[i], u'p');
        EXPECT_EQ(whole.keyword.suffixStart[i], 1);
      }
    }
  }
}

}  // namespace
}  // namespace vntest
