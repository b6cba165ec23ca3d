#include "keyword/latin_rules.h"

#include <cstdint>

#include "keyword/keyword_text.h"

namespace Query {
namespace Internal {

namespace {

struct CasePair {
  char16_t lower;
  char16_t upper;
};

// Searched from the first entry; the order is part of the index format.
// clang-format off
constexpr CasePair kCaseTable[] = {
    {u'a', u'A'}, {u'b', u'B'}, {u'c', u'C'}, {u'd', u'D'}, {u'e', u'E'},
    {u'f', u'F'}, {u'g', u'G'}, {u'h', u'H'}, {u'i', u'I'}, {u'j', u'J'},
    {u'k', u'K'}, {u'l', u'L'}, {u'm', u'M'}, {u'n', u'N'}, {u'o', u'O'},
    {u'p', u'P'}, {u'q', u'Q'}, {u'r', u'R'}, {u's', u'S'}, {u't', u'T'},
    {u'u', u'U'}, {u'v', u'V'}, {u'w', u'W'}, {u'x', u'X'}, {u'y', u'Y'},
    {u'z', u'Z'},
    {0x00E4, 0x00C4},  // a diaeresis
    {0x00F5, 0x00D5},  // o tilde
    {0x00F6, 0x00D6},  // o diaeresis
    {0x00FC, 0x00DC},  // u diaeresis
    {0x0161, 0x0160},  // s caron
    {0x017E, 0x017D},  // z caron
    {0x0105, 0x0104},  // a ogonek
    {0x0107, 0x0106},  // c acute
    {0x0119, 0x0118},  // e ogonek
    {0x0142, 0x0141},  // l stroke
    {0x0144, 0x0143},  // n acute
    {0x00F3, 0x00D3},  // o acute
    {0x015B, 0x015A},  // s acute
    {0x017A, 0x0179},  // z acute
    {0x017C, 0x017B},  // z dot above
    {0x00E5, 0x00C5},  // a ring
    {0x00E6, 0x00C6},  // ae
    {0x00F8, 0x00D8},  // o slash
    {0x00DF, 0x1E9E},  // sharp s to capital sharp s
    {0x00E0, 0x00C0},  // a grave
    {0x00E2, 0x00C2},  // a circumflex
    {0x00E7, 0x00C7},  // c cedilla
    {0x00E9, 0x00C9},  // e acute
    {0x00E8, 0x00C8},  // e grave
    {0x00EA, 0x00CA},  // e circumflex
    {0x00EB, 0x00CB},  // e diaeresis
    {0x00EE, 0x00CE},  // i circumflex
    {0x00EF, 0x00CF},  // i diaeresis
    {0x00F4, 0x00D4},  // o circumflex
    {0x00FB, 0x00DB},  // u circumflex
    {0x00F9, 0x00D9},  // u grave
    {0x00FF, 0x0178},  // y diaeresis
    {0x00E1, 0x00C1},  // a acute
    {0x010D, 0x010C},  // c caron
    {0x010F, 0x010E},  // d caron
    {0x011B, 0x011A},  // e caron
    {0x00ED, 0x00CD},  // i acute
    {0x0148, 0x0147},  // n caron
    {0x0159, 0x0158},  // r caron
    {0x0165, 0x0164},  // t caron
    {0x00FA, 0x00DA},  // u acute
    {0x016F, 0x016E},  // u ring
    {0x00FD, 0x00DD},  // y acute
    {0x0101, 0x0100},  // a macron
    {0x0113, 0x0112},  // e macron
    {0x0123, 0x0122},  // g cedilla
    {0x012B, 0x012A},  // i macron
    {0x0137, 0x0136},  // k cedilla
    {0x013C, 0x013B},  // l cedilla
    {0x0146, 0x0145},  // n cedilla
    {0x016B, 0x016A},  // u macron
    {0x0117, 0x0116},  // e dot above
    {0x012F, 0x012E},  // i ogonek
    {0x0173, 0x0172},  // u ogonek
    {0x011F, 0x011E},  // g breve
    {0x0131, 0x0130},  // dotless i to capital I with dot
    {0x015F, 0x015E},  // s cedilla
    {0x00F1, 0x00D1},  // n tilde
    // Greek alpha to rho, then sigma to omega; final sigma is not folded.
    {0x03B1, 0x0391}, {0x03B2, 0x0392}, {0x03B3, 0x0393}, {0x03B4, 0x0394},
    {0x03B5, 0x0395}, {0x03B6, 0x0396}, {0x03B7, 0x0397}, {0x03B8, 0x0398},
    {0x03B9, 0x0399}, {0x03BA, 0x039A}, {0x03BB, 0x039B}, {0x03BC, 0x039C},
    {0x03BD, 0x039D}, {0x03BE, 0x039E}, {0x03BF, 0x039F}, {0x03C0, 0x03A0},
    {0x03C1, 0x03A1},
    {0x03C3, 0x03A3}, {0x03C4, 0x03A4}, {0x03C5, 0x03A5}, {0x03C6, 0x03A6},
    {0x03C7, 0x03A7}, {0x03C8, 0x03A8}, {0x03C9, 0x03A9},
    {0x00F2, 0x00D2},  // o grave
};
// clang-format on
static_assert(sizeof kCaseTable / sizeof kCaseTable[0] == 109, "the case table has 109 pairs");
constexpr uint32_t kAsciiPairs = 26;  // a-z come first

char16_t UpperCase(char16_t c) {
  if (c < 0x80) {  // only a-z can match, and they are the first entries
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c;
  }
  for (uint32_t i = kAsciiPairs; i < sizeof kCaseTable / sizeof kCaseTable[0]; ++i) {
    if (kCaseTable[i].lower == c) return kCaseTable[i].upper;
  }
  return c;
}

char16_t StripAccent(char16_t c) {
  if (c >= 0x00C0 && c <= 0x00C6) return u'A';
  if (c == 0x00C7) return u'C';
  if (c >= 0x00C8 && c <= 0x00CB) return u'E';
  if (c >= 0x00CD && c <= 0x00CF) return u'I';  // I grave (U+00CC) stays
  if (c == 0x00D1) return u'N';
  if ((c >= 0x00D2 && c <= 0x00D6) || c == 0x00D8) return u'O';
  if (c >= 0x00D9 && c <= 0x00DC) return u'U';
  if (c == 0x0160) return u'S';
  if (c == 0x017D) return u'Z';
  return c;
}

const char16_t kParkwayShort[] = u" Pkwy";
const char16_t kParkwayLong[] = u" Parkway";
constexpr uint32_t kParkwayShortLength = 5;

bool ShortFormAt(const char16_t* text, uint32_t n, uint32_t at) {
  if (n - at < kParkwayShortLength) return false;
  for (uint32_t i = 0; i < kParkwayShortLength; ++i) {
    if (text[at + i] != kParkwayShort[i]) return false;
  }
  return true;
}

}  // namespace

char16_t FoldLatinUnit(char16_t c) { return StripAccent(UpperCase(c)); }

void FoldLatinLetters(Keyword& keyword) {
  const uint32_t n = TextLength(keyword);
  for (uint32_t i = 0; i < n; ++i) {
    keyword.text[i] = FoldLatinUnit(keyword.text[i]);
  }
}

void NormaliseLatin(Keyword& keyword, bool keepDigits) {
  const uint32_t n = TextLength(keyword);
  uint32_t write = 0;
  for (uint32_t read = 0; read < n; ++read) {
    const char16_t c = keyword.text[read];
    const bool digit = c >= u'0' && c <= u'9';
    if (c >= u'A' && c <= u'Z') {
      keyword.text[write++] = c;
    } else if (c >= u'a' && c <= u'z') {
      keyword.text[write++] = static_cast<char16_t>(c - 0x20);
    } else if (digit && keepDigits) {
      keyword.text[write++] = c;
    } else if (digit || c == u' ' || c == u'\t' || c == u'\n' || c == u'-') {
      if (write > 0 && keyword.text[write - 1] != u' ') {
        keyword.text[write++] = u' ';
      }
    }
  }
  keyword.length = write;
}

bool ExpandParkway(Keyword& keyword) {
  const uint32_t n = TextLength(keyword);
  uint32_t first = 0;
  while (first < n && !ShortFormAt(keyword.text, n, first)) ++first;
  if (first == n) return false;

  char16_t expanded[kKeywordCapacity];
  uint32_t write = 0;
  uint32_t read = 0;
  while (read < n && write < kKeywordCapacity) {
    if (ShortFormAt(keyword.text, n, read)) {
      for (const char16_t* p = kParkwayLong; *p != 0 && write < kKeywordCapacity; ++p) {
        expanded[write++] = *p;
      }
      read += kParkwayShortLength;
    } else {
      expanded[write++] = keyword.text[read++];
    }
  }
  for (uint32_t i = 0; i < write; ++i) keyword.text[i] = expanded[i];
  keyword.length = write;
  return true;
}

}  // namespace Internal
}  // namespace Query
