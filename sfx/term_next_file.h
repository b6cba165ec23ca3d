// Query::Internal::TermNextFile: the optional term followers file of the
// Chinese-character index (sfx/term_next_format.h): for the short keywords
// many root names match, the count and the characters after the last term
// (as sfx/term_followers.h takes them) of any search whose allowed names are
// whole spans of the file, without reading a text.
//
// Used from one thread at a time.
#ifndef VN_SFX_TERM_NEXT_FILE_H_
#define VN_SFX_TERM_NEXT_FILE_H_

#include <cstdint>
#include <vector>

#include "base/status.h"
#include "mapdata/data_reader.h"
#include "mapdata/feature_range_list.h"

namespace Query {
namespace Internal {

class TermNextFile {
 public:
  // Opens `path` when it was written for `suffixIndex` as it is now, for
  // `names` names (negative: not known). Closed, with the failure, when it
  // is missing, of another index or its header, span table, table sizes
  // or last record disagree with themselves or the file's size.
  VnBase::Status Open(const char* path, Utility::FileDataReader& suffixIndex, int64_t names = -1);
  // Opens the term followers file that lies at [base, base + length) of
  // the file at `path` (an area's, sfx/area_term_next_format.h), with the
  // same checks; its offsets count from `base`.
  VnBase::Status OpenSection(const char* path, Utility::FileDataReader& suffixIndex, int64_t names,
                             uint32_t base, uint32_t length);
  void Close();
  bool IsOpen() const { return open_; }
  uint32_t MaxLength() const { return maxLength_; }
  uint32_t Threshold() const { return threshold_; }

  // The spans `ranges` consist of, ascending, into `spans`: false when a
  // range does not begin and end at span bounds (clipped to the names).
  bool SpansOf(const FeatureRangeList& ranges, std::vector<uint32_t>& spans) const;

  // The answer for the keyword `units` (n units, index form) over `spans`:
  // `held` false when the file does not hold it; else `count` (the
  // matching names of the spans, at most `cap`) and the first `limit`
  // followers by names, most first, ties by unit, into `out`. False when
  // a read fails or a record is damaged.
  bool Answer(const char16_t* units, uint32_t n, const std::vector<uint32_t>& spans, size_t limit,
              uint32_t cap, bool& held, uint32_t& count, std::vector<char16_t>& out);

 private:
  // The header `h` taken and the span table and last record checked.
  VnBase::Status Take(const char* path, const uint8_t* h, int64_t names);
  // The record of `units` (offset, length): false when absent.
  bool Find(const char16_t* units, uint32_t n, uint32_t& offset, uint32_t& length, bool& ok);

  Utility::FileDataReader file_;
  bool open_ = false;
  uint32_t nameCount_ = 0;
  uint32_t threshold_ = 0;
  uint32_t maxLength_ = 0;
  uint32_t keywordCount_ = 0;
  uint32_t keywordTable_ = 0;
  uint32_t recordsOffset_ = 0;
  uint32_t base_ = 0;             // where the file begins in the one read
  uint32_t size_ = 0;             // its bytes
  std::vector<uint32_t> bounds_;  // spanCount + 1
};

}  // namespace Internal
}  // namespace Query

#endif  // VN_SFX_TERM_NEXT_FILE_H_
