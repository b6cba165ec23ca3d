/*
 * Lines go through a buffered stream into a temporary file next to the target, and a rename puts
 * it in place. Open comes first, then WriteLine, then Commit, which closes by itself if Close was
 * not called. temp_ holds a name only while there is a file to remove, so the destructor cleans up
 * after a failure at any step.
 */
#include "importer/pending_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace Importer {

PendingFile::~PendingFile() {
  if (file_ != nullptr) std::fclose(file_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

VnBase::Status PendingFile::Open(const std::string& path) {
  path_ = path;
  std::string pattern = path + ".tmp-XXXXXX";
  // mkstemp fills in the X's in place. Being in the target's directory keeps the later rename
  // within one file system.
  const int fd = ::mkstemp(&pattern[0]);
  if (fd < 0) {
    return VnBase::Status::IoError(path + ": cannot be written (" + std::strerror(errno) + ")");
  }
  temp_ = pattern;
  closed_ = false;
  // mkstemp's file is the owner's alone; a source is read by others too.
  ::fchmod(fd, 0644);
  file_ = ::fdopen(fd, "wb");
  if (file_ == nullptr) {
    ::close(fd);
    return VnBase::Status::IoError(path + ": cannot be written");
  }
  return VnBase::Status::Ok();
}

VnBase::Status PendingFile::WriteLine(const std::string& line) {
  if (file_ == nullptr) return VnBase::Status::IoError(path_ + ": not open");
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() ||
      std::fputc('\n', file_) == EOF) {
    return VnBase::Status::IoError(path_ + ": write failed (" + std::strerror(errno) + ")");
  }
  return VnBase::Status::Ok();
}

VnBase::Status PendingFile::Close() {
  if (file_ == nullptr) return VnBase::Status::IoError(path_ + ": not open");
  int error = 0;  // of the first call that failed
  // The stream is closed even when flushing or syncing failed. closed_ then stays false and file_
  // null, so a later Commit fails instead of renaming a damaged file.
  if (std::fflush(file_) != 0 || ::fsync(::fileno(file_)) != 0) error = errno != 0 ? errno : EIO;
  if (std::fclose(file_) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  file_ = nullptr;
  if (error != 0) {
    return VnBase::Status::IoError(path_ + ": write failed (" + std::strerror(error) + ")");
  }
  closed_ = true;
  return VnBase::Status::Ok();
}

VnBase::Status PendingFile::Commit() {
  if (!closed_) VN_RETURN_IF_FAILED(Close());
  if (::rename(temp_.c_str(), path_.c_str()) != 0) {
    return VnBase::Status::IoError(path_ + ": cannot be put in place (" + std::strerror(errno) +
                                   ")");
  }
  temp_.clear();
  return VnBase::Status::Ok();
}

}  // namespace Importer
