// Reading a whole file into memory for the builder and the check: only a
// regular file (platform/regular_file.h: a FIFO, a device or a directory
// is refused without blocking), only up to a size limit, and in pieces of
// at most 1 MiB, so that a file that grows while it is read cannot make
// the reader grow with it.
#ifndef VN_MAPDATA_BOUNDED_FILE_H_
#define VN_MAPDATA_BOUNDED_FILE_H_

#include <cstdint>
#include <string>

namespace Indexer {

enum class FileReadFault {
  kNone,
  kMissing,     // cannot be opened
  kNotRegular,  // a FIFO, socket, device or directory
  kTooLarge,    // larger than the limit
  kShort,       // ended before the size it had when opened, or a read error
  kNoMemory,
};

// A line for a message: "is no regular file", "holds N bytes, more than
// the limit of M" and so on.
std::string DescribeFileReadFault(FileReadFault fault, uint64_t size, uint64_t limit);

// Reads `path` whole into `bytes`: the size fstat gave when it was opened,
// at most `limit` bytes. On a fault `bytes` is empty and `size` holds the
// file's size when it is known.
FileReadFault ReadBoundedFile(const std::string& path, uint64_t limit, std::string& bytes,
                              uint64_t& size);

}  // namespace Indexer

#endif  // VN_MAPDATA_BOUNDED_FILE_H_
