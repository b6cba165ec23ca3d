// Query::Internal::KeywordGeneratorConfig: the registry of keyword
// generators. Every suffix query (and the index builder) owns one, so each
// has its own generator objects; they live as long as the registry.
//
// Finding and configuring. FindGenerator(name, attributeNames, parameter)
// takes the three strings an index header records. `name` is compared byte
// for byte (case matters) with the registered names below, first slot
// first; the first match is configured and answered, or none when its
// Configure fails (no later slot is tried). Null `name` or `attributeNames`
// answers none. Configuring again replaces the earlier configuration.
//
// Configure of a single-attribute generator (every one but the composites):
// - `attributeNames` is one attribute name of at most 31 characters (32 or
//   more, or null: refused). The empty name is accepted and then reads
//   whatever the reader answers for it.
// - `parameter` may be null (accepted). Otherwise an optional "qdx-" prefix
//   in any letter case is skipped; a rest of 8 characters or more is
//   accepted as it is, a shorter rest must be decimal digits only (the empty
//   rest too). "7", "qdx-7", "QDX-12", "", "abcdefgh" are accepted; "abc",
//   "qdx-7a" are refused. The parameter does not change any keyword.
// Configure of a composite: `attributeNames` holds one name per part,
// separated by '|', in part order (full name first, short name second);
// each part is configured with its name and the same parameter. Refused
// when a part finds no text left ("A" for two parts, "A|") or refuses its
// name or the parameter; text after the last part's name is ignored
// ("A|B|C" uses A and B); "|B" gives the first part the empty name.
//
// Reading the value (single-attribute generators): ReadAttribute of the
// configured name into a 512-byte buffer, then MbyteToWchar(GetCodePage(),
// value, text, 512). The value is unreadable when the attribute is missing,
// the feature unresolvable, the value 512 bytes or longer, its bytes invalid
// in the code page, or its conversion longer than 255 units; an empty value
// is read as an empty text. See keyword/fetch_name.h.
//
// The registered generators, by slot (the rows of the table in
// keyword/generator_pipelines.cc, which chain the rule steps named here),
// with what Generate fills. "Upper-cased" means a-z to A-Z only. Marks are
// only written when asked for.
//  0 "CHN-hanzi-vordex": the text with a-z upper-cased; every position
//    marked. Always 0 (empty keyword when unreadable).
//  1 "CHN-pinyin-vordex": the pinyin initials (keyword/chinese_rules.h);
//    text units from `length` to 255 are cleared to 0; every position
//    marked. Always 0.
//  2 "CHN-eng-vordex": ASCII letters and digits upper-cased, every run of
//    other units one space (none at the start; one may trail); word starts
//    marked. 1 when unreadable or nothing is left.
//  3 "CHN-tele-vordex": the digits of the first number of a list separated
//    by ';' (spaces, tabs, line feeds, hyphens dropped); position 0 marked.
//    1 when unreadable, when any unit is not one of those, or when no digit
//    is left.
//  4 "chn-ada-py": "HongKong" read as "Xianggang", "Macau" as "Aomen" (whole
//    text, exact case), then the pinyin initials; position 0 marked. Always
//    0.
//  5 "chn-ada-eng": '(' and ')' become spaces, then "xianggang" is read as
//    "Hongkong" and "aomen" as "Macao" (whole text, exact case), then a-z
//    upper-cased; nothing dropped or merged; word starts marked. Always 0.
//  6 "CHN-hanzi-vordex-with-short-name", 7 "CHN-pinyin-vordex-with-short-
//    name", 9 "CHN-hanzi-vordex-with-short-name-v2": composites of two
//    parts of slot 0, 1 and 8 respectively (full name, short name). The
//    keyword is '#', the first part's keyword, '#', the second's, each '#'
//    marked 0 and each part's marks copied; a part answering 1 adds nothing
//    (cannot happen with these parts). A '#' is appended only while
//    length + 1 < 256, and a part's text is cut to what still fits in 256.
//    0 when any part answered 0, else 1 with length 0.
//  8 "CHN-hanzi-vordex-v2": the text as read; every position marked. Always
//    0.
// 10 "alpha-latin-digit-prefix": Latin fold, then ASCII words with digits
//    (keyword/latin_rules.h); position 0 marked. 1 when unreadable, else 0
//    (also for an empty keyword).
// 11 "alpha-latin-digit-skip-space": as 10, word starts marked.
// 12 "alpha-skip-space---usa-Pkwy": every " Pkwy" (exact case) in the text
//    as read becomes " Parkway" (cut at 256 units), then Latin fold, then
//    ASCII words where digits are separators; word starts marked. 1 when
//    unreadable, else 0.
// 13 "CHN-pinyin-full-vordex": "HongKong" read as "XiangGang", "Macau" as
//    "AoMen" (whole text, exact case), then the full pinyin
//    (keyword/chinese_rules.h): letters and digits upper-cased, every other
//    unit dropped; the start of every syllable marked (where an initial
//    begins), every other position 0. Always 0.
// 14 "CHN-hanzi-fold-vordex": as 0, then every traditional character
//    folded to its simplified form by the dictionary's every pair
//    (keyword/hanzi_fold.h, FoldHanziAsDictionary; some GB2312 characters
//    too, 乾 -> 干: the table of 1.0.0): 臺北路 and 台北路 give 台北路. Its
//    TypedInIndexForm reads a typed keyword the same way (a-z upper-cased,
//    folded), so either form typed finds either form written. Always 0.
// 15 "CHN-hanzi-fold-vordex-with-short-name": composite of two parts of
//    slot 14, as 6; typed keywords as 14.
// 16 "CHN-hanzi-fold-gb-vordex": as 14, folding no character of GB2312
//    (FoldHanzi): 乾县 stays 乾县.
// 17 "CHN-hanzi-fold-gb-vordex-with-short-name": composite of two parts of
//    slot 16, as 6; typed keywords as 16.
// Every other generator's TypedInIndexForm leaves a typed keyword as it is.
//
// Thread use: FindGenerator only while nobody generates; Generate of a
// configured generator from any number of threads.
#ifndef VN_KEYWORD_KEYWORD_GENERATOR_CONFIG_H_
#define VN_KEYWORD_KEYWORD_GENERATOR_CONFIG_H_

#include "keyword/generator_pipelines.h"
#include "keyword/keyword_generator.h"

namespace Query {
namespace Internal {

class KeywordGeneratorConfig {
 public:
  static constexpr int kSlotCount = static_cast<int>(kGeneratorPipelineCount);

  // Creates the registered generators, one per row of kGeneratorPipelines,
  // unconfigured; one that cannot be created leaves its slot empty.
  KeywordGeneratorConfig();
  virtual ~KeywordGeneratorConfig();
  KeywordGeneratorConfig(const KeywordGeneratorConfig&) = delete;
  KeywordGeneratorConfig& operator=(const KeywordGeneratorConfig&) = delete;

  // The generator registered as `generatorName`, configured; null when the
  // name is unknown or its Configure refuses. Owned by the registry.
  KeywordGenerator* FindGenerator(const char* generatorName, const char* attributeNames,
                                  const char* parameter);

 private:
  KeywordGenerator* generators[kSlotCount];
};

}  // namespace Internal
}  // namespace Query

#endif  // VN_KEYWORD_KEYWORD_GENERATOR_CONFIG_H_
