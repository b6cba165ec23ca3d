/*
 * Converts texts between UTF-8 and a code page by way of UTF-16, and counts UTF-16 units for
 * ranking. Both directions share one routine that works on zero-terminated buffers sized for the
 * worst case. The explanation of a failure repeats the conversion one character at a time to find
 * the first that is refused.
 */
#include "indexer/builder/text_conversion.h"

#include <cstdio>
#include <vector>

#include "platform/code_page.h"

namespace Indexer {
namespace {

constexpr uint32_t kUtf8CodePage = 65001;

// `out` is changed only on success, so a caller's text survives a failure.
bool Convert(const std::string& in, uint32_t from, uint32_t to, std::string& out) {
  if (in.empty()) {
    out.clear();
    return true;
  }
  // Every unit of the wide text comes from at least one byte; every
  // character becomes at most four bytes in the supported code pages.
  std::vector<char16_t> wide(in.size() + 1);
  // The capacity is given in bytes, two per unit, and includes a unit for the terminator: 3 input
  // bytes allow 4 units, or 8 bytes.
  if (!MbyteToWchar(from, in.c_str(), wide.data(), static_cast<unsigned>(wide.size() * 2))) {
    return false;
  }
  std::vector<char> bytes(in.size() * 4 + 4);
  if (!WcharToMbyte(to, wide.data(), bytes.data(), static_cast<unsigned>(bytes.size()))) {
    return false;
  }
  out.assign(bytes.data());
  return true;
}

}  // namespace

bool Utf8ToCodePage(const std::string& utf8, uint32_t codePage, std::string& out) {
  return Convert(utf8, kUtf8CodePage, codePage, out);
}

std::string WhyNotInCodePage(const std::string& utf8, uint32_t codePage) {
  std::string converted;
  // The whole text is tried first, so a text that converts costs one conversion and no search.
  if (Utf8ToCodePage(utf8, codePage, converted)) return std::string();
  const std::string page = "code page " + std::to_string(codePage);
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const size_t length = lead < 0x80         ? 1
                          : (lead >> 5) == 6  ? 2
                          : (lead >> 4) == 14 ? 3
                          : (lead >> 3) == 30 ? 4
                                              : 0;
    // A length of 0 marks a byte that cannot begin a character. The second test keeps the reads
    // below inside the text when its last character is cut short.
    if (length == 0 || i + length > utf8.size()) {
      return "is not valid UTF-8 at byte " + std::to_string(i);
    }
    // The mask keeps the lead byte's payload. For the bytes C3 9F it is 1F, leaving 3, and the
    // next byte makes 3 << 6 | 1F = DF, shown as U+00DF.
    uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const unsigned char c = static_cast<unsigned char>(utf8[i + k]);
      if ((c >> 6) != 2) return "is not valid UTF-8 at byte " + std::to_string(i);
      code = code << 6 | (c & 0x3F);
    }
    const std::string character = utf8.substr(i, length);
    // The decoder also refuses overlong forms and surrogates.
    if (!Convert(character, kUtf8CodePage, kUtf8CodePage, converted)) {
      return "is not valid UTF-8 at byte " + std::to_string(i);
    }
    if (!Utf8ToCodePage(character, codePage, converted)) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(code));
      return std::string("holds ") + hex + " \"" + character + "\", which " + page + " cannot hold";
    }
    i += length;
  }
  // Reached when each character converts alone but the text as a whole does not.
  return "cannot be written in " + page;
}

bool CodePageToUtf8(const std::string& text, uint32_t codePage, std::string& out) {
  return Convert(text, codePage, kUtf8CodePage, out);
}

uint32_t Utf16Length(const std::string& utf8) {
  uint32_t n = 0;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    // Only lead bytes are examined. A four-byte character counts two units, its surrogate pair, so
    // "aß" followed by one such character counts 4.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    n += len == 4 ? 2 : 1;
    i += len;
  }
  return n;
}

uint32_t CodePageUnits(const std::string& text, uint32_t codePage) {
  if (text.empty()) return 0;
  std::vector<char16_t> wide(text.size() + 1);
  if (!MbyteToWchar(codePage, text.c_str(), wide.data(), static_cast<unsigned>(wide.size() * 2))) {
    return 0;
  }
  // The count stops at the terminator, for which the buffer has one unit more than the text has
  // bytes.
  uint32_t n = 0;
  while (wide[n] != 0) ++n;
  return n;
}

}  // namespace Indexer
