/*
 * Runs a keyword generator on a plain string by posing as an attribute source with one feature, id
 * 0, so that the generator's own steps shape the text as they would an attribute value.
 */
#include "keyword/literal_text.h"

#include <cstring>

namespace Query {
namespace Internal {
namespace {

// One feature whose every attribute holds the given text.
class LiteralSource : public AttributeSource {
 public:
  explicit LiteralSource(const char* text) : text_(text), length_(std::strlen(text)) {}
  int32_t FeatureCount() override { return 1; }
  int32_t ReadAttribute(uint32_t nameId, const char*, char* buffer, uint32_t bufferSize) override {
    // The terminating NUL is copied too, so it must fit: a 4-byte buffer takes "abc", while "abcd"
    // answers -1 and leaves the buffer untouched.
    if (nameId != 0 || buffer == nullptr || length_ + 1 > bufferSize) return -1;
    std::memcpy(buffer, text_, length_ + 1);
    return static_cast<int32_t>(length_);
  }
  bool FeatureRanges(int32_t, int32_t, FeatureRangeList& list) override {
    list.Clear();
    return false;
  }

 private:
  const char* text_;
  size_t length_;
};

}  // namespace

bool GenerateFromText(KeywordGenerator& generator, const char* text, Keyword& out) {
  out.length = 0;
  if (text == nullptr) return false;
  LiteralSource source(text);
  return generator.Generate(source, 0, out, false) == 0;
}

std::u16string IndexForm(KeywordGenerator& generator, const char* text) {
  Keyword k;
  if (!GenerateFromText(generator, text, k)) return u"";
  return std::u16string(k.text, k.text + k.length);
}

}  // namespace Internal
}  // namespace Query
