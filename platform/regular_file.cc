// Large-file interfaces on the 32-bit target: files past 2 GiB are
// measured correctly.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace VnFile {

bool OpenRegularFile(const char* path, RegularFile& file) {
  file = RegularFile();
  if (path == nullptr || *path == 0) return false;
  int fd;
  do {
    fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
    ::close(fd);
    return false;
  }
  // Regular files ignore O_NONBLOCK today; clear it so that no read can
  // ever answer EAGAIN.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return false;
  }
  file.descriptor = fd;
  file.size = static_cast<uint64_t>(st.st_size);
  file.device = static_cast<uint64_t>(st.st_dev);
  file.inode = static_cast<uint64_t>(st.st_ino);
  file.modifiedSeconds = static_cast<int64_t>(st.st_mtim.tv_sec);
  file.modifiedNanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
  return true;
}

}  // namespace VnFile
