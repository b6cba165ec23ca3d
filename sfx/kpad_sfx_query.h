// Query::Internal::KpadSfxQuery: the characters that may follow the typed
// keyword and the number of matching names, after every keystroke. Three
// sources, cheapest first: the names cached for a shorter keyword that the
// new one extends, the pad file (".pad", docs/formats/pad_file.md), and a
// suffix query for the first 64 names whose texts are scanned. Without a
// pad file it only counts matches (up to 1000).
//
// Used from one thread at a time, like its base.
#ifndef VN_SFX_KPAD_SFX_QUERY_H_
#define VN_SFX_KPAD_SFX_QUERY_H_

#include <bitset>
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
  static constexpr uint32_t kCacheNames = 64;
  static constexpr uint32_t kCountLimit = 1000;
  // A cached text keeps at most this many characters (and a terminator).
  static constexpr uint32_t kCachedTextUnits = 255;

  struct CachedName {
    char16_t text[kCachedTextUnits + 1];  // NUL-terminated
    uint32_t length;
    std::bitset<kCachedTextUnits> marks;  // a keyword may begin here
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
  char16_t cachedKeyword[kKeywordLimit] = {};
  int32_t cachedLength = -1;
  std::vector<CachedName> nameCache;
  Pad pad;

 private:
  bool OpenPad(const char* path);
  void ClosePad();
  void RebuildCache();
  void ScanCache();
  void AddNext(char16_t c, char16_t* list, uint32_t& count);
};

}  // namespace Internal
}  // namespace Query

#endif  // VN_SFX_KPAD_SFX_QUERY_H_
