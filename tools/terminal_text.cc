/*
 * Converts text between UTF-8, 16-bit units and the map data's code page, and measures and trims
 * it for terminal columns. Conversions from bytes go through MbyteToWchar with a code page number,
 * while the way back to UTF-8 is coded here in AppendUtf8. Width is counted per code point, so
 * CodePoints and IsWide serve both DisplayWidth and FitWidth and keep the two in agreement.
 */
#include "tools/terminal_text.h"

#include <cstdio>
#include <vector>

#include "platform/code_page.h"

namespace VnTool {
namespace {

constexpr unsigned kUtf8 = 65001;

// A surrogate pair is a high unit followed by a low one; either alone is not a character.
bool IsHigh(char16_t u) { return u >= 0xD800 && u < 0xDC00; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u < 0xE000; }

// The lead byte holds the top bits and each following byte six more: U+4E2D becomes E4 B8 AD.
void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Code points of a UTF-8 text already known to be valid (or shown as
// such): a stray byte counts as one character.
std::vector<char32_t> CodePoints(const std::string& utf8) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    // The lead byte's top bits give the length: 110 means 2, 1110 means 3, 11110 means 4. Anything
    // else counts as a single byte.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    // A sequence cut off by the end of the text is read as a single byte, so the loop below never
    // reads past the end.
    if (i + n > utf8.size()) n = 1;
    // The mask drops the length bits: for n = 3 it is 0x0F, so E4 leaves 4.
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out.push_back(c);
    i += n;
  }
  return out;
}

// The halfwidth forms from U+FF61 on are left out and so take one column.
bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
         (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

bool Utf8ToUnits(const std::string& utf8, std::u16string& units) {
  units.clear();
  if (utf8.empty()) return true;
  // The converter gets a C string and would see only the part before a NUL.
  if (utf8.find('\0') != std::string::npos) return false;
  // UTF-8 never needs more units than bytes (four bytes give two units), so this leaves room for
  // the terminator. The size passed below is in bytes, hence the factor 2.
  std::vector<char16_t> buffer(utf8.size() + 1);
  if (!MbyteToWchar(kUtf8, utf8.c_str(), buffer.data(), static_cast<unsigned>(2 * buffer.size())))
    return false;
  units = buffer.data();
  return true;
}

std::string UnitsToUtf8(const std::u16string& units) {
  std::string out;
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    if (IsHigh(units[i]) && i + 1 < units.size() && IsLow(units[i + 1])) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The extra increment skips the low unit
      // just used.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (IsHigh(units[i]) || IsLow(units[i])) {
      c = 0xFFFD;
    }
    AppendUtf8(c, out);
  }
  return out;
}

std::string MapTextToUtf8(const char* text) {
  const std::string bytes(text);
  if (bytes.empty()) return bytes;
  std::vector<char16_t> buffer(bytes.size() + 1);
  if (MbyteToWchar(GetCodePage(), text, buffer.data(), static_cast<unsigned>(2 * buffer.size())))
    return UnitsToUtf8(buffer.data());
  std::string shown;
  for (unsigned char b : bytes) {
    if (b >= 0x20 && b < 0x7F) {
      shown += static_cast<char>(b);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      shown += hex;
    }
  }
  return shown;
}

char32_t FirstUnmappable(const std::u16string& units) {
  for (size_t at = 0; at < units.size();) {
    // KeyAt moves `at` forward, which is why the loop has no step of its own. Converting one key
    // at a time shows which character fails.
    const std::u16string key = KeyAt(units, at);
    char bytes[16];
    if (!WcharToMbyte(GetCodePage(), key.c_str(), bytes, sizeof bytes)) {
      if (key.size() == 2) return 0x10000 + ((key[0] - 0xD800) << 10) + (key[1] - 0xDC00);
      return key[0];
    }
  }
  return 0;
}

// `at` must be below keys.size(). It moves on by 2 for a surrogate pair and otherwise by 1, also
// for an unpaired surrogate.
std::u16string KeyAt(const std::u16string& keys, size_t& at) {
  size_t n = 1;
  if (IsHigh(keys[at]) && at + 1 < keys.size() && IsLow(keys[at + 1])) n = 2;
  std::u16string key = keys.substr(at, n);
  at += n;
  return key;
}

size_t DisplayWidth(const std::string& utf8) {
  size_t width = 0;
  for (char32_t c : CodePoints(utf8)) width += IsWide(c) ? 2 : 1;
  return width;
}

std::string FitWidth(const std::string& utf8, size_t width) {
  std::string out;
  size_t used = 0;
  const std::vector<char32_t> points = CodePoints(utf8);
  const bool cut = DisplayWidth(utf8) > width;
  // A cut text gives up one column for the "~". Three wide characters in width 4 leave room for 3:
  // one fits, "~" makes 3 columns and one space pads to 4.
  const size_t room = cut && width > 0 ? width - 1 : width;
  for (char32_t c : points) {
    const size_t w = IsWide(c) ? 2 : 1;
    if (used + w > room) break;
    AppendUtf8(c, out);
    used += w;
  }
  if (cut && width > 0) {
    out += '~';
    ++used;
  }
  // `used` cannot exceed `width` here, so the unsigned subtraction does not wrap.
  out.append(width - used, ' ');
  return out;
}

std::string ShowKey(char16_t unit) {
  if (unit == u' ') return "\u2423";
  if (unit < 0x20 || unit == 0x7F) return "?";
  return UnitsToUtf8(std::u16string(1, unit));
}

}  // namespace VnTool
