/*
 * Turns a name without ideographs into capitalised Latin words, and hands any name with Han
 * characters to DerivedPinyin instead. Names are decoded to code points first, so the range tests
 * see whole characters, not bytes. No state outlives a call.
 */
#include "indexer/builder/latin_initials.h"

#include <cstdint>
#include <vector>

#include "indexer/builder/han_reading.h"
#include "indexer/builder/name_romaniser.h"
#include "keyword/latin_rules.h"

namespace Indexer {
namespace {

// The code points of a UTF-8 text; a byte that begins no valid sequence
// is read as U+FFFD.
std::vector<uint32_t> CodePoints(const std::string& utf8) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const size_t length = lead < 0x80         ? 1
                          : (lead >> 5) == 6  ? 2
                          : (lead >> 4) == 14 ? 3
                          : (lead >> 3) == 30 ? 4
                                              : 0;
    // Keeps the lead byte's payload bits: for ß (C3 9F), C3 & 1F gives 3, and the loop makes 3 <<
    // 6 | 1F = DF.
    uint32_t code = length <= 1 ? lead : lead & (0x7Fu >> length);
    bool valid = length != 0 && i + length <= utf8.size();
    for (size_t k = 1; valid && k < length; ++k) {
      const unsigned char c = static_cast<unsigned char>(utf8[i + k]);
      valid = (c >> 6) == 2;
      code = code << 6 | (c & 0x3Fu);
    }
    out.push_back(valid ? code : 0xFFFDu);
    // A faulty sequence advances one byte only, so a valid character right after it is still
    // decoded.
    i += valid ? length : 1;
  }
  return out;
}

bool IsIdeograph(uint32_t c) {
  return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3005 && c <= 0x3007) ||
         (c >= 0x3021 && c <= 0x3029) || (c >= 0x3038 && c <= 0x303B) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF);
}

bool EndsWord(uint32_t c) {
  if (c < 0x80) return true;  // letters and digits are taken before
  return (c >= 0x00A0 && c <= 0x00BF) || c == 0x00D7 || c == 0x00F7 ||
         (c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x303F);
}

bool IsApostrophe(uint32_t c) { return c == '\'' || c == 0x2019; }

}  // namespace

bool HoldsIdeograph(const std::string& name) {
  for (uint32_t c : CodePoints(name)) {
    if (IsIdeograph(c)) return true;
  }
  return false;
}

std::string LatinPinyin(const std::string& name) {
  std::string out, word;
  bool lettered = false;  // the word has its upper-case letter
  // An empty word adds nothing, so a run of separators still yields one space.
  auto endWord = [&]() {
    if (!word.empty()) {
      if (!out.empty()) out += ' ';
      out += word;
    }
    word.clear();
    lettered = false;
  };
  for (uint32_t c : CodePoints(name)) {
    if (IsIdeograph(c)) return std::string();
    // Must precede folding and the digit test: U+FF21 becomes 0x41, 'A'.
    if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFEE0;  // full-width ASCII
    // Without the range check the cast would cut U+10041 down to 'A'.
    const uint32_t folded =
        c <= 0xFFFF ? Query::Internal::FoldLatinUnit(static_cast<char16_t>(c)) : c;
    if (folded >= 'A' && folded <= 'Z') {
      // Digits leave `lettered` unset, so the first letter after them is still the capital.
      word += static_cast<char>(lettered ? folded - 'A' + 'a' : folded);
      lettered = true;
    } else if (c >= '0' && c <= '9') {
      word += static_cast<char>(c);
    } else if (IsApostrophe(c) || !EndsWord(c)) {
      // Left out; the word goes on.
    } else {
      endWord();
    }
  }
  // The last word has no separator after it to flush it.
  endWord();
  return out;
}

std::string DerivedPinyinOrLatin(const std::string& name) {
  // An empty result from DerivedPinyin is returned as it is, with no fallback to the Latin words.
  if (HasHanCharacter(name) || HoldsIdeograph(name)) return DerivedPinyin(name);
  return LatinPinyin(name);
}

}  // namespace Indexer
