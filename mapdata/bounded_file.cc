#include "mapdata/bounded_file.h"

#include <unistd.h>

#include <cerrno>
#include <new>
#include <stdexcept>

#include "platform/regular_file.h"

namespace Indexer {
namespace {

constexpr uint64_t kPieceBytes = 1u << 20;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::string DescribeFileReadFault(FileReadFault fault, uint64_t size, uint64_t limit) {
  switch (fault) {
    case FileReadFault::kNone:
      return "read";
    case FileReadFault::kMissing:
      return "missing or unreadable";
    case FileReadFault::kNotRegular:
      return "is no regular file (a FIFO, device, socket or directory); not read";
    case FileReadFault::kTooLarge:
      return "holds " + std::to_string(size) + " bytes, more than the " + std::to_string(limit) +
             " its format allows; not read";
    case FileReadFault::kShort:
      return "ended while it was read";
    case FileReadFault::kNoMemory:
      return "of " + std::to_string(size) + " bytes does not fit in memory";
  }
  return "unreadable";
}

FileReadFault ReadBoundedFile(const std::string& path, uint64_t limit, std::string& bytes,
                              uint64_t& size) {
  bytes.clear();
  size = 0;
  VnFile::RegularFile f;
  if (!VnFile::OpenRegularFile(path.c_str(), f)) {
    // Tell a file of the wrong kind from one that is not there.
    if (::access(path.c_str(), F_OK) == 0) return FileReadFault::kNotRegular;
    return FileReadFault::kMissing;
  }
  Descriptor fd(f.descriptor);
  size = f.size;
  if (f.size > limit) return FileReadFault::kTooLarge;
  try {
    bytes.resize(static_cast<size_t>(f.size));
  } catch (const std::bad_alloc&) {
    return FileReadFault::kNoMemory;
  } catch (const std::length_error&) {
    return FileReadFault::kNoMemory;
  }
  uint64_t done = 0;
  while (done < f.size) {
    const uint64_t want = f.size - done < kPieceBytes ? f.size - done : kPieceBytes;
    const ssize_t n =
        ::read(fd.get(), &bytes[static_cast<size_t>(done)], static_cast<size_t>(want));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      bytes.clear();
      return FileReadFault::kShort;
    }
    done += static_cast<uint64_t>(n);
  }
  return FileReadFault::kNone;
}

}  // namespace Indexer
