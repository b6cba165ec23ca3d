/*
 * Joins part keywords into one text, putting '#' in front of each part, the first included.
 */
#include "keyword/composite_keyword.h"

#include <cstdint>
#include <cstring>

#include "keyword/keyword_text.h"

namespace Query {
namespace Internal {

void AppendCompositePart(Keyword& keyword, const Keyword& part) {
  uint32_t at = TextLength(keyword);
  // With 254 units there is room for '#' and one unit; with 255 a '#' would stand alone.
  if (at + 1 >= kKeywordCapacity) return;
  keyword.text[at] = u'#';
  keyword.suffixStart[at] = 0;
  ++at;
  const uint32_t room = kKeywordCapacity - at;
  const uint32_t partLength = TextLength(part);
  const uint32_t take = partLength < room ? partLength : room;
  std::memcpy(keyword.text + at, part.text, take * sizeof part.text[0]);
  std::memcpy(keyword.suffixStart + at, part.suffixStart, take);
  keyword.length = at + take;
}

}  // namespace Internal
}  // namespace Query
