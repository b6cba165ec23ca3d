// The searches measured on a prepared sample, and the keyword sequences
// drawn from its real names: a user types the start of a name one key at
// a time, so every prefix of a sequence is one keystroke.
#ifndef VN_BENCH_BENCH_CASES_H_
#define VN_BENCH_BENCH_CASES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "indexer/source_model.h"
#include "velnar/vnsearch.h"

namespace vnbench {

struct SearchCase {
  std::string name;  // e.g. "road-pinyin"
  VN_SearchStatusType type = VN_SEARCH_POI;
  int inputMethod = 0;
  short category = 0;
  VN_AdaLevel level = VN_ADA_NONE;
  int32_t adminCode = -1;
  std::vector<std::u16string> texts;      // every name as typed: the alternatives' data
  std::vector<std::u16string> sequences;  // typed names, cut to a few keys
  std::vector<tagLonLat> positions;       // of the names typed, for position searches
};

// The cases of "china" or "world" (by which source it is), `count`
// sequences each, drawn with a fixed seed.
std::vector<SearchCase> MakeCases(const Indexer::SourceData& source, bool world, size_t count);

// Instance settings for `indexDir`, started for the case.
void* OpenSearch(const std::string& indexDir, const SearchCase& c, int maxResults);

}  // namespace vnbench

#endif  // VN_BENCH_BENCH_CASES_H_
