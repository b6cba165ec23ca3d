// The searches measured on a prepared sample, and the keyword sequences
// drawn from its real names: a user types the start of a name one key at
// a time, so every prefix of a sequence is one keystroke. Each case also
// holds the library's question written out from the source text (which
// names it admits, where a keyword may begin in their texts, how a
// Chinese-character keyword splits into terms), so that every alternative
// answers exactly that question.
#ifndef VN_BENCH_BENCH_CASES_H_
#define VN_BENCH_BENCH_CASES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "bench/source_lines.h"
#include "velnar/vnsearch.h"

namespace vnbench {

// Where a keyword may begin in a typed text.
enum class Marks {
  kEverywhere,  // pinyin initials
  kWordStarts,  // English words: the text's start and after each space
  kStart,       // telephone digits, areas, world names by the prefix index
  kTerms,       // Chinese characters: the keyword's terms in order, anywhere
  kSyllables,   // full pinyin: at the syllable starts of each text (`starts`)
};

struct SearchCase {
  std::string name;  // e.g. "road-pinyin"
  VN_SearchStatusType type = VN_SEARCH_POI;
  int inputMethod = 0;
  short category = 0;
  VN_AdaLevel level = VN_ADA_NONE;
  int32_t adminCode = -1;
  Marks marks = Marks::kEverywhere;
  std::vector<std::u16string> texts;      // every admitted name as typed
  std::vector<std::vector<bool>> starts;  // kSyllables: texts[n]'s syllable starts
  std::vector<std::u16string> sequences;  // typed names, cut to a few keys
  std::vector<tagLonLat> positions;       // of the names typed, for position searches
  // kTerms: the terms of sequences[q].substr(0, n) at terms[q][n - 1].
  std::vector<std::vector<std::vector<std::u16string>>> terms;
};

// The cases of "china" or "world" (by which source it is), `count`
// sequences each, drawn with a fixed seed. `hanziGenerator`: the keyword
// generator of the Chinese-character index; a folding one (such as the
// china sample's configuration selects) has its texts and the keywords
// typed there read as it reads a typed keyword.
std::vector<SearchCase> MakeCases(const Source& source, bool world, size_t count,
                                  const std::string& hanziGenerator = "CHN-hanzi-vordex");

// Instance settings for `indexDir`, started for the case.
void* OpenSearch(const std::string& indexDir, const SearchCase& c, int maxResults);

}  // namespace vnbench

#endif  // VN_BENCH_BENCH_CASES_H_
