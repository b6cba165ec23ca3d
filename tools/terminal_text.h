// Texts between the terminal (UTF-8), the search library's keywords
// (16-bit units) and the map data's code page, and their width on screen.
#ifndef VN_TOOLS_TERMINAL_TEXT_H_
#define VN_TOOLS_TERMINAL_TEXT_H_

#include <cstddef>
#include <string>

namespace VnTool {

// UTF-8 to 16-bit units; false when `utf8` is not valid UTF-8.
bool Utf8ToUnits(const std::string& utf8, std::u16string& units);
// 16-bit units to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string UnitsToUtf8(const std::u16string& units);
// A NUL-terminated text of the map data's current code page as UTF-8; a
// text that does not convert is shown with its bytes escaped (\xNN).
std::string MapTextToUtf8(const char* text);
// The first character of `units` that the map data's current code page
// cannot hold, or 0 when every character converts.
char32_t FirstUnmappable(const std::u16string& units);

// The keys of a keyword, one per character (a surrogate pair is one key).
std::u16string KeyAt(const std::u16string& keys, size_t& at);

// Columns a UTF-8 text takes on a terminal (East Asian wide characters
// take two).
size_t DisplayWidth(const std::string& utf8);
// `utf8` cut to at most `width` columns (ending in "~" when cut) and padded
// with spaces to exactly `width`.
std::string FitWidth(const std::string& utf8, size_t width);

// One character for display: a space shows as U+2423, controls as "?".
std::string ShowKey(char16_t unit);

}  // namespace VnTool

#endif  // VN_TOOLS_TERMINAL_TEXT_H_
