#include "indexer/builder/han_reading.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#ifdef VN_HAVE_ICU
#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>
#include <unicode/uversion.h>
#endif

namespace Indexer {

#ifdef VN_HAVE_ICU

namespace {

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
    reader_.reset(icu::Transliterator::createInstance("Han-Latin", UTRANS_FORWARD, status));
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
    const std::string read =
        open != std::string::npos && close > open ? left.substr(open + 1, close - open - 1) : left;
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
                                      const icu::UnicodeString& han, const HanReader& reader,
                                      bool whole) {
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

}  // namespace

bool SplitIntoHanRuns(const std::string& name, std::vector<NameRun>& runs, bool whole) {
  runs.clear();
  const HanReader& reader = ThreadReader();
  if (!reader.ok()) return false;
  const uint8_t* s = reinterpret_cast<const uint8_t*>(name.data());
  const int32_t length = static_cast<int32_t>(name.size());
  bool anyHan = false;
  icu::UnicodeString han;
  auto closeHan = [&]() {
    if (runs.empty() || !runs.back().han) return;
    runs.back().syllables = RunSyllables(runs.back().characters, han, reader, whole);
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
      const UChar32 folded = static_cast<UChar32>(FoldedWidth(static_cast<uint32_t>(c)));
      icu::UnicodeString(folded).toUTF8String(runs.back().text);  // appends
    }
  }
  closeHan();
  return anyHan;
}

bool HanReadingAvailable() { return ThreadReader().ok(); }

std::string HanReadingVersion() { return U_ICU_VERSION; }

bool HasHanCharacter(const std::string& name) {
  const uint8_t* s = reinterpret_cast<const uint8_t*>(name.data());
  const int32_t length = static_cast<int32_t>(name.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    if (c >= 0 && IsHan(c)) return true;
  }
  return false;
}

#else  // !VN_HAVE_ICU

bool SplitIntoHanRuns(const std::string&, std::vector<NameRun>& runs, bool) {
  runs.clear();
  return false;
}

bool HanReadingAvailable() { return false; }

std::string HanReadingVersion() { return std::string(); }

bool HasHanCharacter(const std::string&) { return false; }

#endif

}  // namespace Indexer
