// What every writer's WriteX(path, input, ...) answers (indexer/README.md):
// whether the file was written, why not, and its size. The streaming
// writers (pad, suffix index) extend it with their counts.
#ifndef VN_INDEXER_WRITE_RESULT_H_
#define VN_INDEXER_WRITE_RESULT_H_

#include <cstdint>
#include <string>
#include <utility>

namespace Indexer {

struct WriteResult {
  bool ok = false;
  std::string error;   // why not, when !ok
  uint64_t bytes = 0;  // the size of the file written, when ok
  explicit operator bool() const { return ok; }
};

// `bytes` as the whole file at `path` (created or truncated).
WriteResult WriteWholeFile(const std::string& path, const std::string& bytes);

// A failed result saying `error`.
inline WriteResult WriteFailure(std::string error) {
  WriteResult r;
  r.error = std::move(error);
  return r;
}

}  // namespace Indexer

#endif  // VN_INDEXER_WRITE_RESULT_H_
