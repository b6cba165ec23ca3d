// The search text a keyword generator makes of a given text rather than of
// a feature's attribute: what a typed name reads as in an index's own form
// (for the English index, upper case and one space between words).
#ifndef VN_KEYWORD_LITERAL_TEXT_H_
#define VN_KEYWORD_LITERAL_TEXT_H_

#include <string>

#include "keyword/keyword_generator.h"

namespace Query {
namespace Internal {

// Runs `generator` on `text` (NUL-terminated, in the current code page) as
// the value of every attribute it reads. False when the generator makes no
// text of it (the generator's answer 1) or the text is too long for an
// attribute (511 bytes and more).
bool GenerateFromText(KeywordGenerator& generator, const char* text, Keyword& out);

// The same, as a UTF-16 string; empty when no text is made.
std::u16string IndexForm(KeywordGenerator& generator, const char* text);

}  // namespace Internal
}  // namespace Query

#endif  // VN_KEYWORD_LITERAL_TEXT_H_
