// Large-file interfaces on the 32-bit target: pread reaches any 64-bit
// offset.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "base/block_cache.h"

#include <unistd.h>

#include <cerrno>

namespace VnBase {

long ReadUpTo(int descriptor, uint64_t offset, uint8_t* out, size_t length) {
  size_t done = 0;
  while (done < length) {
    const ssize_t n =
        ::pread(descriptor, out + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<long>(done);
}

}  // namespace VnBase
