#include "indexer/write_result.h"

#include <cstdio>

using VnBase::Status;

namespace Indexer {

WriteResult WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return WriteFailure(Status::IoError("cannot create " + path));
  const bool written =
      bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) return WriteFailure(Status::IoError("cannot write " + path));
  WriteResult r;
  r.bytes = bytes.size();
  return r;
}

}  // namespace Indexer
