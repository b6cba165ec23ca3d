/*
 * Swaps characters for their simplified forms by binary search in one of two sorted pair tables,
 * one unit for one unit and in place, so a text keeps its length.
 */
#include "keyword/hanzi_fold.h"

#include <algorithm>

#include "keyword/keyword_text.h"

namespace Query {
namespace Internal {

namespace {

char16_t Fold(const HanziFoldPair* table, uint32_t count, char16_t c) {
  const HanziFoldPair* end = table + count;
  const HanziFoldPair* at = std::lower_bound(
      table, end, c, [](const HanziFoldPair& p, char16_t v) { return p.from < v; });
  // The search stops at the first pair whose `from` is not below `c`, which may be `end` or
  // another character's pair: with forms 5 and 9, 7 stops at 9 and comes back as 7.
  return at != end && at->from == c ? at->to : c;
}

}  // namespace

char16_t FoldHanzi(char16_t c) { return Fold(kHanziFoldPairs, kHanziFoldPairCount, c); }

char16_t FoldHanziAsDictionary(char16_t c) {
  return Fold(kDictionaryFoldPairs, kDictionaryFoldPairCount, c);
}

void FoldHanziText(char16_t* text, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) text[i] = FoldHanzi(text[i]);
}

void FoldHanziTextAsDictionary(char16_t* text, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) text[i] = FoldHanziAsDictionary(text[i]);
}

void FoldHanziText(Keyword& keyword) { FoldHanziText(keyword.text, TextLength(keyword)); }

void FoldHanziTextAsDictionary(Keyword& keyword) {
  FoldHanziTextAsDictionary(keyword.text, TextLength(keyword));
}

}  // namespace Internal
}  // namespace Query
