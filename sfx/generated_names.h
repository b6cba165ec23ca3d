// Query::Internal::GeneratedNames: the name texts of a suffix query,
// regenerated through the index's keyword generator from the feature
// attribute reader, as the suffix array search reads them (16-bit units
// high byte first).
#ifndef VN_SFX_GENERATED_NAMES_H_
#define VN_SFX_GENERATED_NAMES_H_

#include <algorithm>
#include <cstdint>

#include "keyword/keyword_generator.h"
#include "sfx/suffix_query.h"

namespace Query {
namespace Internal {

class GeneratedNames : public Base::SuffixQuery::NameData {
 public:
  GeneratedNames(QueryDataReader* source, KeywordGenerator* generator)
      : source_(source), generator_(generator) {}
  uint32_t Count() override {
    const int32_t n = source_->FeatureCount();
    return n > 0 ? static_cast<uint32_t>(n) : 0;
  }
  int Read(uint32_t nameId, uint8_t* buffer, uint32_t capacity) override {
    Keyword k;
    if (generator_->Generate(*source_, nameId, k, false) != 0) return -1;
    const uint32_t n = std::min(k.length, kKeywordCapacity);
    if (buffer == nullptr || capacity < 2 * n) return -1;
    for (uint32_t i = 0; i < n; ++i) {
      buffer[2 * i] = static_cast<uint8_t>(k.text[i] >> 8);
      buffer[2 * i + 1] = static_cast<uint8_t>(k.text[i] & 0xFF);
    }
    return static_cast<int>(2 * n);
  }

 private:
  QueryDataReader* source_;
  KeywordGenerator* generator_;
};

}  // namespace Internal
}  // namespace Query

#endif  // VN_SFX_GENERATED_NAMES_H_
