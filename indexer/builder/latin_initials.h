// The pinyin the builder derives for names without Han characters, so
// that the pinyin-initials and full-pinyin searches find them: each Latin
// word a capitalised syllable ("Goethestraße" -> "Goethestrae", "Unter den
// Linden" -> "Unter Den Linden", typed GOETHESTRAE, G, UDL). The rule
// (docs/source-format.md, "Names without Han characters"):
//
// - Full-width letters, digits and signs are read as their ASCII forms.
// - Every letter is folded as the English index folds it (upper case,
//   accents off: keyword/latin_rules.h); one that does not become A-Z (ß,
//   Greek, Cyrillic) is left out without ending its word; so are the
//   apostrophes ' and ’.
// - A word is a run of letters and digits; any other character (spaces,
//   ASCII signs, the Latin-1 signs U+00A0-U+00BF, U+00D7 and U+00F7,
//   general punctuation U+2000-U+206F, CJK signs U+3000-U+303F) ends it.
// - A word's first letter is upper case, its other letters lower case, so
//   that it gives one initial ("KFC" -> "Kfc"); digits are kept ("7eleven"
//   -> "7Eleven"). Words are joined by one space.
//
// Nothing is derived from a name holding a Han character (the readings of
// indexer/builder/name_romaniser.h serve it), nor from one whose words come
// out empty. Needs no ICU: the builder without it derives these too.
#ifndef VN_INDEXER_BUILDER_LATIN_INITIALS_H_
#define VN_INDEXER_BUILDER_LATIN_INITIALS_H_

#include <string>

namespace Indexer {

// True when the UTF-8 `name` holds a CJK ideograph or radical (U+2E80-
// U+2FDF, U+3005-U+3007, U+3021-U+3029, U+3038-U+303B, U+3400-U+4DBF,
// U+4E00-U+9FFF, U+F900-U+FAFF, U+20000-U+3FFFF).
bool HoldsIdeograph(const std::string& name);

// The pinyin of the UTF-8 `name` from its Latin words, by the rule above;
// empty when it holds an ideograph or no word.
std::string LatinPinyin(const std::string& name);

// The pinyin derived for a name: its Han readings (DerivedPinyin) when it
// holds a Han character, else LatinPinyin.
std::string DerivedPinyinOrLatin(const std::string& name);

}  // namespace Indexer

#endif  // VN_INDEXER_BUILDER_LATIN_INITIALS_H_
