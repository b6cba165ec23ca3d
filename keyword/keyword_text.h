// Small helpers over the text of a Keyword, shared by the rule files.
#ifndef VN_KEYWORD_KEYWORD_TEXT_H_
#define VN_KEYWORD_KEYWORD_TEXT_H_

#include <cstdint>

#include "keyword/keyword.h"

namespace Query {
namespace Internal {

// `length`, trusted only up to the capacity of the record.
inline uint32_t TextLength(const Keyword& keyword) {
  return keyword.length < kKeywordCapacity ? keyword.length : kKeywordCapacity;
}

// True when the text is exactly the NUL-terminated `word`.
bool TextEquals(const Keyword& keyword, const char16_t* word);

// Replaces the text by the NUL-terminated `word`, cut at the capacity.
void AssignText(Keyword& keyword, const char16_t* word);

}  // namespace Internal
}  // namespace Query

#endif  // VN_KEYWORD_KEYWORD_TEXT_H_
