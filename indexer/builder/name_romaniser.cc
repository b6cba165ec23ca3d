#include "indexer/builder/name_romaniser.h"

#include <vector>

#include "indexer/builder/han_reading.h"
#include "indexer/builder/phrase_readings.h"

namespace Indexer {
namespace {

bool IsAsciiLower(char c) { return c >= 'a' && c <= 'z'; }

bool IsAsciiAlnum(char c) {
  return IsAsciiLower(c) || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string Capitalised(std::string word) {
  if (!word.empty() && IsAsciiLower(word[0])) word[0] -= 0x20;
  return word;
}

// Generic kinds that end a name and read better as a word of their own in
// the English form, longest first.
const std::vector<std::u32string>& KindWords() {
  static const std::vector<std::u32string> kinds = {
      U"居民委员会", U"村民委员会", U"居委会", U"村委会", U"街道", U"社区", U"大街",
      U"大道",       U"胡同",       U"公园",   U"广场",   U"大厦", U"酒店", U"宾馆",
      U"饭店",       U"医院",       U"大学",   U"中学",   U"小学", U"学校", U"银行",
      U"市场",       U"车站",       U"机场",   U"村",     U"镇",   U"乡",   U"路",
      U"街",         U"巷",         U"区",     U"县",     U"市",   U"省"};
  return kinds;
}

// Characters of the kind word that ends `run`, or 0. A kind is split off
// only when at least two characters stay before it ("单县" stays whole),
// and only when ICU gave one syllable per character.
size_t KindLength(const NameRun& run) {
  const size_t n = run.characters.size();
  if (run.syllables.size() != n) return 0;
  for (const std::u32string& kind : KindWords()) {
    if (kind.size() + 2 > n) continue;
    bool match = true;
    for (size_t i = 0; i < kind.size() && match; ++i) {
      match = run.characters[n - kind.size() + i] == kind[i];
    }
    if (match) return kind.size();
  }
  return 0;
}

// The runs of `name`, each Han run read again by its words.
bool ReadRuns(const std::string& name, std::vector<NameRun>& runs, bool whole) {
  if (!SplitIntoHanRuns(name, runs, whole)) return false;
  const PhraseReadings& phrases = SharedPhraseReadings();
  for (NameRun& run : runs) {
    if (run.han) phrases.Apply(run.characters, run.syllables);
  }
  return true;
}

std::string Joined(const std::vector<std::string>& syllables, size_t from, size_t to) {
  std::string word;
  for (size_t i = from; i < to; ++i) word += syllables[i];
  return word;
}

std::string PinyinOf(const std::string& name, bool whole) {
  std::vector<NameRun> runs;
  if (!ReadRuns(name, runs, whole)) return std::string();
  std::string out;
  for (const NameRun& run : runs) {
    if (run.han) {
      for (const std::string& s : run.syllables) out += Capitalised(s);
    } else {
      out += Capitalised(run.text);
    }
  }
  return out;
}

}  // namespace

bool RomaniserAvailable() { return HanReadingAvailable(); }

std::string RomaniserVersion() { return HanReadingVersion(); }

std::string RomaniserSources() {
  return "ICU " + HanReadingVersion() + ", " + SharedPhraseReadings().Description();
}

std::string DerivedPinyin(const std::string& name) { return PinyinOf(name, false); }

std::string DerivedPinyinReadWhole(const std::string& name) { return PinyinOf(name, true); }

std::string DerivedEnglish(const std::string& name) {
  std::vector<NameRun> runs;
  if (!ReadRuns(name, runs, false)) return std::string();
  std::vector<std::string> words;
  for (const NameRun& run : runs) {
    if (run.han) {
      const size_t n = run.syllables.size();
      const size_t kind = KindLength(run);
      words.push_back(Capitalised(Joined(run.syllables, 0, n - kind)));
      if (kind > 0) words.push_back(Capitalised(Joined(run.syllables, n - kind, n)));
      continue;
    }
    std::string word;
    for (char c : run.text) {
      if (IsAsciiAlnum(c)) {
        word += c;
      } else if (!word.empty()) {
        words.push_back(word);
        word.clear();
      }
    }
    if (!word.empty()) words.push_back(word);
  }
  std::string out;
  for (const std::string& w : words) {
    if (w.empty()) continue;
    if (!out.empty()) out += ' ';
    out += w;
  }
  return out;
}

}  // namespace Indexer
