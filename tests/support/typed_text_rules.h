// What a user types for a name, written out apart from the keyword
// generators so that tests and benchmarks take their keywords from the
// source text alone: pinyin initials, folded Latin letters, telephone
// digits; and how the Chinese-character search splits and matches a
// keyword.
#ifndef VN_TESTS_SUPPORT_TYPED_TEXT_RULES_H_
#define VN_TESTS_SUPPORT_TYPED_TEXT_RULES_H_

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace vntest {

// Pinyin initials: a letter or digit is an initial, and the lower-case
// letters right after it are dropped; so is anything else.
inline std::u16string Initials(const std::string& pinyin) {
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

// Full pinyin: letters and digits upper-cased, anything else dropped. A
// syllable begins at a capital or a digit, and at a lower-case letter at
// the start or after a dropped character; `starts` receives one flag per
// character, set there. The map writes 香港 and 澳门 in their usual
// romanisation; the user types their pinyin.
inline std::u16string FullPinyin(const std::string& pinyin, std::vector<bool>* starts = nullptr) {
  if (pinyin == "HongKong") return FullPinyin("XiangGang", starts);
  if (pinyin == "Macau") return FullPinyin("AoMen", starts);
  std::u16string t;
  if (starts != nullptr) starts->clear();
  bool afterKept = false;
  for (char c : pinyin) {
    const bool lower = c >= 'a' && c <= 'z';
    const bool kept = lower || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (kept) {
      t.push_back(static_cast<char16_t>(lower ? c - 32 : c));
      if (starts != nullptr) starts->push_back(!lower || !afterKept);
    }
    afterKept = kept;
  }
  return t;
}

// The digits of the first of a list of telephone numbers.
inline std::u16string TelephoneDigits(const std::string& tel) {
  std::u16string t;
  for (char c : tel.substr(0, tel.find(';')))
    if (c >= '0' && c <= '9') t.push_back(static_cast<char16_t>(c));
  return t;
}

// English names of the default English index: ASCII letters and digits
// upper-cased, every other run one space (kept at the end, dropped at the
// start).
inline std::u16string EnglishWords(const std::string& english) {
  std::u16string t;
  bool gap = false;
  for (char c : english) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) {
      gap = true;
      continue;
    }
    if (gap && !t.empty()) t.push_back(u' ');
    gap = false;
    t.push_back(static_cast<char16_t>(c >= 'a' && c <= 'z' ? c - 32 : c));
  }
  if (gap && !t.empty()) t.push_back(u' ');
  return t;
}

// Latin names: ASCII letters upper-cased, the accented letters below
// become their base letter, every other letter is dropped; space, tab,
// line feed and hyphen separate words (one space).
inline std::u16string LatinFold(const std::u16string& name) {
  static const struct {
    const char16_t* letters;
    char16_t base;
  } kKept[] = {{u"ÀÁÂÃÄÅÆàáâäåæ", u'A'}, {u"Çç", u'C'}, {u"ÈÉÊËèéêë", u'E'},
               {u"ÍÎÏíîï", u'I'},        {u"Ññ", u'N'}, {u"ÒÓÔÕÖØòóôõöø", u'O'},
               {u"ÙÚÛÜùúûü", u'U'},      {u"Šš", u'S'}, {u"Žž", u'Z'}};
  std::u16string t;
  for (char16_t c : name) {
    char16_t out = 0;
    if (c >= u'a' && c <= u'z')
      out = c - 32;
    else if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
      out = c;
    else if (c == u' ' || c == u'\t' || c == u'\n' || c == u'-')
      out = u' ';
    for (const auto& k : kKept)
      if (std::u16string(k.letters).find(c) != std::u16string::npos) out = k.base;
    if (out == 0 || (out == u' ' && (t.empty() || t.back() == u' '))) continue;
    t.push_back(out);
  }
  return t;
}

// The Chinese-character search splits a keyword into segments of 1 to 4
// characters, growing one while the longer prefix occurs at marked
// positions of the section's texts at least 200, 250 or 300 times and keeps
// 65 %, 90 % or 95 % of the shorter one's occurrences (a prefix of fewer
// than 64 is not in the section's key directory, so it does not grow
// either). `occurrences` counts a prefix in the section.
template <typename Occurrences>
std::vector<std::u16string> HanziSegments(const std::u16string& word, Occurrences occurrences) {
  static const unsigned kMin[4] = {0, 200, 250, 300};
  static const double kRatio[4] = {0.0, 0.65, 0.9, 0.95};
  std::vector<std::u16string> out;
  for (size_t p = 0; p < word.size();) {
    size_t k = 0;
    unsigned counts[5] = {0};
    while (k < word.size() - p && k < 4) {
      const unsigned c = occurrences(word.substr(p, k + 1));
      if (c < 64 || c < kMin[k] || c < kRatio[k] * counts[k]) break;
      counts[++k] = c;
    }
    k = k > 0 ? k : 1;
    out.push_back(word.substr(p, k));
    p += k;
  }
  return out;
}

// The terms begin in `name` at increasing positions (they may overlap).
inline bool HoldsInOrder(const std::u16string& name, const std::vector<std::u16string>& terms) {
  size_t from = 0;
  for (const std::u16string& t : terms) {
    const size_t at = name.find(t, from);
    if (at == std::u16string::npos) return false;
    from = at + 1;
  }
  return true;
}

// Whether terms[i..] begin in `name` at increasing positions from `from`
// on, the last of them before `limit`: every choice of positions tried.
inline bool TermsBefore(const std::u16string& name, const std::vector<std::u16string>& terms,
                        size_t i, size_t from, size_t limit) {
  if (i == terms.size()) return true;
  for (size_t at = from; at < limit && at + terms[i].size() <= name.size(); ++at)
    if (name.compare(at, terms[i].size(), terms[i]) == 0 &&
        TermsBefore(name, terms, i + 1, at + 1, limit))
      return true;
  return false;
}

// The characters a Chinese-character search offers after `terms` in
// `names`: each character right after an occurrence of the last term that
// the other terms precede in order, counted once per name; most names
// first, ties by code, at most `limit`.
inline std::u16string OrderedTermFollowers(const std::vector<std::u16string>& names,
                                           const std::vector<std::u16string>& terms,
                                           size_t limit = 256) {
  std::map<char16_t, unsigned> count;
  if (terms.empty()) return {};
  const std::vector<std::u16string> before(terms.begin(), terms.end() - 1);
  const std::u16string& last = terms.back();
  for (const std::u16string& name : names) {
    std::map<char16_t, bool> seen;
    for (size_t p = 0; p + last.size() < name.size(); ++p)
      if (name.compare(p, last.size(), last) == 0 && TermsBefore(name, before, 0, 0, p))
        seen[name[p + last.size()]] = true;
    for (const auto& s : seen) ++count[s.first];
  }
  std::vector<std::pair<unsigned, char16_t>> order;
  for (const auto& c : count) order.push_back({c.second, c.first});
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  std::u16string out;
  for (size_t i = 0; i < order.size() && i < limit; ++i) out.push_back(order[i].second);
  return out;
}

}  // namespace vntest

#endif  // VN_TESTS_SUPPORT_TYPED_TEXT_RULES_H_
