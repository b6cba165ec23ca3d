// Query::Internal::KeywordGenerator: turns a feature's map attribute(s) into
// its search text (Keyword). Slots in their fixed order.
//
// Generators live in a registry (keyword/keyword_generator_config.h) and are
// found there by the name an index header records, then configured with the
// attribute name(s) and parameter of that header. The index builder and the
// search both call Generate; they agree on an index only because they run
// exactly this code with exactly that configuration.
#ifndef VN_KEYWORD_KEYWORD_GENERATOR_H_
#define VN_KEYWORD_KEYWORD_GENERATOR_H_

#include <cstdint>

#include "keyword/keyword.h"
#include "mapdata/attribute_source.h"

namespace Query {
namespace Internal {

class KeywordGenerator {
 public:
  virtual ~KeywordGenerator() = default;  // 0

  // Fills `keyword` for feature `nameId`, reading its attribute(s) through
  // `source` (AttributeSource::ReadAttribute into a 512-byte buffer, then
  // MbyteToWchar(GetCodePage(), ...) into keyword.text).
  //
  // Answers 0 when a keyword was produced (it may be empty, length 0) and 1
  // when there is none; which values give 1 is each generator's rule (see the
  // registry). With answer 1 the record holds nothing meaningful (a
  // composite leaves length 0). Never more than kKeywordCapacity units of
  // text or marks are written, and `length` never exceeds it.
  // With `markSuffixStarts` the first `length` entries of suffixStart are
  // set; without it a single-attribute generator leaves suffixStart
  // untouched and a composite copies what its parts left there, so such a
  // caller must ignore suffixStart.
  //
  // Allocates nothing; keeps its working state in `keyword` and on the
  // stack, so calls may run concurrently while nobody configures.
  virtual int Generate(AttributeSource& source, uint32_t nameId, Keyword& keyword,
                       bool markSuffixStarts) = 0;  // 1

  // The registered name, e.g. "CHN-hanzi-vordex"; owned by the generator.
  virtual const char* Name() const = 0;  // 2

  // Binds the generator to `attributeName` (a composite: several names
  // separated by '|', one per part) and checks `parameter`. Both are
  // NUL-terminated narrow strings; `parameter` may be null. False when the
  // name or parameter is refused; the generator may then be left partly
  // configured and must not be used.
  virtual bool Configure(const char* attributeName,
                         const char* parameter) = 0;  // 3

  // A typed keyword in the form this generator's index holds it: rewrites
  // the first `length` units of `text` in place and answers true, or
  // answers false and leaves them when the index holds a keyword as it is
  // typed (every generator but the folding ones, whose texts fold
  // traditional characters and upper-case a-z). Same length, no
  // allocation; callable while others generate.
  virtual bool TypedInIndexForm(char16_t* text, uint32_t length) const {  // 4
    (void)text;
    (void)length;
    return false;
  }
};

}  // namespace Internal
}  // namespace Query

#endif  // VN_KEYWORD_KEYWORD_GENERATOR_H_
