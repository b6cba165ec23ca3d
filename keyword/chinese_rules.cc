/*
 * Edits a search text in place by ASCII-only rules. The filtering steps read at one index and
 * write at another that never runs ahead of it, so they need no second buffer, and they store the
 * new length last. The area replacements compare the whole text in exact case, so they must run
 * before a step that upper-cases or drops units.
 */
#include "keyword/chinese_rules.h"

#include "keyword/keyword_text.h"

namespace Query {
namespace Internal {

namespace {

bool IsLower(char16_t c) { return c >= u'a' && c <= u'z'; }
bool IsLetter(char16_t c) { return IsLower(c) || (c >= u'A' && c <= u'Z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
char16_t Upper(char16_t c) { return IsLower(c) ? static_cast<char16_t>(c - 0x20) : c; }

}  // namespace

void UpperCaseAsciiLetters(Keyword& keyword) {
  const uint32_t n = TextLength(keyword);
  for (uint32_t i = 0; i < n; ++i) keyword.text[i] = Upper(keyword.text[i]);
}

void TakeInitials(Keyword& keyword) {
  const uint32_t n = TextLength(keyword);
  uint32_t write = 0;
  uint32_t read = 0;
  while (read < n) {
    const char16_t c = keyword.text[read++];
    if (!IsLetter(c) && !IsDigit(c)) continue;
    // The read index has already moved past this unit, so the store cannot overwrite one still to
    // be examined.
    keyword.text[write++] = Upper(c);
    while (read < n && IsLower(keyword.text[read])) ++read;
  }
  keyword.length = write;
}

void TakeFullPinyin(Keyword& keyword, bool markSyllables) {
  const uint32_t n = TextLength(keyword);
  uint32_t write = 0;
  bool afterKept = false;  // the unit before was a letter or a digit
  for (uint32_t read = 0; read < n; ++read) {
    const char16_t c = keyword.text[read];
    if (!IsLetter(c) && !IsDigit(c)) {
      afterKept = false;
      continue;
    }
    if (markSyllables) {
      // Decided before upper-casing, and stored at the unit's place in the shortened text: "Xi'an"
      // becomes XIAN with marks 1, 0, 1, 0, because the apostrophe resets afterKept.
      keyword.suffixStart[write] = !IsLower(c) || !afterKept ? 1 : 0;
    }
    keyword.text[write++] = Upper(c);
    afterKept = true;
  }
  keyword.length = write;
}

void KeepAsciiWords(Keyword& keyword) {
  const uint32_t n = TextLength(keyword);
  uint32_t write = 0;
  for (uint32_t read = 0; read < n; ++read) {
    const char16_t c = keyword.text[read];
    if (IsLetter(c) || IsDigit(c)) {
      keyword.text[write++] = Upper(c);
    } else if (write > 0 && keyword.text[write - 1] != u' ') {
      // The space just written blocks the next one, so "(A) - B" gives A, one space, B.
      keyword.text[write++] = u' ';
    }
  }
  keyword.length = write;
}

bool KeepFirstTelephoneNumber(Keyword& keyword) {
  const uint32_t n = TextLength(keyword);
  // The whole text is checked before anything is written, even what follows the semicolon, so
  // "010;x" is refused unchanged.
  for (uint32_t i = 0; i < n; ++i) {
    const char16_t c = keyword.text[i];
    if (!IsDigit(c) && c != u' ' && c != u'\n' && c != u'\t' && c != u'-' && c != u';') {
      return false;
    }
  }
  uint32_t write = 0;
  for (uint32_t read = 0; read < n && keyword.text[read] != u';'; ++read) {
    if (IsDigit(keyword.text[read])) keyword.text[write++] = keyword.text[read];
  }
  keyword.length = write;
  return true;
}

// The new spelling has a single capital, so TakeInitials then gives X or A, where the syllable
// spelling would give XG or AM.
void ReplaceAreaPinyinName(Keyword& keyword) {
  if (TextEquals(keyword, u"HongKong")) {
    AssignText(keyword, u"Xianggang");
  } else if (TextEquals(keyword, u"Macau")) {
    AssignText(keyword, u"Aomen");
  }
}

void ReplaceAreaPinyinSyllables(Keyword& keyword) {
  if (TextEquals(keyword, u"HongKong")) {
    AssignText(keyword, u"XiangGang");
  } else if (TextEquals(keyword, u"Macau")) {
    AssignText(keyword, u"AoMen");
  }
}

void ReplaceParenthesesBySpaces(Keyword& keyword) {
  const uint32_t n = TextLength(keyword);
  for (uint32_t i = 0; i < n; ++i) {
    if (keyword.text[i] == u'(' || keyword.text[i] == u')') {
      keyword.text[i] = u' ';
    }
  }
}

void ReplaceAreaEnglishName(Keyword& keyword) {
  if (TextEquals(keyword, u"xianggang")) {
    AssignText(keyword, u"Hongkong");
  } else if (TextEquals(keyword, u"aomen")) {
    AssignText(keyword, u"Macao");
  }
}

}  // namespace Internal
}  // namespace Query
