// Query::Internal::KpadSfxQuery: the characters that may follow the typed
// keyword and the number of matching names, after every keystroke, exact
// at every keyword length. Two sources, cheapest first: the pad file
// (".pad", docs/formats/pad_file.md) for the keywords it holds, and the
// keyword's range in each section's suffix array (sfx/range_scan.h) for
// the others. Without a pad file it only counts matches. Counts stop at
// kCountCap.
//
// Used from one thread at a time, like its base.
#ifndef VN_SFX_KPAD_SFX_QUERY_H_
#define VN_SFX_KPAD_SFX_QUERY_H_

#include <cstdint>
#include <vector>

#include "mapdata/data_reader.h"
#include "sfx/sfx_query.h"

namespace Query {
namespace Internal {

class KpadSfxQuery : public SfxQuery {
 public:
  // Most next characters delivered; nextChars holds them and a terminator.
  static constexpr uint32_t kMaxNextChars = 256;
  // Keywords of this many characters or more are ignored by SetKeyword.
  static constexpr uint32_t kKeywordLimit = 127;
  // Counts above this are answered as this: the pad's 12-bit count field
  // holds no more, so every source of the answer stops at the same figure.
  static constexpr uint32_t kCountCap = 4095;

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
  };

  KpadSfxQuery();
  ~KpadSfxQuery() override;

  // Opens the pad file (an empty or null path is no pad, not an error) and
  // then the suffix index. False (closed) when either fails.
  bool Open(const char* padPath, const char* indexPath, QueryDataReader* dataSource,
            const char* areaDataPath);
  void Close();

  // Sets the keyword (count characters); ignored for 127 or more.
  void SetKeyword(const char16_t* chars, uint32_t count);

  // When dirty: recomputes nextChars, nextCount and resultCount.
  void ComputeNext();

  // The pad's answer for (area, category, keyword): its count and next
  // characters in alphabet order into pad.output. False when the pad cannot
  // answer (no pad, a cell or character outside it, a keyword it lacks, a
  // damaged cell).
  bool LookupPad(int32_t area, int32_t category, const char16_t* chars, uint32_t count);

  char16_t nextChars[kMaxNextChars + 1] = {};
  uint32_t nextCount = 0;
  uint32_t resultCount = 0;
  bool dirty = false;
  bool padLoaded = false;
  Pad pad;

 private:
  bool OpenPad(const char* path);
  void ClosePad();
  // The answer from the suffix arrays of the area's sections: the units
  // that follow the keyword in an admitted entry, in the pad's alphabet
  // order, and the distinct admitted names up to kCountCap. False when a
  // search fails.
  bool ComputeFromIndex();
  // Sorts `next` by alphabet position (units outside the alphabet after
  // it, ascending) and copies at most kMaxNextChars of them to nextChars.
  void DeliverNext(std::vector<char16_t>& next);
};

}  // namespace Internal
}  // namespace Query

#endif  // VN_SFX_KPAD_SFX_QUERY_H_
