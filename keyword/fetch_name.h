// FetchName: the first step of every single-attribute generator, reading one
// attribute value and converting it from the map's code page.
#ifndef VN_KEYWORD_FETCH_NAME_H_
#define VN_KEYWORD_FETCH_NAME_H_

#include <cstdint>

#include "keyword/keyword.h"
#include "mapdata/attribute_source.h"

namespace Query {
namespace Internal {

// Bytes of the buffer an attribute value is read into, terminator included:
// values of up to 511 bytes are read.
constexpr uint32_t kAttributeValueBufferSize = 512;

// Sets keyword.length to 0, reads attribute `attributeName` of `nameId`
// through `source` into a kAttributeValueBufferSize-byte stack buffer and
// converts it with MbyteToWchar(GetCodePage(), value, keyword.text, 512),
// i.e. into at most 255 units and a terminator.
// True with length 0 for an empty value (0 bytes read); true with length the
// number of converted units for any other value. False, with length 0, when
// the reader answers negative (missing attribute, value of 512 bytes or
// more, unreadable feature), when the conversion fails (invalid bytes, or
// more than 255 units), or when a non-empty value converts to no unit.
// Does not touch suffixStart.
bool FetchName(AttributeSource& source, uint32_t nameId, const char* attributeName,
               Keyword& keyword);

}  // namespace Internal
}  // namespace Query

#endif  // VN_KEYWORD_FETCH_NAME_H_
