#include "keyword/generator_pipelines.h"

namespace Query {
namespace Internal {

namespace {

using S = RuleStep;
constexpr uint8_t kOneAttribute = 0;
constexpr uint8_t kFullAndShortName = 2;
constexpr TypedForm kAsTyped = TypedForm::kAsTyped;
constexpr TypedForm kFolded = TypedForm::kUpperCasedHanziFolded;
constexpr TypedForm kFoldedAsDictionary = TypedForm::kUpperCasedHanziFoldedAsDictionary;

}  // namespace

// A row: the name, the parts, the typed form, the steps in order.
//
// To add a generator: append a row with a new name (index files store it,
// so a released name never changes), its parts, its typed form and its
// steps, the first a reading step; a step the rule files lack goes into
// RuleStep and RunRuleSteps first. Raise kGeneratorPipelineCount, describe
// the row in keyword/keyword_generator_config.h and give it cases in
// tests/keyword/generator_pipelines_test.cc. Names are unique.
// clang-format off
const GeneratorPipeline kGeneratorPipelines[] = {
    // ---- Chinese data ----
    {"CHN-hanzi-vordex", kOneAttribute, kAsTyped,
     {S::kReadValueOrEmpty, S::kUpperCaseAsciiLetters, S::kMarkAllPositions}},
    {"CHN-pinyin-vordex", kOneAttribute, kAsTyped,
     {S::kReadValueOrEmpty, S::kTakeInitials, S::kClearAfterText, S::kMarkAllPositions}},
    {"CHN-eng-vordex", kOneAttribute, kAsTyped,
     {S::kReadValue, S::kKeepAsciiWords, S::kNoKeywordWhenEmpty, S::kMarkWordStarts}},
    {"CHN-tele-vordex", kOneAttribute, kAsTyped,
     {S::kReadValue, S::kKeepFirstTelephoneNumber, S::kNoKeywordWhenEmpty, S::kMarkPrefixOnly}},
    {"chn-ada-py", kOneAttribute, kAsTyped,
     {S::kReadValueOrEmpty, S::kReplaceAreaPinyinName, S::kTakeInitials, S::kMarkPrefixOnly}},
    {"chn-ada-eng", kOneAttribute, kAsTyped,
     {S::kReadValueOrEmpty, S::kReplaceParenthesesBySpaces, S::kReplaceAreaEnglishName,
      S::kUpperCaseAsciiLetters, S::kMarkWordStarts}},
    {"CHN-hanzi-vordex-with-short-name", kFullAndShortName, kAsTyped,
     {S::kReadValueOrEmpty, S::kUpperCaseAsciiLetters, S::kMarkAllPositions}},
    {"CHN-pinyin-vordex-with-short-name", kFullAndShortName, kAsTyped,
     {S::kReadValueOrEmpty, S::kTakeInitials, S::kClearAfterText, S::kMarkAllPositions}},
    {"CHN-hanzi-vordex-v2", kOneAttribute, kAsTyped,
     {S::kReadValueOrEmpty, S::kMarkAllPositions}},
    {"CHN-hanzi-vordex-with-short-name-v2", kFullAndShortName, kAsTyped,
     {S::kReadValueOrEmpty, S::kMarkAllPositions}},

    // ---- Latin-alphabet data ----
    {"alpha-latin-digit-prefix", kOneAttribute, kAsTyped,
     {S::kReadValue, S::kFoldLatinLetters, S::kLatinWordsWithDigits, S::kMarkPrefixOnly}},
    {"alpha-latin-digit-skip-space", kOneAttribute, kAsTyped,
     {S::kReadValue, S::kFoldLatinLetters, S::kLatinWordsWithDigits, S::kMarkWordStarts}},
    // A keypad user types the word, not its abbreviation, so the keyword is
    // built from the long form alone: "Elm Pkwy" is found as ELM PARKWAY.
    {"alpha-skip-space---usa-Pkwy", kOneAttribute, kAsTyped,
     {S::kReadValue, S::kExpandParkway, S::kFoldLatinLetters, S::kLatinWordsSplitAtDigits,
      S::kMarkWordStarts}},

    // ---- Chinese data: full pinyin, folded characters ----
    // The map writes "HongKong" and "Macau" in their usual romanisation, not
    // in pinyin; a full-pinyin user types the pinyin. A name of exactly
    // either value is the place, so the rule serves every name, and the one
    // generator serves the areas' index too.
    {"CHN-pinyin-full-vordex", kOneAttribute, kAsTyped,
     {S::kReadValueOrEmpty, S::kReplaceAreaPinyinSyllables, S::kTakeFullPinyin}},
    // 臺北路 and 台北路 give one text; a typed keyword is read the same way.
    // The table of 1.0.0, which folds some characters of GB2312 as well:
    // kept so that a directory built with it reads as it was written.
    {"CHN-hanzi-fold-vordex", kOneAttribute, kFoldedAsDictionary,
     {S::kReadValueOrEmpty, S::kUpperCaseAsciiLetters, S::kFoldHanziAsDictionary,
      S::kMarkAllPositions}},
    {"CHN-hanzi-fold-vordex-with-short-name", kFullAndShortName, kFoldedAsDictionary,
     {S::kReadValueOrEmpty, S::kUpperCaseAsciiLetters, S::kFoldHanziAsDictionary,
      S::kMarkAllPositions}},
    // No character of GB2312 folded into another: 乾县 stays 乾县.
    {"CHN-hanzi-fold-gb-vordex", kOneAttribute, kFolded,
     {S::kReadValueOrEmpty, S::kUpperCaseAsciiLetters, S::kFoldHanzi, S::kMarkAllPositions}},
    {"CHN-hanzi-fold-gb-vordex-with-short-name", kFullAndShortName, kFolded,
     {S::kReadValueOrEmpty, S::kUpperCaseAsciiLetters, S::kFoldHanzi, S::kMarkAllPositions}},
};
// clang-format on

static_assert(sizeof kGeneratorPipelines / sizeof kGeneratorPipelines[0] == kGeneratorPipelineCount,
              "kGeneratorPipelineCount counts the rows");

}  // namespace Internal
}  // namespace Query
