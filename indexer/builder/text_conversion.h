// Text conversions of the builder: source texts arrive as UTF-8, the map
// data holds them in its code page, and ranks count UTF-16 units.
#ifndef VN_INDEXER_BUILDER_TEXT_CONVERSION_H_
#define VN_INDEXER_BUILDER_TEXT_CONVERSION_H_

#include <cstdint>
#include <string>

namespace Indexer {

// `utf8` in code page `codePage` into `out`; false when the text is not
// valid UTF-8 or holds a character the code page cannot represent.
bool Utf8ToCodePage(const std::string& utf8, uint32_t codePage, std::string& out);

// Why `utf8` does not convert into code page `codePage`, to follow the
// field's name in a message: its first character the code page lacks,
// by code point and as written ("holds U+00DF \"ß\", which code page 936
// cannot hold"), or where it stops being valid UTF-8 ("is not valid UTF-8
// at byte 4"). Empty when it converts.
std::string WhyNotInCodePage(const std::string& utf8, uint32_t codePage);

// `text` in code page `codePage` as UTF-8; false when it does not convert.
bool CodePageToUtf8(const std::string& text, uint32_t codePage, std::string& out);

// Number of UTF-16 units of a UTF-8 text (invalid bytes count one each).
uint32_t Utf16Length(const std::string& utf8);

// Number of UTF-16 units of `text` in code page `codePage`; 0 when it does
// not convert.
uint32_t CodePageUnits(const std::string& text, uint32_t codePage);

}  // namespace Indexer

#endif  // VN_INDEXER_BUILDER_TEXT_CONVERSION_H_
