/*
 * Executes a generator's list of rule steps on one keyword record. RunRuleSteps walks the list and
 * RunStep dispatches each entry to the function that does the work, so a step sees the text as the
 * steps before it left it. The order of the list therefore decides the result.
 */
#include "keyword/rule_steps.h"

#include "keyword/chinese_rules.h"
#include "keyword/fetch_name.h"
#include "keyword/hanzi_fold.h"
#include "keyword/latin_rules.h"
#include "keyword/suffix_marks.h"

namespace Query {
namespace Internal {

namespace {

// One step; false when it makes no keyword.
bool RunStep(RuleStep step, AttributeSource& source, uint32_t nameId, const char* attributeName,
             Keyword& keyword, bool markSuffixStarts) {
  switch (step) {
    // RunRuleSteps stops before this value, so the case only completes the switch.
    case RuleStep::kEnd:
      return true;
    case RuleStep::kReadValue:
      return FetchName(source, nameId, attributeName, keyword);
    case RuleStep::kReadValueOrEmpty:
      FetchName(source, nameId, attributeName, keyword);  // unreadable: length 0
      return true;
    case RuleStep::kUpperCaseAsciiLetters:
      UpperCaseAsciiLetters(keyword);
      return true;
    case RuleStep::kFoldHanziAsDictionary:
      FoldHanziTextAsDictionary(keyword);
      return true;
    case RuleStep::kFoldHanzi:
      FoldHanziText(keyword);
      return true;
    case RuleStep::kTakeInitials:
      TakeInitials(keyword);
      return true;
    // Steps that shorten the text, such as NormaliseLatin, may only lower `length` and leave old
    // units behind it.
    case RuleStep::kClearAfterText:
      for (uint32_t i = keyword.length; i < kKeywordCapacity; ++i) keyword.text[i] = 0;
      return true;
    case RuleStep::kTakeFullPinyin:
      TakeFullPinyin(keyword, markSuffixStarts);
      return true;
    case RuleStep::kKeepAsciiWords:
      KeepAsciiWords(keyword);
      return true;
    case RuleStep::kKeepFirstTelephoneNumber:
      return KeepFirstTelephoneNumber(keyword);
    case RuleStep::kReplaceAreaPinyinName:
      ReplaceAreaPinyinName(keyword);
      return true;
    case RuleStep::kReplaceAreaPinyinSyllables:
      ReplaceAreaPinyinSyllables(keyword);
      return true;
    case RuleStep::kReplaceParenthesesBySpaces:
      ReplaceParenthesesBySpaces(keyword);
      return true;
    case RuleStep::kReplaceAreaEnglishName:
      ReplaceAreaEnglishName(keyword);
      return true;
    // Must precede any upper-casing step: the search is for exactly " Pkwy", so " PKWY" would stay
    // unexpanded.
    case RuleStep::kExpandParkway:
      ExpandParkway(keyword);  // false only when there is nothing to expand
      return true;
    case RuleStep::kFoldLatinLetters:
      FoldLatinLetters(keyword);
      return true;
    // Accented letters survive only if folded earlier: U+00E9 becomes E in kFoldLatinLetters, but
    // is dropped here when still accented.
    case RuleStep::kLatinWordsWithDigits:
      NormaliseLatin(keyword, true);
      return true;
    case RuleStep::kLatinWordsSplitAtDigits:
      NormaliseLatin(keyword, false);
      return true;
    // After kLatinWordsSplitAtDigits the text "66" is empty, and this step turns that into answer
    // 1.
    case RuleStep::kNoKeywordWhenEmpty:
      return keyword.length != 0;
    // Marks belong to positions, so a later step that moves units would leave them misplaced.
    case RuleStep::kMarkAllPositions:
      if (markSuffixStarts) MarkAllPositions(keyword);
      return true;
    case RuleStep::kMarkPrefixOnly:
      if (markSuffixStarts) MarkPrefixOnly(keyword);
      return true;
    case RuleStep::kMarkWordStarts:
      if (markSuffixStarts) MarkWordStarts(keyword);
      return true;
  }
  return true;
}

}  // namespace

int RunRuleSteps(const RuleStep* steps, AttributeSource& source, uint32_t nameId,
                 const char* attributeName, Keyword& keyword, bool markSuffixStarts) {
  // The bound is tested first, so a full list of kMaxRuleSteps entries needs no kEnd.
  for (int i = 0; i < kMaxRuleSteps && steps[i] != RuleStep::kEnd; ++i) {
    if (!RunStep(steps[i], source, nameId, attributeName, keyword, markSuffixStarts)) return 1;
  }
  return 0;
}

}  // namespace Internal
}  // namespace Query
