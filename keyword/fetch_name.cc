#include "keyword/fetch_name.h"

#include "platform/code_page.h"

namespace Query {
namespace Internal {

static_assert(sizeof(Keyword::text) == kAttributeValueBufferSize,
              "the conversion is given the text's capacity in bytes");

bool FetchName(AttributeSource& source, uint32_t nameId, const char* attributeName,
               Keyword& keyword) {
  keyword.length = 0;
  char value[kAttributeValueBufferSize];
  const int32_t read = source.ReadAttribute(nameId, attributeName, value, sizeof value);
  // A reader may not claim more than it could have copied.
  if (read < 0 || static_cast<uint32_t>(read) >= sizeof value) return false;
  if (read == 0) return true;
  value[read] = '\0';  // the conversion never reads past the buffer
  if (!MbyteToWchar(GetCodePage(), value, keyword.text, sizeof keyword.text)) {
    return false;
  }
  uint32_t units = 0;
  while (units < kKeywordCapacity && keyword.text[units] != 0) ++units;
  keyword.length = units;
  return units > 0;
}

}  // namespace Internal
}  // namespace Query
