#include "bench/typed_texts.h"

#include <vector>

#include "platform/code_page.h"

namespace vnbench {

std::u16string Utf16(const std::string& utf8) {
  std::vector<char16_t> w(utf8.size() + 1);
  if (!MbyteToWchar(65001, utf8.c_str(), w.data(), static_cast<unsigned>(2 * w.size())))
    return u"";
  return std::u16string(w.data());
}

std::string Utf8(const std::u16string& text) {
  std::vector<char> b(3 * text.size() + 4);
  if (!WcharToMbyte(65001, text.c_str(), b.data(), static_cast<unsigned>(b.size()))) return "";
  return std::string(b.data());
}

std::u16string Initials(const std::string& pinyin) {
  std::u16string t;
  bool afterInitial = false;
  for (char c : pinyin) {
    const bool lower = c >= 'a' && c <= 'z';
    if (!lower && !(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9')) {
      afterInitial = false;
    } else if (!(lower && afterInitial)) {
      t.push_back(static_cast<char16_t>(lower ? c - 32 : c));
      afterInitial = true;
    }
  }
  return t;
}

std::u16string LatinFold(const std::u16string& name) {
  static const struct {
    const char16_t* letters;
    char16_t base;
  } kKept[] = {{u"ÀÁÂÃÄÅÆàáâäåæ", u'A'}, {u"Çç", u'C'}, {u"ÈÉÊËèéêë", u'E'},
               {u"ÍÎÏíîï", u'I'},         {u"Ññ", u'N'}, {u"ÒÓÔÕÖØòóôõöø", u'O'},
               {u"ÙÚÛÜùúûü", u'U'},       {u"Šš", u'S'}, {u"Žž", u'Z'}};
  std::u16string t;
  for (char16_t c : name) {
    char16_t out = 0;
    if (c >= u'a' && c <= u'z') out = c - 32;
    else if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) out = c;
    else if (c == u' ' || c == u'\t' || c == u'\n' || c == u'-') out = u' ';
    for (const auto& k : kKept)
      if (std::u16string(k.letters).find(c) != std::u16string::npos) out = k.base;
    if (out == 0 || (out == u' ' && (t.empty() || t.back() == u' '))) continue;
    t.push_back(out);
  }
  return t;
}

std::u16string TelephoneDigits(const std::string& tel) {
  std::u16string t;
  for (char c : tel.substr(0, tel.find(';')))
    if (c >= '0' && c <= '9') t.push_back(static_cast<char16_t>(c));
  return t;
}

}  // namespace vnbench
