// The generator class tree and the registry. The base classes are local to
// this file: nothing outside sees more than Query::Internal::KeywordGenerator.
#include "keyword/keyword_generator_config.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "keyword/chinese_rules.h"
#include "keyword/composite_keyword.h"
#include "keyword/fetch_name.h"
#include "keyword/generator_configuration.h"
#include "keyword/hanzi_fold.h"
#include "keyword/latin_rules.h"
#include "keyword/suffix_marks.h"

namespace {

using Query::Internal::kAttributeNameCapacity;
using Query::Internal::Keyword;
using Query::Internal::kKeywordCapacity;
using Query::Internal::QueryDataReader;

// Creates a generator without throwing; null when it or anything it owns
// could not be allocated.
template <class T>
T* CreateGenerator() {
  // Both the object and its name are allocated without throwing, so failure shows only as null or
  // through Created(). The call uses the static type T, which lets a composite's own Created()
  // also report missing parts. Deleting the half-made object frees whatever it did get.
  T* g = new (std::nothrow) T();
  if (g != nullptr && !g->Created()) {
    delete g;
    g = nullptr;
  }
  return g;
}

// Holds what the generators share: an owned copy of the registered name and the settings that
// Configure stores. Single-attribute generators and composites both derive from it.
class KeywordGenerator : public Query::Internal::KeywordGenerator {
 public:
  ~KeywordGenerator() override { delete[] generatorName; }
  const char* Name() const override { return generatorName != nullptr ? generatorName : ""; }
  bool Created() const { return generatorName != nullptr; }

 protected:
  explicit KeywordGenerator(const char* name) {
    attributeName[0] = '\0';
    const size_t n = std::strlen(name) + 1;
    generatorName = new (std::nothrow) char[n];
    if (generatorName != nullptr) std::memcpy(generatorName, name, n);
  }

  char attributeName[kAttributeNameCapacity];
  bool prefixFlag = false;
  // Stays -1 until Configure parses a short parameter. A null parameter, or a rest of 8 characters
  // or more, leaves the value as it was.
  int32_t parameterNumber = -1;
  char* generatorName;
};

// Base of every single-attribute generator.
class __kg_calc_sfxpos : public KeywordGenerator {
 public:
  // The common path: a failed read answers 1 at once, while an empty value goes on to
  // CalcSuffixPositions, which decides about it. Generators that override Generate instead leave
  // this path and answer 0 even for an unreadable attribute.
  int Generate(QueryDataReader& source, uint32_t nameId, Keyword& keyword,
               bool markSuffixStarts) override {
    if (!FetchName(source, nameId, keyword)) return 1;
    return CalcSuffixPositions(keyword, markSuffixStarts);
  }

  // The name is stored before the parameter is checked. "qdx-12" sets prefixFlag and the number
  // 12; "12a" is refused.
  bool Configure(const char* name, const char* parameter) override {
    if (!Query::Internal::CopyAttributeName(name, attributeName)) return false;
    return Query::Internal::AcceptGeneratorParameter(parameter, prefixFlag, parameterNumber);
  }

  // Turns the text just read into the keyword and marks it if asked; 0 or 1
  // as for Generate.
  virtual int CalcSuffixPositions(Keyword& keyword, bool markSuffixStarts) = 0;

 protected:
  using KeywordGenerator::KeywordGenerator;

  bool FetchName(QueryDataReader& source, uint32_t nameId, Keyword& keyword) {
    return Query::Internal::FetchName(source, nameId, attributeName, keyword);
  }
};

// Base of the generators for Chinese data.
class __chn_base : public __kg_calc_sfxpos {
 public:
  // Lets the subclasses that override Generate do without this step; the word and telephone
  // generators override it and keep the inherited Generate.
  int CalcSuffixPositions(Keyword&, bool) override { return 0; }

 protected:
  using __kg_calc_sfxpos::__kg_calc_sfxpos;
};

// Runs several generators over one feature and joins their keywords. It owns its parts, which fill
// the array from slot 0 without gaps, so each loop may stop at the first null. Configure hands the
// attribute names out in the same order.
class CompositedKeywordGenerator : public KeywordGenerator {
 public:
  static constexpr int kMaxParts = 8;

  ~CompositedKeywordGenerator() override {
    for (int i = 0; i < kMaxParts && parts[i] != nullptr; ++i) delete parts[i];
  }

  // Hides the base version and is not virtual: called through a base pointer it would check the
  // name alone. CreateGenerator calls it on the concrete type.
  bool Created() const { return KeywordGenerator::Created() && !partMissing; }

  int Generate(QueryDataReader& source, uint32_t nameId, Keyword& keyword,
               bool markSuffixStarts) override {
    // AppendCompositePart continues at the current length, so the record must start empty. The
    // answer stays 1 unless at least one part produces a keyword.
    keyword.length = 0;
    int answer = 1;
    for (int i = 0; i < kMaxParts && parts[i] != nullptr; ++i) {
      // Each part fills a record of its own on the stack, because generators write from unit 0 and
      // would overwrite the text joined so far.
      Keyword part;
      if (parts[i]->Generate(source, nameId, part, markSuffixStarts) != 0) {
        // A part that answers 1 leaves no '#', whereas one that answers 0 with an empty text does:
        // "AB" followed by an empty part gives "#AB#".
        continue;
      }
      answer = 0;
      Query::Internal::AppendCompositePart(keyword, part);
    }
    return answer;
  }

  // With two parts, "A|B" gives A to the first and B to the second, and both get the same
  // parameter. Too few names are refused; names beyond the last part are not looked at.
  bool Configure(const char* names, const char* parameter) override {
    if (names == nullptr) return false;
    const char* rest = names;
    for (int i = 0; i < kMaxParts && parts[i] != nullptr; ++i) {
      // Catches a missing name: after "A" or "A|" the rest is empty when the second part's turn
      // comes.
      if (*rest == '\0') return false;
      const char* bar = std::strchr(rest, '|');
      const size_t segment = bar != nullptr ? static_cast<size_t>(bar - rest) : std::strlen(rest);
      // A name too long for a part stays too long: the part refuses it.
      char name[kAttributeNameCapacity + 1];
      // A 40-character name is cut to 32, still one more than the 31 a part accepts, so cutting
      // cannot turn it into a valid name.
      const size_t kept = segment < kAttributeNameCapacity ? segment : kAttributeNameCapacity;
      std::memcpy(name, rest, kept);
      name[kept] = '\0';
      if (!parts[i]->Configure(name, parameter)) return false;
      // Skips the bar, or stops on the terminator so that a further part finds an empty rest.
      rest = bar != nullptr ? bar + 1 : rest + segment;
    }
    return true;
  }

  // Every part reads a typed keyword alike: the first one says how.
  bool TypedInIndexForm(char16_t* text, uint32_t length) const override {
    return parts[0] != nullptr && parts[0]->TypedInIndexForm(text, length);
  }

 protected:
  // The slots must be null before a derived constructor calls AddParts, which looks for the first
  // null one, and before the destructor can run.
  explicit CompositedKeywordGenerator(const char* name) : KeywordGenerator(name) {
    for (KeywordGenerator*& p : parts) p = nullptr;
  }

  // Appends `count` new parts of class Part.
  template <class Part>
  void AddParts(int count) {
    // Starting at the first free slot lets repeated calls append parts, even of different classes.
    int at = 0;
    while (at < kMaxParts && parts[at] != nullptr) ++at;
    for (; count > 0 && at < kMaxParts; --count, ++at) {
      parts[at] = CreateGenerator<Part>();
      if (parts[at] == nullptr) {
        // A constructor has no return value, so the failure is kept here for Created(). The parts
        // already made stay in the array and are freed by the destructor.
        partMissing = true;
        return;
      }
    }
  }

  KeywordGenerator* parts[kMaxParts];

 private:
  bool partMissing = false;
};

// ---- Chinese data ----

class kg_CHN_hanzi_vordex : public __chn_base {
 public:
  kg_CHN_hanzi_vordex() : __chn_base("CHN-hanzi-vordex") {}
  int Generate(QueryDataReader& source, uint32_t nameId, Keyword& keyword,
               bool markSuffixStarts) override {
    // The result can be ignored because a failed read leaves length 0, so the steps below work on
    // no units.
    FetchName(source, nameId, keyword);  // unreadable: an empty keyword
    Query::Internal::UpperCaseAsciiLetters(keyword);
    if (markSuffixStarts) Query::Internal::MarkAllPositions(keyword);
    return 0;
  }
};

// Keeps a-z as the map writes them, where the first version upper-cases them; nothing else
// differs.
class kg_CHN_hanzi_vordex_v2 : public __chn_base {
 public:
  kg_CHN_hanzi_vordex_v2() : __chn_base("CHN-hanzi-vordex-v2") {}
  int Generate(QueryDataReader& source, uint32_t nameId, Keyword& keyword,
               bool markSuffixStarts) override {
    FetchName(source, nameId, keyword);  // unreadable: an empty keyword
    if (markSuffixStarts) Query::Internal::MarkAllPositions(keyword);
    return 0;
  }
};

// The Chinese-character keyword with every traditional character folded to
// its simplified form (keyword/hanzi_fold.h): 臺北路 and 台北路 give one
// text. A typed keyword is read the same way.
class kg_CHN_hanzi_fold_vordex : public __chn_base {
 public:
  kg_CHN_hanzi_fold_vordex() : __chn_base("CHN-hanzi-fold-vordex") {}
  int Generate(QueryDataReader& source, uint32_t nameId, Keyword& keyword,
               bool markSuffixStarts) override {
    FetchName(source, nameId, keyword);  // unreadable: an empty keyword
    Query::Internal::UpperCaseAsciiLetters(keyword);
    Query::Internal::FoldHanziText(keyword);
    if (markSuffixStarts) Query::Internal::MarkAllPositions(keyword);
    return 0;
  }
  // Must make the same changes as Generate: if one of them changes alone, typed keywords no longer
  // match the indexed text. Both steps replace one unit by one unit, so the length holds.
  bool TypedInIndexForm(char16_t* text, uint32_t length) const override {
    for (uint32_t i = 0; i < length; ++i) {
      if (text[i] >= u'a' && text[i] <= u'z') text[i] = static_cast<char16_t>(text[i] - 0x20);
    }
    Query::Internal::FoldHanziText(text, length);
    return true;
  }
};

class kg_CHN_pinyin_vordex : public __chn_base {
 public:
  kg_CHN_pinyin_vordex() : __chn_base("CHN-pinyin-vordex") {}
  int Generate(QueryDataReader& source, uint32_t nameId, Keyword& keyword,
               bool markSuffixStarts) override {
    FetchName(source, nameId, keyword);  // unreadable: an empty keyword
    Query::Internal::TakeInitials(keyword);
    // TakeInitials shortens the text but leaves old units behind the new end. Clearing them makes
    // the whole text array depend on the initials alone: "BeiJing" leaves B, J and 254 zeros.
    for (uint32_t i = keyword.length; i < kKeywordCapacity; ++i) {
      keyword.text[i] = 0;
    }
    if (markSuffixStarts) Query::Internal::MarkAllPositions(keyword);
    return 0;
  }
};

class kg_CHN_pinyin_full_vordex : public __chn_base {
 public:
  kg_CHN_pinyin_full_vordex() : __chn_base("CHN-pinyin-full-vordex") {}
  int Generate(QueryDataReader& source, uint32_t nameId, Keyword& keyword,
               bool markSuffixStarts) override {
    FetchName(source, nameId, keyword);  // unreadable: an empty keyword
    // The map writes these two places in their usual romanisation, not in
    // pinyin; a full-pinyin user types the pinyin. A name of exactly either
    // value is the place, so the rule serves every name, and the one
    // generator serves the areas' index too.
    Query::Internal::ReplaceAreaPinyinSyllables(keyword);
    // Runs after the replacement, which needs the original case: "Macau" is now "AoMen" and ends
    // as AOMEN, marked at units 0 and 2. The marks are set in this same step because upper-casing
    // removes the capitals that show where syllables begin.
    Query::Internal::TakeFullPinyin(keyword, markSuffixStarts);
    return 0;
  }
};

class kg_CHN_eng_vordex : public __chn_base {
 public:
  kg_CHN_eng_vordex() : __chn_base("CHN-eng-vordex") {}
  int CalcSuffixPositions(Keyword& keyword, bool markSuffixStarts) override {
    Query::Internal::KeepAsciiWords(keyword);
    // A name without an ASCII letter or digit, such as one purely in Chinese characters, has no
    // keyword here, so the answer is 1 and not an empty text.
    if (keyword.length == 0) return 1;
    if (markSuffixStarts) Query::Internal::MarkWordStarts(keyword);
    return 0;
  }
};

class kg_CHN_tele_vordex : public __chn_base {
 public:
  kg_CHN_tele_vordex() : __chn_base("CHN-tele-vordex") {}
  int CalcSuffixPositions(Keyword& keyword, bool markSuffixStarts) override {
    // Two cases answer 1: a unit that has no place in a telephone list, and, below, no digit
    // before the first semicolon. "010-1234;5678" gives 0101234.
    if (!Query::Internal::KeepFirstTelephoneNumber(keyword)) return 1;
    if (keyword.length == 0) return 1;
    if (markSuffixStarts) Query::Internal::MarkPrefixOnly(keyword);
    return 0;
  }
};

class kg_CHN_ada_py : public __chn_base {
 public:
  kg_CHN_ada_py() : __chn_base("chn-ada-py") {}
  int Generate(QueryDataReader& source, uint32_t nameId, Keyword& keyword,
               bool markSuffixStarts) override {
    FetchName(source, nameId, keyword);  // unreadable: an empty keyword
    // Must come before the initials are taken: "HongKong" then gives X, where the unreplaced name
    // would give HK.
    Query::Internal::ReplaceAreaPinyinName(keyword);
    Query::Internal::TakeInitials(keyword);
    if (markSuffixStarts) Query::Internal::MarkPrefixOnly(keyword);
    return 0;
  }
};

class kg_CHN_ada_eng : public __chn_base {
 public:
  kg_CHN_ada_eng() : __chn_base("chn-ada-eng") {}
  int Generate(QueryDataReader& source, uint32_t nameId, Keyword& keyword,
               bool markSuffixStarts) override {
    FetchName(source, nameId, keyword);  // unreadable: an empty keyword
    // Only parentheses are turned into spaces; other punctuation and non-ASCII units stay, unlike
    // in the word generator above. The spaces are not trimmed, so "(aomen)" does not match the
    // area name in the next step.
    Query::Internal::ReplaceParenthesesBySpaces(keyword);
    Query::Internal::ReplaceAreaEnglishName(keyword);
    // Comes last of the text steps because the area names are matched in lower case: "aomen"
    // becomes "Macao" and then MACAO.
    Query::Internal::UpperCaseAsciiLetters(keyword);
    if (markSuffixStarts) Query::Internal::MarkWordStarts(keyword);
    return 0;
  }
};

class kg_CHN_hanzi_vordex_with_short_name : public CompositedKeywordGenerator {
 public:
  kg_CHN_hanzi_vordex_with_short_name()
      : CompositedKeywordGenerator("CHN-hanzi-vordex-with-short-name") {
    // Two parts mean that Configure needs two attribute names separated by '|'.
    AddParts<kg_CHN_hanzi_vordex>(2);
  }
};

class kg_CHN_pinyin_vordex_with_short_name : public CompositedKeywordGenerator {
 public:
  kg_CHN_pinyin_vordex_with_short_name()
      : CompositedKeywordGenerator("CHN-pinyin-vordex-with-short-name") {
    // The parts keep only letters and digits, so a '#' in the joined text is always a separator.
    AddParts<kg_CHN_pinyin_vordex>(2);
  }
};

class kg_CHN_hanzi_vordex_with_short_name_v2 : public CompositedKeywordGenerator {
 public:
  kg_CHN_hanzi_vordex_with_short_name_v2()
      : CompositedKeywordGenerator("CHN-hanzi-vordex-with-short-name-v2") {
    AddParts<kg_CHN_hanzi_vordex_v2>(2);
  }
};

class kg_CHN_hanzi_fold_vordex_with_short_name : public CompositedKeywordGenerator {
 public:
  kg_CHN_hanzi_fold_vordex_with_short_name()
      : CompositedKeywordGenerator("CHN-hanzi-fold-vordex-with-short-name") {
    // Both parts are of the folding class, so asking the first how a typed keyword is rewritten
    // holds for the second too.
    AddParts<kg_CHN_hanzi_fold_vordex>(2);
  }
};

// ---- Latin-alphabet data ----

class kg_alpha_latin_digit_prefix : public __kg_calc_sfxpos {
 public:
  kg_alpha_latin_digit_prefix() : __kg_calc_sfxpos("alpha-latin-digit-prefix") {}
  // Uses the inherited Generate, so an unreadable attribute answers 1, while a text that ends up
  // empty still answers 0.
  int CalcSuffixPositions(Keyword& keyword, bool markSuffixStarts) override {
    Query::Internal::FoldLatinLetters(keyword);
    Query::Internal::NormaliseLatin(keyword, true);
    if (markSuffixStarts) Query::Internal::MarkPrefixOnly(keyword);
    return 0;
  }
};

class kg_alpha_latin_digit_skip_space : public __kg_calc_sfxpos {
 public:
  kg_alpha_latin_digit_skip_space() : __kg_calc_sfxpos("alpha-latin-digit-skip-space") {}
  // Makes the same text as the prefix generator above and differs only in the marks, which follow
  // word starts.
  int CalcSuffixPositions(Keyword& keyword, bool markSuffixStarts) override {
    Query::Internal::FoldLatinLetters(keyword);
    Query::Internal::NormaliseLatin(keyword, true);
    if (markSuffixStarts) Query::Internal::MarkWordStarts(keyword);
    return 0;
  }
};

class kg_alpha_skip_space_usa_pkwy : public __kg_calc_sfxpos {
 public:
  kg_alpha_skip_space_usa_pkwy() : __kg_calc_sfxpos("alpha-skip-space---usa-Pkwy") {}
  int CalcSuffixPositions(Keyword& keyword, bool markSuffixStarts) override {
    // A keypad user types the word, not its abbreviation, so the keyword is
    // built from the long form alone: "Elm Pkwy" is found as ELM PARKWAY.
    Query::Internal::ExpandParkway(keyword);
    // Folding and normalising come after the expansion, so the long form passes through the same
    // steps as the rest of the name.
    Query::Internal::FoldLatinLetters(keyword);
    Query::Internal::NormaliseLatin(keyword, false);  // digits split words
    if (markSuffixStarts) Query::Internal::MarkWordStarts(keyword);
    return 0;
  }
};

}  // namespace

namespace Query {
namespace Internal {

// Every slot is nulled first because the lookup and the destructor visit them all. A generator
// that could not be created leaves its slot null and the others usable. FindGenerator goes by
// name, so slot numbers do not matter to it.
KeywordGeneratorConfig::KeywordGeneratorConfig() {
  for (KeywordGenerator*& g : generators) g = nullptr;
  generators[0] = CreateGenerator<kg_CHN_hanzi_vordex>();
  generators[1] = CreateGenerator<kg_CHN_pinyin_vordex>();
  generators[2] = CreateGenerator<kg_CHN_eng_vordex>();
  generators[3] = CreateGenerator<kg_CHN_tele_vordex>();
  generators[4] = CreateGenerator<kg_CHN_ada_py>();
  generators[5] = CreateGenerator<kg_CHN_ada_eng>();
  generators[6] = CreateGenerator<kg_CHN_hanzi_vordex_with_short_name>();
  generators[7] = CreateGenerator<kg_CHN_pinyin_vordex_with_short_name>();
  generators[8] = CreateGenerator<kg_CHN_hanzi_vordex_v2>();
  generators[9] = CreateGenerator<kg_CHN_hanzi_vordex_with_short_name_v2>();
  generators[10] = CreateGenerator<kg_alpha_latin_digit_prefix>();
  generators[11] = CreateGenerator<kg_alpha_latin_digit_skip_space>();
  generators[12] = CreateGenerator<kg_alpha_skip_space_usa_pkwy>();
  generators[13] = CreateGenerator<kg_CHN_pinyin_full_vordex>();
  generators[14] = CreateGenerator<kg_CHN_hanzi_fold_vordex>();
  generators[15] = CreateGenerator<kg_CHN_hanzi_fold_vordex_with_short_name>();
}

// The registry owns the generators, so pointers from FindGenerator end with it. Deleting through
// the interface is correct because its destructor is virtual.
KeywordGeneratorConfig::~KeywordGeneratorConfig() {
  for (KeywordGenerator* g : generators) delete g;
}

// Returns the registry's single instance for that name, configured anew on each call. A later
// lookup of the same name therefore changes the generator an earlier caller still holds.
KeywordGenerator* KeywordGeneratorConfig::FindGenerator(const char* generatorName,
                                                        const char* attributeNames,
                                                        const char* parameter) {
  // strcmp needs a real string; a null parameter is allowed and passed on.
  if (generatorName == nullptr || attributeNames == nullptr) return nullptr;
  for (KeywordGenerator* g : generators) {
    if (g == nullptr || std::strcmp(g->Name(), generatorName) != 0) continue;
    // The registered names differ, so a refused configuration ends the search: no later slot could
    // match.
    return g->Configure(attributeNames, parameter) ? g : nullptr;
  }
  return nullptr;
}

}  // namespace Internal
}  // namespace Query
