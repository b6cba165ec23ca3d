// What every writer's WriteX(path, input, ...) answers (indexer/README.md):
// the status (ok, or why the file was not written) and the file's size.
// The streaming writers (pad, suffix index) and the writers that count
// what they encode (character postings, name texts) extend it with their
// counts.
#ifndef VN_INDEXER_WRITE_RESULT_H_
#define VN_INDEXER_WRITE_RESULT_H_

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/status.h"

namespace Indexer {

struct WriteResult {
  VnBase::Status status;
  uint64_t bytes = 0;  // the size of the file written, when ok
  bool ok() const { return status.ok(); }
  explicit operator bool() const { return status.ok(); }
};

// `bytes` as the whole file at `path` (created or truncated).
WriteResult WriteWholeFile(const std::string& path, const std::string& bytes);

// A failed result of `status`.
inline WriteResult WriteFailure(VnBase::Status status) {
  WriteResult r;
  r.status = std::move(status);
  return r;
}

// What `work()` answers, or "out of memory" when it runs out: the writers
// answer failures, they never throw.
template <typename Work>
VnBase::Status OutOfMemoryAsStatus(Work&& work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    return VnBase::Status::OutOfMemory();
  } catch (const std::length_error&) {
    return VnBase::Status::OutOfMemory();
  }
}

// WriteX of a writer that encodes in memory with
// `bool encode(std::string* bytes, Result* result)` (Result: a WriteResult
// with the writer's counts): nothing written when refused, else the whole
// file, its status and size in the result.
template <typename Result, typename Encode>
Result WriteEncoded(const std::string& path, Encode&& encode) {
  Result result;
  std::string bytes;
  if (!encode(&bytes, &result)) return result;
  static_cast<WriteResult&>(result) = WriteWholeFile(path, bytes);
  return result;
}

}  // namespace Indexer

#endif  // VN_INDEXER_WRITE_RESULT_H_
