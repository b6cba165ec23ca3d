/*
 * Folds characters one by one through a binary search in a sorted table, so the length of a text
 * never changes.
 */
#include "keyword/hanzi_fold.h"

#include <algorithm>

#include "keyword/keyword_text.h"

namespace Query {
namespace Internal {

char16_t FoldHanzi(char16_t c) {
  const HanziFoldPair* end = kHanziFoldPairs + kHanziFoldPairCount;
  const HanziFoldPair* at = std::lower_bound(
      kHanziFoldPairs, end, c, [](const HanziFoldPair& p, char16_t v) { return p.from < v; });
  // lower_bound gives the first pair not below c, which may be a different character or the end.
  return at != end && at->from == c ? at->to : c;
}

void FoldHanziText(char16_t* text, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) text[i] = FoldHanzi(text[i]);
}

void FoldHanziText(Keyword& keyword) { FoldHanziText(keyword.text, TextLength(keyword)); }

}  // namespace Internal
}  // namespace Query
