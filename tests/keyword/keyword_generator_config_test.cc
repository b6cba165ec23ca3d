// The registry: finding generators by name and configuring them from the
// three strings of an index header.
#include "keyword/keyword_generator_config.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "keyword/generator_configuration.h"
#include "tests/keyword/keyword_test_util.h"
#include "tests/support/fake_query_data_reader.h"

namespace vntest {
namespace {

using Query::Internal::KeywordGenerator;
using Query::Internal::KeywordGeneratorConfig;

// Only the names listed here are looked up by the next test, so a newly registered generator stays
// untested until its name is added.
const char* const kRegisteredNames[] = {
    "CHN-hanzi-vordex",
    "CHN-pinyin-vordex",
    "CHN-eng-vordex",
    "CHN-tele-vordex",
    "chn-ada-py",
    "chn-ada-eng",
    "CHN-hanzi-vordex-with-short-name",
    "CHN-pinyin-vordex-with-short-name",
    "CHN-hanzi-vordex-v2",
    "CHN-hanzi-vordex-with-short-name-v2",
    "alpha-latin-digit-prefix",
    "alpha-latin-digit-skip-space",
    "alpha-skip-space---usa-Pkwy",
    "CHN-pinyin-full-vordex",
    "CHN-hanzi-fold-vordex",
    "CHN-hanzi-fold-vordex-with-short-name",
    "CHN-hanzi-fold-gb-vordex",
    "CHN-hanzi-fold-gb-vordex-with-short-name",
};

// One registry serves all the lookups, and each must accept "A|B": the short-name composites need
// two attribute names divided by a bar, and the others take the same string too. Comparing Name()
// catches a lookup that answers with a neighbour, such as the plain generator for its -v2 form.
TEST(KeywordGeneratorConfigTest, FindsEachRegisteredNameAsItself) {
  KeywordGeneratorConfig registry;
  for (const char* name : kRegisteredNames) {
    KeywordGenerator* g = registry.FindGenerator(name, "A|B", nullptr);
    ASSERT_NE(g, nullptr) << name;
    EXPECT_STREQ(g->Name(), name);
  }
}

// A change of case, a trailing space, a bare prefix of a longer name and the empty name each find
// nothing.
TEST(KeywordGeneratorConfigTest, NamesMatchByteForByte) {
  KeywordGeneratorConfig registry;
  const char* const unknown[] = {
      "CHN-ADA-PY",
      "chn-hanzi-vordex",
      "CHN-hanzi-vordex ",
      "CHN-hanzi",
      "alpha-skip-space---usa-pkwy",
      "",
  };
  for (const char* name : unknown) {
    EXPECT_EQ(registry.FindGenerator(name, "NAME", nullptr), nullptr) << name;
  }
  // A null generator name or null attribute names give null instead of being read.
  EXPECT_EQ(registry.FindGenerator(nullptr, "NAME", nullptr), nullptr);
  EXPECT_EQ(registry.FindGenerator("CHN-hanzi-vordex", nullptr, nullptr), nullptr);
}

// The limit is on length alone: 31 characters pass, 32 are refused rather than cut, and an empty
// name is accepted although a null one is not.
TEST(KeywordGeneratorConfigTest, AttributeNamesUpTo31Characters) {
  KeywordGeneratorConfig registry;
  const std::string name31(31, 'N');
  const std::string name32(32, 'N');
  EXPECT_NE(registry.FindGenerator("CHN-eng-vordex", name31.c_str(), nullptr), nullptr);
  EXPECT_EQ(registry.FindGenerator("CHN-eng-vordex", name32.c_str(), nullptr), nullptr);
  EXPECT_NE(registry.FindGenerator("CHN-eng-vordex", "", nullptr), nullptr);
}

// After an optional "qdx-" in either case, up to seven characters must be all digits, while eight
// or more pass unchecked: "123456x" is refused but "1234567x" accepted, and "qdx-abcdefg" is
// refused but "qdx-abcdefgh" accepted. Without its hyphen "qdx" is no prefix, just three letters.
TEST(KeywordGeneratorConfigTest, Parameters) {
  struct {
    const char* parameter;
    bool accepted;
  } const cases[] = {
      {nullptr, true},        {"", true},        {"7", true},        {"qdx-7", true},
      {"QDX-12", true},       {"Qdx-", true},    {"abcdefgh", true}, {"1234567x", true},
      {"qdx-abcdefgh", true}, {"qdx-7a", false}, {"abc", false},     {"123456x", false},
      {"qdx-abcdefg", false}, {"-1", false},     {"qdx", false},
  };
  KeywordGeneratorConfig registry;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameter != nullptr ? c.parameter : "(null)");
    EXPECT_EQ(registry.FindGenerator("CHN-hanzi-vordex", "NAME", c.parameter) != nullptr,
              c.accepted);
    // A composite hands the parameter to each part.
    EXPECT_EQ(registry.FindGenerator("CHN-hanzi-vordex-with-short-name", "NAME|SHORT",
                                     c.parameter) != nullptr,
              c.accepted);
  }
}

// A refused parameter still writes both outputs: "qdx-7a" ends with false and 0 despite its
// prefix. Null touches neither, whereas an empty string resets both.
TEST(KeywordGeneratorConfigTest, ParameterNumberAndPrefix) {
  struct {
    const char* parameter;
    bool accepted;
    bool prefixFlag;
    int32_t parameterNumber;
  } const cases[] = {
      {nullptr, true, true, 42},  // left as they were
      {"", true, false, 0},
      {"0007", true, false, 7},
      {"9999999", true, false, 9999999},
      {"qDx-12", true, true, 12},
      {"qdx-", true, true, 0},
      {"12345678", true, false, 42},  // long: accepted, number unchanged
      {"qdx-7a", false, false, 0},
      {"abc", false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameter != nullptr ? c.parameter : "(null)");
    // Starting from true and 42 tells an output left alone from one set to false or 0; "12345678"
    // clears the flag yet keeps 42.
    bool prefixFlag = true;
    int32_t parameterNumber = 42;
    EXPECT_EQ(Query::Internal::AcceptGeneratorParameter(c.parameter, prefixFlag, parameterNumber),
              c.accepted);
    EXPECT_EQ(prefixFlag, c.prefixFlag);
    EXPECT_EQ(parameterNumber, c.parameterNumber);
  }
}

TEST(KeywordGeneratorConfigTest, ReconfiguringReplacesTheAttributeName) {
  KeywordGeneratorConfig registry;
  FakeQueryDataReader reader;
  reader.Set(0, "NAME", "first");
  reader.Set(0, "OTHER", "second");
  CodePageScope codePage(kUtf8);
  KeywordGenerator* g = registry.FindGenerator("CHN-eng-vordex", "NAME", "1");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(RunGenerator(*g, reader, 0).text, "FIRST");
  // The same pointer comes back, so a second lookup reconfigures the generator that earlier
  // callers still hold.
  ASSERT_EQ(registry.FindGenerator("CHN-eng-vordex", "other", nullptr), g);
  EXPECT_EQ(RunGenerator(*g, reader, 0).text, "SECOND");
  // The name reaches the reader as configured, in lower case, and still finds the value stored
  // under "OTHER".
  EXPECT_EQ(reader.lastAttributeName(), "other");
}

TEST(KeywordGeneratorConfigTest, EachRegistryHasItsOwnGenerators) {
  KeywordGeneratorConfig a;
  KeywordGeneratorConfig b;
  FakeQueryDataReader reader;
  reader.Set(0, "X", "from x");
  reader.Set(0, "Y", "from y");
  CodePageScope codePage(kUtf8);
  // Both are configured before either runs; with a shared instance the second call would make ga
  // read Y as well.
  KeywordGenerator* ga = a.FindGenerator("CHN-hanzi-vordex", "X", nullptr);
  KeywordGenerator* gb = b.FindGenerator("CHN-hanzi-vordex", "Y", nullptr);
  ASSERT_NE(ga, nullptr);
  ASSERT_NE(gb, nullptr);
  EXPECT_NE(ga, gb);
  EXPECT_EQ(RunGenerator(*ga, reader, 0).text, "FROM X");
  EXPECT_EQ(RunGenerator(*gb, reader, 0).text, "FROM Y");
}

}  // namespace
}  // namespace vntest
