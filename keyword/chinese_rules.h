// The text steps of the generators for Chinese map data. Character classes
// are plain ASCII: a letter is A-Z or a-z, a digit 0-9; every other unit
// (Chinese characters, full-width forms, accented letters, punctuation) is
// neither. Upper-casing touches a-z only. Every step works in place on the
// first `length` units and never lengthens the text beyond its capacity.
#ifndef VN_KEYWORD_CHINESE_RULES_H_
#define VN_KEYWORD_CHINESE_RULES_H_

#include "keyword/keyword.h"

namespace Query {
namespace Internal {

// a-z become A-Z; every other unit is kept.
void UpperCaseAsciiLetters(Keyword& keyword);

// Pinyin initials: a letter or digit is kept, upper-cased, and the lower-case
// letters directly after it are dropped; every other unit is dropped. So
// "BeiJing DaXue" gives BJDX, "beijing daxue" BD, "Beijing2hao" B2.
void TakeInitials(Keyword& keyword);

// Full pinyin: letters and digits are kept, upper-cased; every other unit
// (spaces, punctuation, Chinese characters) is dropped. A syllable begins
// where an initial would: at a capital letter, a digit, or a lower-case
// letter at the start or after a dropped unit. With `markSyllables`, the
// suffix starts are 1 at those positions and 0 elsewhere. So
// "BeiJing DaXue" gives BEIJINGDAXUE marked at B, J, D, X.
void TakeFullPinyin(Keyword& keyword, bool markSyllables);

// ASCII words: letters and digits are kept, upper-cased; every run of other
// units becomes one space, except at the start. A separator at the end
// leaves one trailing space.
void KeepAsciiWords(Keyword& keyword);

// Telephone list: false, text unchanged, when a unit is other than a digit,
// space, tab, line feed, hyphen or semicolon. Otherwise the text becomes the
// digits before the first semicolon (possibly none) and the answer is true.
bool KeepFirstTelephoneNumber(Keyword& keyword);

// Area pinyin names written differently in the map: a text of exactly
// "HongKong" becomes "Xianggang", exactly "Macau" becomes "Aomen".
void ReplaceAreaPinyinName(Keyword& keyword);

// The same names for full pinyin, spelt as every other pinyin value is,
// one capital per syllable: "HongKong" becomes "XiangGang", "Macau"
// becomes "AoMen" (whole text, exact case).
void ReplaceAreaPinyinSyllables(Keyword& keyword);

// '(' and ')' become spaces.
void ReplaceParenthesesBySpaces(Keyword& keyword);

// Area English names: a text of exactly "xianggang" becomes "Hongkong",
// exactly "aomen" becomes "Macao".
void ReplaceAreaEnglishName(Keyword& keyword);

}  // namespace Internal
}  // namespace Query

#endif  // VN_KEYWORD_CHINESE_RULES_H_
