// The name texts of a suffix index, regenerated as the search regenerates
// them: through the generator its header names, from the directory's own
// map data and feature index. Shared by the checks of suffix indexes and
// pads (indexer/check/index_check.h).
#ifndef VN_INDEXER_CHECK_CHECK_TEXTS_H_
#define VN_INDEXER_CHECK_CHECK_TEXTS_H_

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "indexer/check/check_util.h"
#include "keyword/keyword_generator_config.h"
#include "mapdata/query_data_reader.h"

namespace Indexer {

struct CheckedText {
  std::u16string units;
  std::vector<uint8_t> marks;  // one per unit: a suffix starts there
};

// The generator of a suffix index, as its header records it.
struct HeaderGenerator {
  std::string name, attributes, parameter;
};
VnBase::Status ReadHeaderGenerator(const CheckedFile& index, HeaderGenerator& generator);

class TextSource {
 public:
  // Usable once Open() is ok: a fault when the generator is not registered
  // or refuses its texts, or when the map data or feature index does not
  // open.
  VnBase::Status Open(const CheckedFile& index, const std::string& dir, const std::string& qdx,
                      const std::string& fid);
  const CheckedText& Of(uint32_t id);
  // Name `id`'s text as the search regenerates it and the name text file
  // holds it (indexer/name_texts_writer.h): without marks, cut at
  // kKeywordCapacity units. False when the generator gives it none. Not
  // kept.
  bool SearchText(uint32_t id, std::u16string& units);
  // The feature index and map data the texts come from.
  Query::QueryDataReader& Reader() { return data_; }

 private:
  Query::Internal::KeywordGeneratorConfig registry_;
  Query::Internal::KeywordGenerator* generator_ = nullptr;
  Query::QueryDataReader data_;
  std::unordered_map<uint32_t, CheckedText> texts_;
};

}  // namespace Indexer

#endif  // VN_INDEXER_CHECK_CHECK_TEXTS_H_
