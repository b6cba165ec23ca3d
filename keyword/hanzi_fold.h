// Traditional Chinese characters folded to their simplified forms, so that
// a name written 臺北路 and one written 台北路 give one search text.
//
// The table is made at build time from the traditional-to-simplified
// character dictionary of the system's Chinese conversion package
// (keyword/fold_table/make_fold_table.cc; docs/index-set.md, "Folding
// traditional characters", says which characters fold). It holds only
// one 16-bit character to one 16-bit character: a character outside the
// table, a simplified one among them, is kept as it is, and no character
// is ever turned from simplified to traditional. No character of GB2312
// is in the table, not even those the dictionary also lists as
// traditional forms (乾, 於, 後). Every target is a character the table
// does not fold again.
#ifndef VN_KEYWORD_HANZI_FOLD_H_
#define VN_KEYWORD_HANZI_FOLD_H_

#include <cstdint>

#include "keyword/keyword.h"

namespace Query {
namespace Internal {

struct HanziFoldPair {
  char16_t from;  // the traditional form
  char16_t to;    // its simplified form
};

// The table, sorted by `from` (strictly ascending), no pair with from == to.
extern const HanziFoldPair kHanziFoldPairs[];
extern const uint32_t kHanziFoldPairCount;

// The dictionary's every pair, GB2312 forms included (乾 -> 干, 於 -> 于):
// the table of "CHN-hanzi-fold-vordex", kept as 1.0.0 built with it, so
// that a directory of that generator reads its texts as they were written.
extern const HanziFoldPair kDictionaryFoldPairs[];
extern const uint32_t kDictionaryFoldPairCount;

// The simplified form of `c`; `c` itself when the table does not hold it.
char16_t FoldHanzi(char16_t c);
// The same by the dictionary's every pair.
char16_t FoldHanziAsDictionary(char16_t c);

// Folds the first `length` units of `text` in place.
void FoldHanziText(char16_t* text, uint32_t length);
void FoldHanziTextAsDictionary(char16_t* text, uint32_t length);

// Folds the text of `keyword` (its first `length` units).
void FoldHanziText(Keyword& keyword);
void FoldHanziTextAsDictionary(Keyword& keyword);

}  // namespace Internal
}  // namespace Query

#endif  // VN_KEYWORD_HANZI_FOLD_H_
