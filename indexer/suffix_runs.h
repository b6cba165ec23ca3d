// External sorting of marked suffixes for the suffix index writer: a
// section whose texts and entries would pass its memory limit is collected
// in parts, each part sorted in memory and written as a run file, and the
// runs merged into one stream in the order the in-memory sort gives
// (suffix, then name id, then position), so the index is the same.
//
// Run record: suffix length (2 bytes), the suffix's 16-bit units, name id
// (4 bytes), position (1 byte); host byte order, the file lives only for
// the build. Run files are removed when the merger is destroyed. A run
// that cannot be written or read back fails with the run file's path and
// the system's reason.
#ifndef VN_INDEXER_SUFFIX_RUNS_H_
#define VN_INDEXER_SUFFIX_RUNS_H_

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/status.h"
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

  // Writes the sorted entries of `t` as the next run; kIoError "cannot
  // write the sorted run <path> (why)" when a write or the close fails.
  VnBase::Status Add(const MarkedSuffixes& t);
  uint64_t EntryCount() const { return entries_; }
  size_t RunCount() const { return paths_.size(); }

  // Opens every run for merging; then Next gives the entries in order.
  VnBase::Status StartMerge();
  // False at the end (or on a read error: see failure()).
  bool Next(MergedSuffix& out);
  // Ok, or why a run could not be read back (its path and the reason).
  const VnBase::Status& failure() const { return failure_; }

 private:
  struct Reader;
  static VnBase::Status ReadFault(const Reader& r);
  bool Less(const Reader& a, const Reader& b) const;
  void SiftDown(size_t i);

  std::string prefix_;
  std::vector<std::string> paths_;
  uint64_t entries_ = 0;
  std::vector<std::unique_ptr<Reader>> readers_;
  std::vector<Reader*> heap_;
  Reader* last_ = nullptr;  // handed out by Next, advanced at the next call
  VnBase::Status failure_;
};

}  // namespace Indexer

#endif  // VN_INDEXER_SUFFIX_RUNS_H_
