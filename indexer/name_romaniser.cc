#include "indexer/name_romaniser.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#ifdef VN_HAVE_ICU
#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>
#include <unicode/uversion.h>
#endif

namespace Indexer {
namespace {

// A name cut into runs of Han characters and runs of anything else.
struct NameRun {
  bool han = false;
  std::vector<std::string> syllables;  // Han: one per reading ICU gave
  std::vector<uint32_t> characters;    // Han: the code points read
  std::string text;                    // other: UTF-8, full-width folded
};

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
      U"居民委员会", U"村民委员会", U"居委会", U"村委会", U"街道", U"社区",
      U"大街",       U"大道",       U"胡同",   U"公园",   U"广场", U"大厦",
      U"酒店",       U"宾馆",       U"饭店",   U"医院",   U"大学", U"中学",
      U"小学",       U"学校",       U"银行",   U"市场",   U"车站", U"机场",
      U"村",         U"镇",         U"乡",     U"路",     U"街",   U"巷",
      U"区",         U"县",         U"市",     U"省"};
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

std::string Joined(const std::vector<std::string>& syllables, size_t from,
                   size_t to) {
  std::string word;
  for (size_t i = from; i < to; ++i) word += syllables[i];
  return word;
}

#ifdef VN_HAVE_ICU

void AppendUtf8(uint32_t c, std::string& out) {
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

// Full-width letters, digits and signs (U+FF01 .. U+FF5E) and the
// ideographic space as their ASCII forms, so that the pinyin and English
// generators, which read ASCII only, see them.
uint32_t FoldedWidth(uint32_t c) {
  if (c >= 0xFF01 && c <= 0xFF5E) return c - 0xFEE0;
  if (c == 0x3000) return 0x20;
  return c;
}

// One thread's transliterator, made on its first use.
class HanReader {
 public:
  HanReader() {
    UErrorCode status = U_ZERO_ERROR;
    reader_.reset(icu::Transliterator::createInstance("Han-Latin",
                                                      UTRANS_FORWARD, status));
    if (U_FAILURE(status)) reader_.reset();
    status = U_ZERO_ERROR;
    decompose_ = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status)) decompose_ = nullptr;
  }

  bool ok() const { return reader_ != nullptr && decompose_ != nullptr; }

  // The readings of a run of Han characters, lower case without tone
  // marks: ICU writes them space separated, marks on the vowels.
  std::vector<std::string> Syllables(icu::UnicodeString run) const {
    reader_->transliterate(run);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString bare = decompose_->normalize(run, status);
    if (U_FAILURE(status)) bare = run;
    icu::UnicodeString unmarked;
    for (int32_t i = 0; i < bare.length(); ++i) {
      const char16_t c = bare.charAt(i);
      if (c < 0x0300 || c > 0x036F) unmarked.append(c);  // combining marks
    }
    std::string utf8;
    unmarked.toUTF8String(utf8);
    std::vector<std::string> syllables;
    std::string current;
    for (char c : utf8) {
      if (c == ' ') {
        if (!current.empty()) syllables.push_back(current);
        current.clear();
      } else {
        current += c;
      }
    }
    if (!current.empty()) syllables.push_back(current);
    return syllables;
  }

  // The Han-Latin rules as ICU holds them.
  std::string Rules() const {
    icu::UnicodeString rules;
    reader_->toRules(rules, false);
    std::string utf8;
    rules.toUTF8String(utf8);
    return utf8;
  }

 private:
  std::unique_ptr<icu::Transliterator> reader_;
  const icu::Normalizer2* decompose_ = nullptr;
};

const HanReader& ThreadReader() {
  thread_local HanReader reader;
  return reader;
}

bool IsHan(UChar32 c) {
  UErrorCode status = U_ZERO_ERROR;
  return uscript_getScript(c, &status) == USCRIPT_HAN && U_SUCCESS(status);
}

// ICU transliterates under one lock for the whole process, so the builder's
// threads would wait for each other on every name. Almost every Han-Latin
// rule reads one character alone ("[...] > ān;"); a few read a character
// by what follows it ("{重}' '?庆 > chóng;"). So each character is read
// once, alone, and kept for every thread; a run holding a character that a
// rule reads in context is read by ICU as a whole. The readings are those
// of ICU for the whole run either way.
class SyllableTable {
 public:
  static SyllableTable& Shared() {
    static SyllableTable table;
    return table;
  }

  // Han characters that some rule reads by their neighbours: the ones in
  // braces of a context rule, and every Han character on the left of a
  // rule that is not one set of single characters.
  bool ReadInContext(UChar32 c) const { return context_.count(c) != 0; }

  const std::vector<std::string>& Of(UChar32 c, const HanReader& reader) {
    thread_local std::unordered_map<UChar32, std::vector<std::string>> near;
    auto hit = near.find(c);
    if (hit != near.end()) return hit->second;
    std::vector<std::string> syllables;
    {
      std::lock_guard<std::mutex> hold(lock_);
      auto it = shared_.find(c);
      if (it == shared_.end()) {
        it = shared_.emplace(c, reader.Syllables(icu::UnicodeString(c))).first;
      }
      syllables = it->second;
    }
    return near.emplace(c, std::move(syllables)).first->second;
  }

 private:
  SyllableTable() {
    const HanReader& reader = ThreadReader();
    if (!reader.ok()) return;
    const std::string rules = reader.Rules();
    size_t at = 0;
    while (at < rules.size()) {
      size_t end = rules.find('\n', at);
      if (end == std::string::npos) end = rules.size();
      Note(rules.substr(at, end - at));
      at = end + 1;
    }
  }

  void Note(const std::string& rule) {
    if (rule.empty() || rule[0] == '[' || rule.compare(0, 2, "::") == 0) {
      return;
    }
    const size_t arrow = rule.find('>');
    const std::string left = rule.substr(0, arrow);
    const size_t open = left.find('{'), close = left.find('}');
    const std::string read = open != std::string::npos && close > open
                                 ? left.substr(open + 1, close - open - 1)
                                 : left;
    const uint8_t* s = reinterpret_cast<const uint8_t*>(read.data());
    const int32_t length = static_cast<int32_t>(read.size());
    for (int32_t i = 0; i < length;) {
      UChar32 c = 0;
      U8_NEXT(s, i, length, c);
      if (c >= 0 && IsHan(c)) context_.insert(c);
    }
  }

  std::unordered_set<UChar32> context_;
  std::mutex lock_;
  std::unordered_map<UChar32, std::vector<std::string>> shared_;
};

// The readings of a Han run (`characters`, the same as `han`).
std::vector<std::string> RunSyllables(const std::vector<uint32_t>& characters,
                                      const icu::UnicodeString& han,
                                      const HanReader& reader, bool whole) {
  SyllableTable& table = SyllableTable::Shared();
  bool context = whole;
  for (uint32_t c : characters) context = context || table.ReadInContext(c);
  if (context) return reader.Syllables(han);
  std::vector<std::string> syllables;
  for (uint32_t c : characters) {
    const std::vector<std::string>& one = table.Of(c, reader);
    syllables.insert(syllables.end(), one.begin(), one.end());
  }
  return syllables;
}

// The runs of `name`; false when it has no Han character or nothing can
// be read. `whole`: every run read by ICU at once.
bool SplitName(const std::string& name, std::vector<NameRun>& runs,
               bool whole = false) {
  runs.clear();
  const HanReader& reader = ThreadReader();
  if (!reader.ok()) return false;
  const uint8_t* s = reinterpret_cast<const uint8_t*>(name.data());
  const int32_t length = static_cast<int32_t>(name.size());
  bool anyHan = false;
  icu::UnicodeString han;
  auto closeHan = [&]() {
    if (runs.empty() || !runs.back().han) return;
    runs.back().syllables =
        RunSyllables(runs.back().characters, han, reader, whole);
    han.remove();
  };
  for (int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    if (c < 0) c = 0xFFFD;
    const bool isHan = IsHan(c);
    if (runs.empty() || runs.back().han != isHan) {
      closeHan();
      runs.emplace_back();
      runs.back().han = isHan;
    }
    if (isHan) {
      anyHan = true;
      han.append(c);
      runs.back().characters.push_back(static_cast<uint32_t>(c));
    } else {
      AppendUtf8(FoldedWidth(static_cast<uint32_t>(c)), runs.back().text);
    }
  }
  closeHan();
  return anyHan;
}

#else  // !VN_HAVE_ICU

bool SplitName(const std::string&, std::vector<NameRun>&, bool = false) {
  return false;
}

#endif

}  // namespace

bool RomaniserAvailable() {
#ifdef VN_HAVE_ICU
  return ThreadReader().ok();
#else
  return false;
#endif
}

std::string RomaniserVersion() {
#ifdef VN_HAVE_ICU
  return U_ICU_VERSION;
#else
  return std::string();
#endif
}

bool HasHanCharacter(const std::string& name) {
#ifdef VN_HAVE_ICU
  const uint8_t* s = reinterpret_cast<const uint8_t*>(name.data());
  const int32_t length = static_cast<int32_t>(name.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    if (c >= 0 && IsHan(c)) return true;
  }
#else
  (void)name;
#endif
  return false;
}

namespace {

std::string PinyinOf(const std::string& name, bool whole) {
  std::vector<NameRun> runs;
  if (!SplitName(name, runs, whole)) return std::string();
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

std::string DerivedPinyin(const std::string& name) {
  return PinyinOf(name, false);
}

std::string DerivedPinyinReadWhole(const std::string& name) {
  return PinyinOf(name, true);
}

std::string DerivedEnglish(const std::string& name) {
  std::vector<NameRun> runs;
  if (!SplitName(name, runs)) return std::string();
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
