// Helpers of the keyword generator tests: run a generator on a guarded
// Keyword and show its text as UTF-8 and its marks as a string of 0 and 1.
#ifndef VN_TESTS_KEYWORD_KEYWORD_TEST_UTIL_H_
#define VN_TESTS_KEYWORD_KEYWORD_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "keyword/keyword.h"
#include "keyword/keyword_generator.h"
#include "platform/code_page.h"

namespace vntest {

// UTF-16 units to UTF-8 (a surrogate is encoded as it stands).
inline std::string Utf8(const char16_t* units, uint32_t n) {
  std::string out;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t c = units[i];
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

inline std::string KeywordText(const Query::Internal::Keyword& k) {
  return Utf8(k.text, k.length < 256 ? k.length : 256);
}

inline std::string Marks(const Query::Internal::Keyword& k) {
  std::string out;
  for (uint32_t i = 0; i < k.length && i < 256; ++i) {
    out += k.suffixStart[i] == 0 ? '0' : k.suffixStart[i] == 1 ? '1' : '?';
  }
  return out;
}

// A Keyword between guard bytes, pre-filled with junk, so that a write past
// the record or a mark written without being asked for shows.
struct GuardedKeyword {
  static constexpr uint8_t kGuard = 0xA5;
  static constexpr uint8_t kJunk = 0x5A;
  uint8_t before[64];
  Query::Internal::Keyword keyword;
  uint8_t after[64];

  GuardedKeyword() {
    std::memset(this, kGuard, sizeof *this);
    std::memset(&keyword, kJunk, sizeof keyword);
  }
  bool GuardsIntact() const {
    for (uint8_t b : before)
      if (b != kGuard) return false;
    for (uint8_t b : after)
      if (b != kGuard) return false;
    return true;
  }
  bool MarksUntouched() const {
    for (uint8_t b : keyword.suffixStart)
      if (b != kJunk) return false;
    return true;
  }
};

struct Outcome {
  int answer;
  std::string text;
  std::string marks;
};

// Runs `g` with marks and without; checks that both agree on answer and
// text, that nothing is written outside the record, and (for single-
// attribute generators, `marksOnlyWhenAsked`) that no mark is written when
// none is asked for.
inline Outcome RunGenerator(Query::Internal::KeywordGenerator& g,
                            Query::Internal::AttributeSource& source, uint32_t nameId,
                            bool marksOnlyWhenAsked = true) {
  GuardedKeyword marked;
  const int answer = g.Generate(source, nameId, marked.keyword, true);
  EXPECT_TRUE(marked.GuardsIntact());
  EXPECT_LE(marked.keyword.length, 256u);
  Outcome out{answer, KeywordText(marked.keyword), Marks(marked.keyword)};

  GuardedKeyword plain;
  EXPECT_EQ(answer, g.Generate(source, nameId, plain.keyword, false));
  EXPECT_TRUE(plain.GuardsIntact());
  EXPECT_EQ(out.text, KeywordText(plain.keyword));
  if (marksOnlyWhenAsked) {
    EXPECT_TRUE(plain.MarksUntouched());
  }
  return out;
}

// Makes one code page current for a test and restores the old one.
class CodePageScope {
 public:
  explicit CodePageScope(unsigned codePage) : saved_(GetCodePage()) {
    EXPECT_TRUE(SetCurrentCodePage(codePage));
  }
  ~CodePageScope() { SetCurrentCodePage(saved_); }

 private:
  unsigned saved_;
};

constexpr unsigned kUtf8 = 65001;
constexpr unsigned kGbk = 936;

}  // namespace vntest

#endif  // VN_TESTS_KEYWORD_KEYWORD_TEST_UTIL_H_
