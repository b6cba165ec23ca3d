// Readings of Han characters chosen by the words they stand in, for the
// names the builder romanises (indexer/builder/name_romaniser.h): ICU
// reads most characters by one reading whatever the word (长 zhang in
// 长安, 行 xing in 银行), so a run of Han characters is read again here:
//
// 1. each character by its most frequent reading in a phrase dictionary,
//    or by the place-name table (indexer/builder/place_name_readings.h),
//    which wins; a character that neither holds, or that the dictionary
//    gives several readings without weights, keeps ICU's reading;
// 2. then the words: the name is cut into the fewest words of the
//    dictionary and the place-name table (a character alone counts as a
//    word; among cuts of as few words, the one with the longest first
//    word), and each word of two or more characters gives its readings;
// 3. last, the words of the place-name table give theirs wherever they
//    stand (longest first from the start), inside a dictionary word too:
//    the dictionary reads 蚌埠市 bang fu shi, the table 蚌埠 beng bu.
//
// The dictionary is Luna Pinyin's (Debian's rime-data-luna-pinyin, LGPL-3),
// read at run time from where that package installs it, never compiled
// in: its words are written in traditional characters and are folded to
// simplified ones (keyword/hanzi_fold.h) on reading. Only words holding a
// character of more than one reading are kept, and none that reads a
// character by a reading the dictionary weighs 0 for it alone. Without
// the file, the place-name table alone is used (Description() says so).
// docs/source-format.md, "Polyphonic characters", says the rest.
#ifndef VN_INDEXER_BUILDER_PHRASE_READINGS_H_
#define VN_INDEXER_BUILDER_PHRASE_READINGS_H_

#include <cstdint>
#include <istream>
#include <string>
#include <unordered_map>
#include <vector>

namespace Indexer {

// Where Debian's rime-data-luna-pinyin installs its dictionary.
extern const char kPhraseDictionaryPath[];

class PhraseReadings {
 public:
  // The place-name table alone.
  PhraseReadings();

  // Adds the dictionary of `in` (Rime's dict.yaml form: a header ended by
  // "...", then lines of "text<TAB>syllables[<TAB>weight]"); `name` is
  // what Description() calls it. False when no entry was read.
  bool AddDictionary(std::istream& in, const std::string& name);

  // Rereads the syllables of a run of Han characters, one syllable per
  // character (lower case, ü written u); a run of any other shape is left
  // as it is.
  void Apply(const std::vector<uint32_t>& characters, std::vector<std::string>& syllables) const;

  // "luna_pinyin 2020.08.03 (... words)" or what is missing.
  const std::string& Description() const { return description_; }

 private:
  struct Node {
    int32_t reading = -1;  // index in readings_ when a word ends here
    int32_t place = -1;    // the same when it is a word of the place-name table
  };
  struct Reading {
    uint32_t first = 0;  // in syllableIds_
    uint32_t count = 0;
    int rank = 0;  // source: 2 place-name table, 1 dictionary
    double weight = 0;
  };

  uint32_t SyllableId(const std::string& syllable);
  // Adds a word; an existing one is replaced by a higher rank or weight.
  void AddWord(const std::u32string& text, const std::vector<std::string>& syllables, int rank,
               double weight);
  void AddCharacter(uint32_t c, const std::string& syllable, int rank, double weight);
  int32_t Child(int32_t node, uint32_t c) const;
  // Writes readings_[reading] over the syllables from `at` on.
  void Read(int32_t reading, size_t at, std::vector<std::string>& syllables) const;

  std::vector<std::string> syllables_;
  std::unordered_map<std::string, uint32_t> syllableIndex_;
  std::vector<uint32_t> syllableIds_;
  std::vector<Reading> readings_;
  std::vector<Node> nodes_;                         // nodes_[0] is the root
  std::unordered_map<uint64_t, int32_t> children_;  // (node << 32 | character) -> node
  struct CharacterReading {
    uint32_t syllable = 0;
    int rank = 0;
    double weight = 0;
  };
  std::unordered_map<uint32_t, CharacterReading> characters_;
  std::string description_;
};

// The readings every build uses: the place-name table and the dictionary
// at kPhraseDictionaryPath, read once, on first use, from any thread.
const PhraseReadings& SharedPhraseReadings();

}  // namespace Indexer

#endif  // VN_INDEXER_BUILDER_PHRASE_READINGS_H_
