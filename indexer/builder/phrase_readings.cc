#include "indexer/builder/phrase_readings.h"

#include <cstdlib>
#include <fstream>
#include <unordered_set>

#include "indexer/builder/place_name_readings.h"
#include "keyword/hanzi_fold.h"

namespace Indexer {

const char kPhraseDictionaryPath[] = "/usr/share/rime-data/luna_pinyin.dict.yaml";

namespace {

constexpr int kDictionaryRank = 1;
constexpr int kPlaceNameRank = 2;
// Longer words than this are not kept: a name is cut into words once per
// character, and a walk down the words stops at this depth.
constexpr size_t kLongestWord = 12;

std::u32string CodePoints(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    uint32_t cp = n == 1 ? c : c & (0xFFu >> (n + 1));
    for (size_t k = 1; k < n && i + k < s.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
    }
    out.push_back(cp);
    i += n;
  }
  return out;
}

// Syllables of a space-separated reading, ü (written v) as u; empty when a
// syllable holds anything but ASCII letters.
std::vector<std::string> SyllablesOf(const std::string& code) {
  std::vector<std::string> out;
  std::string current;
  for (char c : code) {
    if (c == ' ') {
      if (!current.empty()) out.push_back(current);
      current.clear();
    } else if (c >= 'a' && c <= 'z') {
      current += c == 'v' ? 'u' : c;
    } else {
      return {};
    }
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

// "60.26%" -> 60.26, "" -> 100 (the dictionary gives no weight to a
// reading it has no second for), a bad number -> -1.
double WeightOf(const std::string& text) {
  if (text.empty()) return 100;
  char* end = nullptr;
  const double w = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return -1;
  return w;
}

char32_t Folded(char32_t c) {
  return c > 0xFFFF ? c : Query::Internal::FoldHanzi(static_cast<char16_t>(c));
}

std::u32string FoldedText(const std::u32string& text) {
  std::u32string out = text;
  for (char32_t& c : out) c = Folded(c);
  return out;
}

// An ASCII syllable as UTF-32.
std::u32string Utf32(const std::string& ascii) {
  return std::u32string(ascii.begin(), ascii.end());
}

struct Entry {
  std::u32string text;
  std::vector<std::string> syllables;
  double weight = 0;
  bool weighed = false;  // the dictionary gave the weight
};

}  // namespace

PhraseReadings::PhraseReadings() {
  nodes_.emplace_back();
  for (size_t i = 0; i < kPlaceNameReadingCount; ++i) {
    const std::u32string text = CodePoints(kPlaceNameReadings[i].text);
    const std::vector<std::string> syllables = SyllablesOf(kPlaceNameReadings[i].syllables);
    if (text.size() != syllables.size()) continue;  // the table's own test catches it
    if (text.size() == 1) {
      AddCharacter(text[0], syllables[0], kPlaceNameRank, 100);
    } else {
      AddWord(text, syllables, kPlaceNameRank, 100);
    }
  }
  description_ = std::string("no phrase dictionary at ") + kPhraseDictionaryPath;
}

uint32_t PhraseReadings::SyllableId(const std::string& syllable) {
  auto it = syllableIndex_.find(syllable);
  if (it != syllableIndex_.end()) return it->second;
  const uint32_t id = static_cast<uint32_t>(syllables_.size());
  syllables_.push_back(syllable);
  syllableIndex_.emplace(syllable, id);
  return id;
}

int32_t PhraseReadings::Child(int32_t node, uint32_t c) const {
  auto it = children_.find(static_cast<uint64_t>(node) << 32 | c);
  return it == children_.end() ? -1 : it->second;
}

void PhraseReadings::AddCharacter(uint32_t c, const std::string& syllable, int rank,
                                  double weight) {
  auto it = characters_.find(c);
  if (it != characters_.end() &&
      (it->second.rank > rank || (it->second.rank == rank && it->second.weight >= weight))) {
    return;
  }
  characters_[c] = {SyllableId(syllable), rank, weight};
}

void PhraseReadings::AddWord(const std::u32string& text, const std::vector<std::string>& syllables,
                             int rank, double weight) {
  int32_t node = 0;
  for (char32_t c : text) {
    int32_t next = Child(node, c);
    if (next < 0) {
      next = static_cast<int32_t>(nodes_.size());
      nodes_.emplace_back();
      children_.emplace(static_cast<uint64_t>(node) << 32 | c, next);
    }
    node = next;
  }
  const int32_t old = nodes_[node].reading;
  if (old >= 0 && (readings_[old].rank > rank ||
                   (readings_[old].rank == rank && readings_[old].weight >= weight))) {
    return;
  }
  Reading r;
  r.first = static_cast<uint32_t>(syllableIds_.size());
  r.count = static_cast<uint32_t>(syllables.size());
  r.rank = rank;
  r.weight = weight;
  for (const std::string& s : syllables) syllableIds_.push_back(SyllableId(s));
  if (old >= 0) {
    readings_[old] = r;
  } else {
    nodes_[node].reading = static_cast<int32_t>(readings_.size());
    readings_.push_back(r);
  }
  if (rank == kPlaceNameRank) nodes_[node].place = nodes_[node].reading;
}

bool PhraseReadings::AddDictionary(std::istream& in, const std::string& name) {
  std::string line, version;
  bool body = false;
  std::vector<Entry> words;
  // The readings of each simplified character: its own where the
  // dictionary's words write it at least as often as its traditional
  // forms (佛, not 彿), else those of its traditional forms (it lists 乡
  // with readings of its own, and xiang under 鄉, the form its words use).
  std::unordered_map<uint32_t, std::vector<Entry>> own, traditional;
  std::unordered_map<uint32_t, size_t> written;  // characters in words, as written
  std::unordered_set<std::u32string> unread;     // "character syllable" of weight 0
  size_t characters = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!body) {
      if (line == "...") body = true;
      if (line.compare(0, 9, "version: ") == 0) {
        version = line.substr(9);
        if (version.size() >= 2 && version.front() == '"')
          version = version.substr(1, version.size() - 2);
      }
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const size_t tab2 = line.find('\t', tab + 1);
    const std::u32string text = CodePoints(line.substr(0, tab));
    const std::vector<std::string> syllables = SyllablesOf(
        line.substr(tab + 1, tab2 == std::string::npos ? std::string::npos : tab2 - tab - 1));
    const double weight = WeightOf(tab2 == std::string::npos ? "" : line.substr(tab2 + 1));
    if (text.empty() || text.size() != syllables.size()) continue;
    // A reading of weight 0 is one the dictionary keeps only to be typed
    // (大學 tai xue, 齊 zhai), never read.
    if (weight <= 0) {
      if (text.size() == 1) unread.insert(std::u32string(text) + U' ' + Utf32(syllables[0]));
      continue;
    }
    if (text.size() == 1) {
      const char32_t c = Folded(text[0]);
      (c == text[0] ? own : traditional)[c].push_back(
          {text, syllables, weight, tab2 != std::string::npos});
      ++characters;
    } else if (text.size() <= kLongestWord) {
      for (char32_t c : text) ++written[c];
      words.push_back({text, syllables, weight, tab2 != std::string::npos});
    }
  }
  std::unordered_map<uint32_t, std::unordered_set<std::string>> readingsOf;
  // A character of several readings that the dictionary does not weigh
  // (裴 fei and pei) keeps ICU's reading: the dictionary lists them in no
  // order of use.
  // Every reading of a character, its own and its traditional forms', is
  // one a word may decide (卜 bu; 萝卜 luo bo, from 蘿蔔).
  for (const auto* side : {&own, &traditional}) {
    for (const auto& c : *side) {
      for (const Entry& e : c.second) readingsOf[c.first].insert(e.syllables[0]);
    }
  }
  auto note = [&](uint32_t c, const std::vector<Entry>& entries) {
    std::unordered_set<std::string> readings;
    bool weighed = true;
    for (const Entry& e : entries) {
      readings.insert(e.syllables[0]);
      weighed = weighed && e.weighed;
    }
    if (!weighed && readings.size() > 1) return;
    for (const Entry& e : entries) AddCharacter(c, e.syllables[0], kDictionaryRank, e.weight);
  };
  std::unordered_map<uint32_t, size_t> writtenTraditional;
  for (const auto& t : traditional) {
    std::unordered_set<char32_t> forms;
    for (const Entry& e : t.second) forms.insert(e.text[0]);
    for (char32_t f : forms) writtenTraditional[t.first] += written[f];
  }
  for (const auto& o : own) {
    if (traditional.count(o.first) == 0 || written[o.first] >= writtenTraditional[o.first]) {
      note(o.first, o.second);
    }
  }
  for (const auto& t : traditional) {
    if (own.count(t.first) == 0 || written[t.first] < writtenTraditional[t.first]) {
      note(t.first, t.second);
    }
  }
  size_t kept = 0;
  for (const Entry& w : words) {
    // Kept where it holds a character of several readings, unless it
    // reads one by a reading never read alone (齊莊 zhai zhuang).
    bool decides = false, unreadReading = false;
    for (size_t i = 0; i < w.text.size(); ++i) {
      auto it = readingsOf.find(Folded(w.text[i]));
      decides = decides || (it != readingsOf.end() && it->second.size() > 1);
      unreadReading = unreadReading || unread.count(std::u32string(1, w.text[i]) + U' ' +
                                                    Utf32(w.syllables[i])) != 0;
    }
    if (!decides || unreadReading) continue;
    // Folded without the GB2312 characters the dictionary also lists as
    // traditional forms: 乾道 (qian dao) must not become 干道.
    AddWord(FoldedText(w.text), w.syllables, kDictionaryRank, w.weight);
    ++kept;
  }
  if (characters == 0 && kept == 0) return false;
  description_ =
      name + (version.empty() ? "" : " " + version) + " (" + std::to_string(kept) + " words)";
  return true;
}

void PhraseReadings::Apply(const std::vector<uint32_t>& characters,
                           std::vector<std::string>& syllables) const {
  const size_t n = characters.size();
  if (n == 0 || syllables.size() != n) return;
  for (size_t i = 0; i < n; ++i) {
    auto it = characters_.find(characters[i]);
    if (it != characters_.end()) syllables[i] = syllables_[it->second.syllable];
  }
  if (n < 2) return;
  // words[i]: fewest words the characters from i on are cut into; take[i]:
  // the length of the first of them (the longest among equal cuts).
  std::vector<uint32_t> words(n + 1, 0), take(n + 1, 1);
  std::vector<int32_t> readingAt(n + 1, -1);
  for (size_t i = n; i-- > 0;) {
    words[i] = words[i + 1] + 1;
    take[i] = 1;
    int32_t node = 0;
    for (size_t j = i; j < n && j - i < kLongestWord; ++j) {
      node = Child(node, characters[j]);
      if (node < 0) break;
      const size_t length = j - i + 1;
      if (length < 2 || nodes_[node].reading < 0) continue;
      if (words[j + 1] + 1 <= words[i]) {
        words[i] = words[j + 1] + 1;
        take[i] = static_cast<uint32_t>(length);
        readingAt[i] = nodes_[node].reading;
      }
    }
  }
  for (size_t i = 0; i < n; i += take[i]) {
    if (take[i] < 2) continue;
    Read(readingAt[i], i, syllables);
  }
  // The place-name table's words have the last say.
  for (size_t i = 0; i < n;) {
    int32_t node = 0, place = -1;
    size_t length = 1;
    for (size_t j = i; j < n && j - i < kLongestWord; ++j) {
      node = Child(node, characters[j]);
      if (node < 0) break;
      if (nodes_[node].place >= 0) {
        place = nodes_[node].place;
        length = j - i + 1;
      }
    }
    if (place >= 0) Read(place, i, syllables);
    i += length;
  }
}

void PhraseReadings::Read(int32_t reading, size_t at, std::vector<std::string>& syllables) const {
  const Reading& r = readings_[reading];
  for (uint32_t k = 0; k < r.count; ++k) syllables[at + k] = syllables_[syllableIds_[r.first + k]];
}

const PhraseReadings& SharedPhraseReadings() {
  static const PhraseReadings shared = [] {
    PhraseReadings readings;
    std::ifstream in(kPhraseDictionaryPath, std::ios::binary);
    // Without it, Description() says the place-name table is all there is.
    if (in) readings.AddDictionary(in, "luna_pinyin");
    return readings;
  }();
  return shared;
}

}  // namespace Indexer
