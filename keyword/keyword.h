// Keyword: the search text a keyword generator makes for one feature.
//
// The suffix index builder and the search regenerate this record from the
// same map attribute through the same generator; an index is searchable only
// when both produce it byte for byte alike, so its layout is fixed.
#ifndef VN_KEYWORD_KEYWORD_H_
#define VN_KEYWORD_KEYWORD_H_

#include <cstdint>

namespace Query {
namespace Internal {

// Capacity of a search text in 16-bit units, and of its marks.
constexpr uint32_t kKeywordCapacity = 256;

struct Keyword {
  // UTF-16 units; only the first `length` are meaningful. Not terminated.
  char16_t text[kKeywordCapacity];
  // 0 to kKeywordCapacity.
  uint32_t length;
  // One per unit of `text`: 1 where the index holds the suffix beginning at
  // that unit, 0 elsewhere. Meaningful only when the generator was asked to
  // mark suffix starts.
  uint8_t suffixStart[kKeywordCapacity];
};

}  // namespace Internal
}  // namespace Query

#endif  // VN_KEYWORD_KEYWORD_H_
