/*
 * Converts text between UTF-8 bytes and UTF-16 units. Both directions keep no state and pass
 * through the code point, so a character above 0xFFFF is a surrogate pair on one side and four
 * bytes on the other.
 */
#include "bench/typed_texts.h"

namespace vnbench {

std::u16string Utf16(const std::string& utf8) {
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // A sequence cut off by the end of the text makes the whole result empty, not just its tail,
    // and keeps the loop below within the string.
    if (i + n > utf8.size()) return u"";
    uint32_t u = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    for (size_t k = 1; k < n; ++k) u = u << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    if (u >= 0x10000) {
      u -= 0x10000;
      // For U+1F600 the remainder is 0xF600, which gives the pair D83D DE00.
      out.push_back(static_cast<char16_t>(0xD800 | u >> 10));
      out.push_back(static_cast<char16_t>(0xDC00 | (u & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(u));
    }
    i += n;
  }
  return out;
}

std::string Utf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t u = text[i];
    // Joins a pair into one code point; the ++i consumes its second unit, and the size check keeps
    // that read in range.
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < text.size())
      u = 0x10000 + ((u - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
      out.push_back(static_cast<char>(0xC0 | u >> 6));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else if (u < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | u >> 12));
      out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | u >> 18));
      out.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
  }
  return out;
}

}  // namespace vnbench
