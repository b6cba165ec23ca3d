#include "indexer/write_result.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

using VnBase::Status;

namespace Indexer {

WriteResult WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    return WriteFailure(
        Status::IoError("cannot create " + path + " (" + std::strerror(errno) + ")"));
  }
  int error = 0;  // of the first call that failed
  auto failed = [&error]() {
    if (error == 0) error = errno != 0 ? errno : EIO;
  };
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) failed();
  // What the stream still held is written at the close.
  if (std::fclose(f) != 0) failed();
  if (error != 0) {
    return WriteFailure(
        Status::IoError("cannot write " + path + " (" + std::strerror(error) + ")"));
  }
  WriteResult r;
  r.bytes = bytes.size();
  return r;
}

}  // namespace Indexer
