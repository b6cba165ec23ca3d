// A generator of large realistic builder sources for scale tests: from a
// real sample source (docs/source-format.md) it writes every area of the
// sample and `features` features whose layers, categories, areas,
// attribute keys, ranks and positions follow the sample's features, and
// whose names (with their pinyin, where the sample's split into one
// syllable per character) join the first part of one sample name with
// the last part of another of the same layer and category. Telephone
// numbers get fresh digits, positions a small jitter.
//
// The output depends only on the sample, `features` and `seed` (its own
// random sequence, no library distribution), so a seed gives the same
// bytes on every machine.
#ifndef VN_INDEXER_BUILDER_SYNTHETIC_SOURCE_H_
#define VN_INDEXER_BUILDER_SYNTHETIC_SOURCE_H_

#include <cstdint>
#include <ostream>
#include <string>

namespace Indexer {

struct SyntheticResult {
  bool ok = false;
  std::string error;
  uint64_t areas = 0;
  uint64_t features = 0;
};

// Reads the sample `samplePath` and writes the source to `out`.
SyntheticResult WriteSyntheticSource(const std::string& samplePath, uint64_t features,
                                     uint64_t seed, std::ostream& out);

// The same with the sample's JSON Lines text in memory.
SyntheticResult WriteSyntheticSourceFromText(const std::string& sampleText, uint64_t features,
                                             uint64_t seed, std::ostream& out);

}  // namespace Indexer

#endif  // VN_INDEXER_BUILDER_SYNTHETIC_SOURCE_H_
