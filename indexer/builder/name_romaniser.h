// Romanised readings of Chinese names, for sources that lack them: the
// pinyin the pinyin indexes read ("凤凰北街街道" -> "FengHuangBeiJieJieDao")
// and a readable English form ("Fenghuangbeijie Jiedao"). Han characters
// are read by ICU's Han-Latin transliteration, tone marks removed (ü
// becomes u), then polyphonic characters read again by their words
// (indexer/builder/phrase_readings.h); everything else is kept as the name
// has it (docs/source-format.md, "Derived pinyin and English names").
//
// ICU is linked into the builder only, never into the search library.
// Where the builder is compiled without it, nothing is derived
// (RomaniserAvailable() is false and every answer is empty).
//
// The calls are safe from any number of threads; how the characters are
// read, and why each only once: indexer/builder/han_reading.h.
#ifndef VN_INDEXER_BUILDER_NAME_ROMANISER_H_
#define VN_INDEXER_BUILDER_NAME_ROMANISER_H_

#include <string>

namespace Indexer {

// False when the builder has no transliteration (compiled without ICU, or
// ICU's data lacks the Han-Latin rules).
bool RomaniserAvailable();

// The version of ICU whose readings are derived ("72.1"); empty without.
std::string RomaniserVersion();

// Where the readings come from, for the build's report: "ICU 72.1,
// luna_pinyin 2020.08.03 (12345 words)", or that the phrase dictionary is
// missing (indexer/builder/phrase_readings.h).
std::string RomaniserSources();

// Pinyin of the UTF-8 `name`: every syllable of a Han character
// capitalised and joined ("BeiJingDaXue"); a run of other characters kept
// as written, its first letter capitalised as a syllable's ("KFC肯德基" ->
// "KFCKenDeJi", "7天" -> "7Tian"), full-width letters and digits as their
// ASCII forms. Empty when the name has no Han character.
std::string DerivedPinyin(const std::string& name);

// The same with every run of Han characters read by ICU at once, without
// the kept readings: what DerivedPinyin must always equal (for tests).
std::string DerivedPinyinReadWhole(const std::string& name);

// English form of the UTF-8 `name`: each run of Han characters one
// capitalised word of its syllables, a kind word at its end ("路", "街道",
// "村", ...) a word of its own ("Jiefang Lu"); letters and digits of
// other runs kept as words, anything else a word break. Empty when the
// name has no Han character.
std::string DerivedEnglish(const std::string& name);

}  // namespace Indexer

#endif  // VN_INDEXER_BUILDER_NAME_ROMANISER_H_
