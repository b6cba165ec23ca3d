// A file of the build's temporary directory holding what the build would
// otherwise keep in memory: appended to from one thread, then read at any
// offset from any number of threads. It has no name (removed as soon as it
// is open), so it goes away when it is closed, however the build ends, and
// nothing of it is ever left beside an index set.
#ifndef VN_INDEXER_BUILDER_SCRATCH_FILE_H_
#define VN_INDEXER_BUILDER_SCRATCH_FILE_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Indexer {

class ScratchFile {
 public:
  // A new nameless file in `dir`; null when it cannot be made.
  static std::unique_ptr<ScratchFile> Create(const std::string& dir);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Appends `n` bytes through a buffer; false when a write fails.
  bool Append(const char* bytes, size_t n);
  // Writes out the buffer: reads see everything appended before it.
  bool Flush();
  // Up to `n` bytes at `offset` into `out` (fewer only at the end of the
  // file): the count read, or -1 when the read fails.
  long Read(uint64_t offset, char* out, size_t n) const;
  // Bytes appended so far.
  uint64_t size() const { return size_; }
  // Whether a write or read has failed (set by any thread).
  bool failed() const { return error_.load(std::memory_order_relaxed) != 0; }
  // Marks a read as failed with `error` (errno; 0: the file ends inside
  // what was read), unless something failed before.
  void MarkFailed(int error = 0) const { Fail(false, error); }
  // What failed first, "cannot write it (why)" or "cannot read it back
  // (why)"; empty when nothing did.
  std::string Fault() const;
  // Unique for the life of the process, for caches that remember a file.
  uint64_t serial() const { return serial_; }

 private:
  explicit ScratchFile(int descriptor);
  void Fail(bool writing, int error) const;

  int fd_;
  uint64_t serial_;
  uint64_t size_ = 0;
  std::string buffer_;
  // The first failure: its errno (-1: a read that found the file short)
  // and whether it was a write. Any thread may set it, once.
  mutable std::atomic<int> error_{0};
  mutable std::atomic<bool> writeFailed_{false};
};

// Makes the scratch files of a store that keeps to a memory limit; null
// when none can be made (the store then keeps its records in memory).
using ScratchFileMaker = std::function<std::unique_ptr<ScratchFile>()>;

}  // namespace Indexer

#endif  // VN_INDEXER_BUILDER_SCRATCH_FILE_H_
