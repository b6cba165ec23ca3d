// Opening a file for reading only when it is a regular file. Opening a
// FIFO waits for a writer and a device may deliver bytes for ever, so the
// file is opened without blocking, measured with fstat, refused unless it
// is a regular file, and only then switched back to blocking reads.
// Every reader of the library and of the tools opens through this.
#ifndef VN_PLATFORM_REGULAR_FILE_H_
#define VN_PLATFORM_REGULAR_FILE_H_

#include <cstdint>

#include "platform/platform_api.h"

namespace VnFile {

// What fstat said about an opened file (plain integers, the same in every
// translation unit whatever its large-file setting).
struct RegularFile {
  int descriptor = -1;  // open for reading, close-on-exec, blocking
  uint64_t size = 0;
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t modifiedSeconds = 0;
  int64_t modifiedNanoseconds = 0;
};

// Opens `path` for reading. False (nothing left open) for a null path, a
// file that cannot be opened, and anything but a regular file: a FIFO, a
// socket, a device, a directory. A symbolic link is followed.
VN_PLATFORM_API bool OpenRegularFile(const char* path, RegularFile& file);

}  // namespace VnFile

#endif  // VN_PLATFORM_REGULAR_FILE_H_
