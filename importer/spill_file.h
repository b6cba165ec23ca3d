// Records held on disk while an import collects them: appended as they
// come, read back by their offset once the file is finished.
#ifndef VN_IMPORTER_SPILL_FILE_H_
#define VN_IMPORTER_SPILL_FILE_H_

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/status.h"

namespace Importer {

class SpillFile {
 public:
  SpillFile() = default;
  ~SpillFile();
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;

  VnBase::Status Open(const std::string& path);
  // Appends `size` bytes; `offset` is where they start.
  VnBase::Status Append(const void* data, size_t size, uint64_t& offset);
  // Flushes what was appended, for reading.
  VnBase::Status Finish();
  VnBase::Status Read(uint64_t offset, size_t size, void* data) const;

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
  int fd_ = -1;
  uint64_t size_ = 0;
};

}  // namespace Importer

#endif  // VN_IMPORTER_SPILL_FILE_H_
