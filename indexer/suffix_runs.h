// External sorting of marked suffixes for the suffix index writer: a
// section whose texts and entries would pass its memory limit is collected
// in parts, each part sorted in memory and written as a run file, and the
// runs merged into one stream in the order the in-memory sort gives
// (suffix, then name id, then position), so the index is the same.
//
// Run record: suffix length (2 bytes), the suffix's 16-bit units, name id
// (4 bytes), position (1 byte); host byte order, the file lives only for
// the build. Run files are removed when the merger is destroyed.
#ifndef VN_INDEXER_SUFFIX_RUNS_H_
#define VN_INDEXER_SUFFIX_RUNS_H_

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "indexer/marked_suffixes.h"

namespace Indexer {

// One entry of the merged stream; `suffix` valid until the next call.
struct MergedSuffix {
  const char16_t* suffix = nullptr;
  uint32_t length = 0;
  uint32_t nameId = 0;
  uint32_t position = 0;
};

class SuffixRuns {
 public:
  // Runs are the files `pathPrefix` + number.
  explicit SuffixRuns(std::string pathPrefix);
  ~SuffixRuns();
  SuffixRuns(const SuffixRuns&) = delete;
  SuffixRuns& operator=(const SuffixRuns&) = delete;

  // Writes the sorted entries of `t` as the next run; false on a write
  // error.
  bool Add(const MarkedSuffixes& t);
  uint64_t EntryCount() const { return entries_; }
  size_t RunCount() const { return paths_.size(); }

  // Opens every run for merging; then Next gives the entries in order.
  bool StartMerge();
  // False at the end (or on a read error: see failed()).
  bool Next(MergedSuffix& out);
  bool failed() const { return failed_; }

 private:
  struct Reader;
  bool Less(const Reader& a, const Reader& b) const;
  void SiftDown(size_t i);

  std::string prefix_;
  std::vector<std::string> paths_;
  uint64_t entries_ = 0;
  std::vector<std::unique_ptr<Reader>> readers_;
  std::vector<Reader*> heap_;
  Reader* last_ = nullptr;  // handed out by Next, advanced at the next call
  bool failed_ = false;
};

}  // namespace Indexer

#endif  // VN_INDEXER_SUFFIX_RUNS_H_
