// The marking steps shared by the generators: which positions of a keyword
// the index lets a match begin at. Each writes suffixStart for the first
// `length` units only (MarkWordStarts also clears entry 0 of an empty one).
#ifndef VN_KEYWORD_SUFFIX_MARKS_H_
#define VN_KEYWORD_SUFFIX_MARKS_H_

#include "keyword/keyword.h"

namespace Query {
namespace Internal {

// Every position is 1.
void MarkAllPositions(Keyword& keyword);
// Only position 0 is 1 (when the keyword is not empty).
void MarkPrefixOnly(Keyword& keyword);
// Position 0 is 1 when the keyword is not empty (0 when it is); a later
// position is 1 exactly when its unit is not a space (U+0020) and the unit
// before it is.
void MarkWordStarts(Keyword& keyword);

}  // namespace Internal
}  // namespace Query

#endif  // VN_KEYWORD_SUFFIX_MARKS_H_
