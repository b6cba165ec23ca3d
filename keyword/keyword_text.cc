/*
 * Compares and overwrites a keyword's text within its capacity, leaving suffixStart as it was.
 */
#include "keyword/keyword_text.h"

namespace Query {
namespace Internal {

bool TextEquals(const Keyword& keyword, const char16_t* word) {
  const uint32_t n = TextLength(keyword);
  uint32_t i = 0;
  for (; i < n; ++i) {
    // The zero test stops a text containing 0 units from running past the end of `word`.
    if (word[i] == 0 || word[i] != keyword.text[i]) return false;
  }
  return word[i] == 0;
}

void AssignText(Keyword& keyword, const char16_t* word) {
  uint32_t n = 0;
  for (; n < kKeywordCapacity && word[n] != 0; ++n) keyword.text[n] = word[n];
  keyword.length = n;
}

}  // namespace Internal
}  // namespace Query
