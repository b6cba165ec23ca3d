// Table runner of the generator tests: one row per attribute value with the
// keyword, marks and answer expected from the named generator.
#ifndef VN_TESTS_KEYWORD_GENERATOR_TABLE_H_
#define VN_TESTS_KEYWORD_GENERATOR_TABLE_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyword/keyword_generator_config.h"
#include "tests/keyword/keyword_test_util.h"
#include "tests/support/fake_query_data_reader.h"

namespace vntest {

struct GeneratorCase {
  const char* value;    // multibyte bytes; null: the attribute is missing
  const char* keyword;  // UTF-8
  const char* marks;    // one 0 or 1 per keyword unit
  int answer;           // 1: no keyword; keyword and marks are not compared
  unsigned codePage = kUtf8;
};

inline void RunGeneratorTable(const char* generatorName, const std::vector<GeneratorCase>& cases) {
  Query::Internal::KeywordGeneratorConfig registry;
  Query::Internal::KeywordGenerator* g = registry.FindGenerator(generatorName, "NAME", nullptr);
  ASSERT_NE(g, nullptr) << generatorName;
  FakeQueryDataReader reader;
  for (size_t i = 0; i < cases.size(); ++i) {
    const GeneratorCase& c = cases[i];
    if (c.value != nullptr) reader.Set(static_cast<uint32_t>(i), "NAME", c.value);
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    const GeneratorCase& c = cases[i];
    SCOPED_TRACE(std::string(generatorName) + " on " +
                 (c.value != nullptr ? "\"" + std::string(c.value) + "\""
                                     : std::string("a missing attribute")));
    CodePageScope codePage(c.codePage);
    const Outcome out = RunGenerator(*g, reader, static_cast<uint32_t>(i));
    EXPECT_EQ(out.answer, c.answer);
    if (c.answer != 0) continue;
    EXPECT_EQ(out.text, c.keyword);
    EXPECT_EQ(out.marks, c.marks);
  }
}

}  // namespace vntest

#endif  // VN_TESTS_KEYWORD_GENERATOR_TABLE_H_
