// Reading a whole file into memory for the builder and the check: only a
// regular file (platform/regular_file.h: a FIFO, a device or a directory
// is refused without blocking), only up to a size limit, and in pieces of
// at most 1 MiB, so that a file that grows while it is read cannot make
// the reader grow with it.
#ifndef VN_MAPDATA_BOUNDED_FILE_H_
#define VN_MAPDATA_BOUNDED_FILE_H_

#include <cstdint>
#include <string>

#include "base/status.h"

namespace Indexer {

// Reads `path` whole into `bytes`: the size fstat gave when it was opened,
// at most `limit` bytes. On a fault `bytes` is empty and the status, about
// `path`, says why:
// - kNotFound "missing or unreadable" (it cannot be opened);
// - kInvalidArgument "is no regular file (...)" (a FIFO, socket, device
//   or directory);
// - kLimitExceeded "holds N bytes, more than the M its format allows";
// - kIoError "ended while it was read" (before the size it had when
//   opened, or a read error);
// - kOutOfMemory "of N bytes does not fit in memory".
VnBase::Status ReadBoundedFile(const std::string& path, uint64_t limit, std::string& bytes);

}  // namespace Indexer

#endif  // VN_MAPDATA_BOUNDED_FILE_H_
