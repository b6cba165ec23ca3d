// Query::Internal::CharPostings: the optional character postings file of the
// Chinese-character index (IndexFile::kHanziCharPostings,
// sfx/char_postings_format.h), read in place through the index block cache.
//
// It counts a keyword's terms (segments of 1 to 4 characters that must
// begin in order, each after the start of the one before) by walking the
// postings of the terms' characters in name order together, skipping ahead
// in each (to the allowed id ranges too), and checking each name that holds
// every character against its positions: no text is regenerated and no
// suffix range is read. The
// answer is the same as the suffix array search's of the root section: the
// postings are that section's entries grouped by their first unit.
//
// Used from one thread at a time, like the suffix query that owns it.
#ifndef VN_SFX_CHAR_POSTINGS_H_
#define VN_SFX_CHAR_POSTINGS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/status.h"
#include "mapdata/data_reader.h"
#include "mapdata/feature_range_list.h"
#include "sfx/section_search.h"
#include "sfx/suffix_index_stamp.h"

namespace Query {
namespace Internal {

class CharPostings {
 public:
  // A set of names that can match is worth leading the walk (or reading
  // their texts) when it is this many times smaller than the rarest
  // unit's postings: the rarest unit's run is read in order, a block at a
  // time, while the names of a set are looked up one by one.
  static constexpr uint64_t kNarrowerBy = 4;

  // Opens `path` when it is a postings file built with the suffix index at
  // `suffixIndexPath` as it is now (size and stamp), for `names` names
  // (the feature IDs the search has open; negative: not known). Closed,
  // with the failure of OpenWrittenFor (or of opening the suffix index) or
  // corrupt at the field at fault, when the file is missing, of another
  // index or damaged: its header must agree with itself and the file's
  // size (the table right after the header, the postings right after the
  // table, whole postings), and the first and last records of the table
  // with the postings. The rest of the table is read only as it is used.
  VnBase::Status Open(const char* path, const char* suffixIndexPath, int64_t names = -1);
  // The same against an open suffix index file: the one a search reads,
  // even when its path names another file by now (a directory replaced).
  VnBase::Status Open(const char* path, Utility::FileDataReader& suffixIndex, int64_t names = -1);
  void Close();
  bool IsOpen() const { return open_; }

  // The smallest name ids, ascending, in `ranges`, whose text holds the
  // terms in order, at most `cap` of them, into `ids`. Each term is 1 or
  // more units; term k + 1 must begin after the start of term k.
  // `rarestFirst`, when given, receives the fewest postings of a term's
  // first unit (0 when nothing can match): at least the entries of any
  // section that begin with that term. `within`, when given (ascending),
  // holds every name that can match (the answer is the same without it):
  // it leads the walk when it holds kNarrowerBy times fewer names than the
  // rarest unit has postings. False when
  // a read fails (the file shrank) or a unit's run lies outside the
  // postings.
  bool Collect(const std::vector<std::u16string>& terms, const FeatureRangeList& ranges,
               uint32_t cap, Base::IdArray& ids, uint32_t* rarestFirst = nullptr,
               const Base::IdArray* within = nullptr);
  // What Collect reports as `rarestFirst`, alone. False when the table
  // cannot be read.
  bool RarestFirst(const std::vector<std::u16string>& terms, uint32_t& rarestFirst);

 private:
  struct Run {
    uint32_t first = 0;  // index of the first posting
    uint32_t count = 0;
  };
  // The postings run of `unit`; count 0 when it has none. False when the
  // table cannot be read.
  bool FindRun(char16_t unit, Run& run);
  // The distinct units of the terms, for each term unit its place among
  // them, each unit's run, and the fewest postings of a term's first unit.
  struct TermUnits {
    std::vector<char16_t> units;
    std::vector<std::vector<uint32_t>> unitOf;
    std::vector<Run> runs;
    uint32_t rarestFirst = 0;
    bool none = false;  // an empty term, or a unit no text holds: no match
  };
  // False when the table cannot be read.
  bool FindTermUnits(const std::vector<std::u16string>& terms, TermUnits& out);

  // The header `h` of the file open in file_ against itself, `names` and
  // the file's size; sets the members it reads.
  VnBase::Status CheckLayout(const char* path, const uint8_t* h, int64_t names);

  Utility::FileDataReader file_;
  bool open_ = false;
  uint32_t characterCount_ = 0;
  uint32_t tableOffset_ = 0;
  uint32_t postingsOffset_ = 0;
  uint32_t postingCount_ = 0;
};

}  // namespace Internal
}  // namespace Query

#endif  // VN_SFX_CHAR_POSTINGS_H_
