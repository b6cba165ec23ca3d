#include "keyword/suffix_marks.h"

namespace Query {
namespace Internal {

namespace {

// A length read from the record is trusted only up to its capacity.
uint32_t MarkedLength(const Keyword& keyword) {
  return keyword.length < kKeywordCapacity ? keyword.length : kKeywordCapacity;
}

}  // namespace

void MarkAllPositions(Keyword& keyword) {
  const uint32_t n = MarkedLength(keyword);
  for (uint32_t i = 0; i < n; ++i) keyword.suffixStart[i] = 1;
}

void MarkPrefixOnly(Keyword& keyword) {
  const uint32_t n = MarkedLength(keyword);
  for (uint32_t i = 0; i < n; ++i) keyword.suffixStart[i] = 0;
  if (n > 0) keyword.suffixStart[0] = 1;
}

void MarkWordStarts(Keyword& keyword) {
  const uint32_t n = MarkedLength(keyword);
  if (n == 0) {
    keyword.suffixStart[0] = 0;
    return;
  }
  keyword.suffixStart[0] = 1;
  for (uint32_t i = 1; i < n; ++i) {
    keyword.suffixStart[i] = keyword.text[i] != u' ' && keyword.text[i - 1] == u' ' ? 1 : 0;
  }
}

}  // namespace Internal
}  // namespace Query
