// Query::Internal::GeneratedNames: the name texts of a suffix query, as
// the suffix array search reads them (16-bit units high byte first): from
// the index's name text file when it has one, else regenerated through the
// index's keyword generator from the feature attribute reader.
#ifndef VN_SFX_GENERATED_NAMES_H_
#define VN_SFX_GENERATED_NAMES_H_

#include <algorithm>
#include <cstdint>

#include "keyword/keyword_generator.h"
#include "sfx/name_texts.h"
#include "sfx/section_search.h"

namespace Query {
namespace Internal {

// The texts regenerated last, by name id (direct-mapped): the keystrokes of
// one keyword look at the same names again (the ends of a stretch found for
// one key are the ends of the next key's range). 256 texts, 130 KB.
class TextCache {
 public:
  static constexpr uint32_t kTexts = 256;
  // The text of `nameId` as bytes, or null when not kept.
  const uint8_t* Find(uint32_t nameId, uint32_t& bytes) const {
    const Slot& s = slots_[nameId % kTexts];
    if (!s.used || s.nameId != nameId) return nullptr;
    bytes = s.bytes;
    return s.text;
  }
  void Keep(uint32_t nameId, const uint8_t* text, uint32_t bytes) {
    Slot& s = slots_[nameId % kTexts];
    s.used = true;
    s.nameId = nameId;
    s.bytes = bytes;
    std::copy(text, text + bytes, s.text);
  }
  void Clear() {
    for (Slot& s : slots_) s.used = false;
  }

 private:
  struct Slot {
    bool used = false;
    uint32_t nameId = 0;
    uint32_t bytes = 0;
    uint8_t text[2 * kKeywordCapacity];
  };
  Slot slots_[kTexts];
};

class GeneratedNames : public Base::SectionSearch::NameData {
 public:
  // `cache` (may be null) keeps the texts read, for the same source and
  // generator only. `stored` (may be null) holds the same texts, written
  // by the builder; a name it cannot answer is regenerated.
  GeneratedNames(AttributeSource* source, KeywordGenerator* generator, TextCache* cache = nullptr,
                 NameTexts* stored = nullptr)
      : source_(source), generator_(generator), cache_(cache), stored_(stored) {}
  uint32_t Count() override {
    const int32_t n = source_->FeatureCount();
    return n > 0 ? static_cast<uint32_t>(n) : 0;
  }
  int Read(uint32_t nameId, uint8_t* buffer, uint32_t capacity) override {
    uint32_t kept = 0;
    if (cache_ != nullptr) {
      if (const uint8_t* text = cache_->Find(nameId, kept)) {
        if (buffer == nullptr || capacity < kept) return -1;
        std::copy(text, text + kept, buffer);
        return static_cast<int>(kept);
      }
    }
    if (stored_ != nullptr) {
      const int n = stored_->Read(nameId, buffer, capacity);
      if (n >= 0) {
        if (cache_ != nullptr) cache_->Keep(nameId, buffer, static_cast<uint32_t>(n));
        return n;
      }
    }
    Keyword k;
    if (generator_->Generate(*source_, nameId, k, false) != 0) return -1;
    const uint32_t n = std::min(k.length, kKeywordCapacity);
    if (buffer == nullptr || capacity < 2 * n) return -1;
    for (uint32_t i = 0; i < n; ++i) {
      buffer[2 * i] = static_cast<uint8_t>(k.text[i] >> 8);
      buffer[2 * i + 1] = static_cast<uint8_t>(k.text[i] & 0xFF);
    }
    if (cache_ != nullptr) cache_->Keep(nameId, buffer, 2 * n);
    return static_cast<int>(2 * n);
  }

 private:
  AttributeSource* source_;
  KeywordGenerator* generator_;
  TextCache* cache_;
  NameTexts* stored_;
};

}  // namespace Internal
}  // namespace Query

#endif  // VN_SFX_GENERATED_NAMES_H_
