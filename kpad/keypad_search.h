// Query::Internal::KeypadSearch: the characters that may follow the typed
// keyword and the number of matching names, after every keystroke, exact at
// every keyword length. Two sources, cheapest first: the pad file
// (FileFormat::kPad, docs/formats/pad_file.md) for the keywords it holds, and
// the keyword's range in each section's suffix array (kpad/range_scan.h) for
// the others. Without a pad file it only counts matches. Counts stop at
// kCountCap.
//
// Used from one thread at a time, like its base.
#ifndef VN_KPAD_KEYPAD_SEARCH_H_
#define VN_KPAD_KEYPAD_SEARCH_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/status.h"
#include "kpad/range_scan.h"
#include "mapdata/data_reader.h"
#include "sfx/generated_names.h"
#include "sfx/index_search.h"
#include "sfx/range_keys.h"

namespace Query {
namespace Internal {

class KeypadSearch : public IndexSearch {
 public:
  // Most next characters delivered; nextChars holds them and a terminator.
  static constexpr uint32_t kMaxNextChars = 256;
  // Keywords of this many characters or more are ignored by SetKeyword.
  static constexpr uint32_t kKeywordLimit = 127;
  // Counts above this are answered as this: the pad's 12-bit count field
  // holds no more, so every source of the answer stops at the same figure.
  static constexpr uint32_t kCountCap = 4095;
  // A keyword whose ranges hold at most this many entries is answered from
  // the texts of their names, which are kept for the keywords that extend
  // it (their matches are among those entries). Each text costs two block
  // reads the cache seldom holds on a large map; a larger range is
  // answered by probing its followers, which reads fewer.
  static constexpr uint32_t kCacheEntries = 32;

  // Every admitted entry of a keyword's ranges, with its name's text.
  struct MatchCache {
    struct Entry {
      uint32_t name;      // index into texts
      uint32_t position;  // character position of the entry's suffix
    };
    bool valid = false;
    int32_t area = 0;
    int32_t category = 0;
    std::u16string keyword;
    std::vector<std::u16string> texts;
    std::vector<Entry> entries;
  };

  // The open pad file: header, alphabet and the characters of the last
  // lookup.
  struct Pad {
    bool loaded = false;
    uint32_t areaCount = 0;
    uint32_t categoryCount = 0;
    uint32_t alphabetSize = 0;
    uint32_t cellTableOffset = 0;
    Utility::FileDataReader file;
    char16_t alphabet[256] = {};
    char16_t output[256] = {};
    // Set by a lookup the pad cannot answer when the longest prefix of the
    // keyword it holds shows that nothing matches the keyword.
    bool ruledOut = false;
  };

  KeypadSearch();
  ~KeypadSearch() override;

  // Opens the pad file (an empty or null path is no pad, not an error) and
  // then the suffix index. Closed, with the failure of the one that did not
  // open, when either fails.
  VnBase::Status Open(const char* padPath, const char* indexPath, AttributeSource* dataSource,
                      const char* areaDataPath);
  void Close();

  // Sets the keyword (count characters); ignored for 127 or more.
  void SetKeyword(const char16_t* chars, uint32_t count);

  // When dirty: recomputes nextChars, nextCount and resultCount.
  void ComputeNext();

  // The pad's answer for (area, category, keyword): its count and next
  // characters in alphabet order into pad.output. False when the pad cannot
  // answer (no pad, a cell or character outside it, a keyword it lacks, a
  // damaged cell); then pad.ruledOut tells whether a prefix the pad holds
  // shows that no name matches.
  bool LookupPad(int32_t area, int32_t category, const char16_t* chars, uint32_t count);

  char16_t nextChars[kMaxNextChars + 1] = {};
  uint32_t nextCount = 0;
  uint32_t resultCount = 0;
  bool dirty = false;
  bool padLoaded = false;
  Pad pad;
  MatchCache matches;
  // The ranges of the last keyword answered from the suffix arrays and the
  // stretches their followers were found in: the range of a keyword one
  // character longer lies between two stretches, and is searched there.
  struct RangeMemory {
    bool valid = false;
    int32_t area = 0;
    int32_t category = 0;
    std::u16string keyword;
    std::vector<uint32_t> begins, ends;
    std::vector<std::vector<Base::Run>> runs;
  };
  RangeMemory remembered;
  std::unique_ptr<TextCache> texts;  // of this index set; null until first used
  // The range keys beside the index (sfx/range_keys.h), opened on first
  // use; closed when there are none or they are of another index.
  RangeKeys rangeKeys;
  bool rangeKeysTried = false;
  std::vector<RangeKeyRun> keyRuns;  // of the last lookup
  // The names a count from the suffix arrays has met (all clear between
  // counts); sized on first use.
  Base::IdMarks countMarks;

 private:
  VnBase::Status OpenPad(const char* path);
  void ClosePad();
  // The answer from the suffix arrays of the area's sections: the units
  // that follow the keyword in an admitted entry, in the pad's alphabet
  // order, and the distinct admitted names up to kCountCap. False when a
  // search fails.
  bool ComputeFromIndex();
  // Fills `matches` with every admitted entry of the ranges [begins[s],
  // ends[s]) of the sections and their names' texts (from `names`). False
  // when an entry or a text cannot be read.
  bool FillMatches(Base::SectionSearch::NameData& names, const std::vector<uint32_t>& begins,
                   const std::vector<uint32_t>& ends);
  // True when `matches` holds every match of the keyword: filled for a
  // keyword it extends, with the same area and category and no filter.
  bool MatchesCover() const;
  // The answer from `matches`.
  void AnswerFromMatches();
  // The keyword's entry range in section s, within the remembered range
  // of the keyword one character shorter when there is one; else from the
  // longer prefix of the section's directory and the range keys, narrowed
  // by binary search when the keyword is longer still.
  // `runs` receives the range's stretches by follower when the range keys
  // hold them (every follower and its exact bounds), and is left empty
  // otherwise.
  bool FindSectionRange(uint32_t s, Base::SectionSearch::NameData& names, const uint8_t* bytes,
                        uint32_t length, uint32_t& begin, uint32_t& end,
                        std::vector<Base::Run>& runs);
  // The followers of the range [begin, end) of section s from its known
  // stretches `runs`: the units of those with an admitted entry, appended
  // to `next` without repeats. False when an entry cannot be read.
  static bool FollowersOfRuns(Base::RangeEntries& range, Base::Admission& admit,
                              const std::vector<Base::Run>& runs, std::vector<char16_t>& next);
  // Sorts `next` by alphabet position (units outside the alphabet after
  // it, ascending) and copies at most kMaxNextChars of them to nextChars.
  void DeliverNext(std::vector<char16_t>& next);
  // The range keys when they serve this index; null otherwise.
  RangeKeys* OpenRangeKeys();
};

}  // namespace Internal
}  // namespace Query

#endif  // VN_KPAD_KEYPAD_SEARCH_H_
