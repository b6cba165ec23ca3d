// The text steps of the generators for Latin-alphabet map data: fold case
// and common accents, reduce to upper-case ASCII words, and the long form of
// the parkway abbreviation. Each works in place on the first `length` units
// and never writes past the capacity of the record.
#ifndef VN_KEYWORD_LATIN_RULES_H_
#define VN_KEYWORD_LATIN_RULES_H_

#include "keyword/keyword.h"

namespace Query {
namespace Internal {

// One unit through the case table (109 lower-to-upper pairs: a-z, the
// listed European small letters, Greek alpha-rho and sigma-omega, o grave;
// first match wins) and then the accent table (capitals with grave, acute,
// circumflex, tilde, diaeresis, ring, AE, cedilla, O slash, S and Z caron
// become their base letter; I grave is not folded). Units in neither table
// are returned as they are.
char16_t FoldLatinUnit(char16_t c);

// FoldLatinUnit on every unit.
void FoldLatinLetters(Keyword& keyword);

// Keeps ASCII letters (upper-cased) and, when `keepDigits`, digits. Space,
// tab, line feed, hyphen and, without `keepDigits`, digits are separators:
// each is written as one space unless nothing is written yet or the last
// written unit is a space. Every other unit is dropped. A separator at the
// end leaves one trailing space.
void NormaliseLatin(Keyword& keyword, bool keepDigits);

// Replaces every " Pkwy" (exact case) by " Parkway"; a text that grows
// beyond the capacity is cut there. False, text unchanged, when the text
// holds no " Pkwy".
bool ExpandParkway(Keyword& keyword);

}  // namespace Internal
}  // namespace Query

#endif  // VN_KEYWORD_LATIN_RULES_H_
