// How a composite generator joins the keywords of its parts.
#ifndef VN_KEYWORD_COMPOSITE_KEYWORD_H_
#define VN_KEYWORD_COMPOSITE_KEYWORD_H_

#include "keyword/keyword.h"

namespace Query {
namespace Internal {

// Appends '#' (mark 0) and then the text and marks of `part` to `keyword`.
// Nothing is appended unless keyword.length + 1 < kKeywordCapacity; the
// part's units are cut to what still fits into kKeywordCapacity.
void AppendCompositePart(Keyword& keyword, const Keyword& part);

}  // namespace Internal
}  // namespace Query

#endif  // VN_KEYWORD_COMPOSITE_KEYWORD_H_
