// The rule steps a keyword generator chains: reading the attribute value,
// the text steps of keyword/chinese_rules.h and keyword/latin_rules.h, and
// the marks of keyword/suffix_marks.h. A generator is an ordered list of
// them (keyword/generator_pipelines.h), run from the first to the end.
#ifndef VN_KEYWORD_RULE_STEPS_H_
#define VN_KEYWORD_RULE_STEPS_H_

#include <cstdint>

#include "keyword/keyword.h"
#include "mapdata/attribute_source.h"

namespace Query {
namespace Internal {

enum class RuleStep : uint8_t {
  kEnd = 0,  // ends a list shorter than kMaxRuleSteps

  // Reading (keyword/fetch_name.h): the first step of every list.
  kReadValue,         // unreadable: no keyword
  kReadValueOrEmpty,  // unreadable: an empty keyword, and the list goes on

  // The text.
  kUpperCaseAsciiLetters,       // UpperCaseAsciiLetters
  kFoldHanzi,                   // FoldHanziText (keyword/hanzi_fold.h)
  kFoldHanziAsDictionary,       // FoldHanziTextAsDictionary
  kTakeInitials,                // TakeInitials
  kClearAfterText,              // units from `length` to the capacity become 0
  kTakeFullPinyin,              // TakeFullPinyin; marks syllables when asked to
  kKeepAsciiWords,              // KeepAsciiWords
  kKeepFirstTelephoneNumber,    // KeepFirstTelephoneNumber; false: no keyword
  kReplaceAreaPinyinName,       // ReplaceAreaPinyinName
  kReplaceAreaPinyinSyllables,  // ReplaceAreaPinyinSyllables
  kReplaceParenthesesBySpaces,  // ReplaceParenthesesBySpaces
  kReplaceAreaEnglishName,      // ReplaceAreaEnglishName
  kExpandParkway,               // ExpandParkway
  kFoldLatinLetters,            // FoldLatinLetters
  kLatinWordsWithDigits,        // NormaliseLatin, digits kept
  kLatinWordsSplitAtDigits,     // NormaliseLatin, digits separate words
  kNoKeywordWhenEmpty,          // an empty text: no keyword

  // The marks, written only when marks are asked for.
  kMarkAllPositions,  // MarkAllPositions
  kMarkPrefixOnly,    // MarkPrefixOnly
  kMarkWordStarts,    // MarkWordStarts
};

// Steps in one list at most, kEnd included when the list is shorter.
constexpr int kMaxRuleSteps = 8;

// Runs `steps` (up to the first kEnd, at most kMaxRuleSteps) on feature
// `nameId`, the reading steps reading `attributeName` through `source`.
// Answers 0 with the keyword made, 1 at the first step that makes none
// (the rest are not run). Marks are written only with `markSuffixStarts`.
int RunRuleSteps(const RuleStep* steps, AttributeSource& source, uint32_t nameId,
                 const char* attributeName, Keyword& keyword, bool markSuffixStarts);

}  // namespace Internal
}  // namespace Query

#endif  // VN_KEYWORD_RULE_STEPS_H_
