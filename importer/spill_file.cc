/*
 * Appends go through a buffered stdio stream, but reads use pread on its descriptor and see only
 * what has left the buffer, so Finish must run between an Append and the Read of its data.
 */
#include "importer/spill_file.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace Importer {

SpillFile::~SpillFile() {
  if (file_ != nullptr) std::fclose(file_);
}

VnBase::Status SpillFile::Open(const std::string& path) {
  path_ = path;
  file_ = std::fopen(path.c_str(), "w+b");
  if (file_ == nullptr) {
    return VnBase::Status::IoError(path + ": cannot be written (" + std::strerror(errno) + ")");
  }
  fd_ = ::fileno(file_);
  return VnBase::Status::Ok();
}

VnBase::Status SpillFile::Append(const void* data, size_t size, uint64_t& offset) {
  // The end of the earlier records: after appends of 10 and 6 bytes the next starts at 16.
  offset = size_;
  if (file_ == nullptr || std::fwrite(data, 1, size, file_) != size) {
    return VnBase::Status::IoError(path_ + ": write failed (" + std::strerror(errno) + ")");
  }
  size_ += size;
  return VnBase::Status::Ok();
}

VnBase::Status SpillFile::Finish() {
  if (file_ == nullptr || std::fflush(file_) != 0) {
    return VnBase::Status::IoError(path_ + ": write failed (" + std::strerror(errno) + ")");
  }
  return VnBase::Status::Ok();
}

VnBase::Status SpillFile::Read(uint64_t offset, size_t size, void* data) const {
  char* to = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::pread(fd_, to, size, static_cast<off_t>(offset));
    // pread may give fewer bytes than asked, hence the loop; 0 means the file ended before the
    // range did.
    if (n <= 0) return VnBase::Status::IoError(path_ + ": read failed");
    to += n;
    offset += static_cast<uint64_t>(n);
    size -= static_cast<size_t>(n);
  }
  return VnBase::Status::Ok();
}

}  // namespace Importer
