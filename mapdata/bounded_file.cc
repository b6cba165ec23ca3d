/*
 * Loads a whole file into a string: it opens the path as a regular file, checks the size against
 * the caller's limit, allocates once, then fills the string in bounded reads. The size taken at
 * the open governs all that follows, so bytes appended later are ignored and a file that shrinks
 * is an error.
 */
#include "mapdata/bounded_file.h"

#include <unistd.h>

#include <cerrno>
#include <new>
#include <stdexcept>

#include "platform/regular_file.h"

using VnBase::Status;
using VnBase::StatusCode;

namespace Indexer {
namespace {

constexpr uint64_t kPieceBytes = 1u << 20;

// Owns an open descriptor, so each return after the open closes it. Copies are deleted because two
// owners would close the same number twice.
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

Status ReadBoundedFile(const std::string& path, uint64_t limit, std::string& bytes) {
  bytes.clear();
  VnFile::RegularFile f;
  if (!VnFile::OpenRegularFile(path.c_str(), f)) {
    // Tell a file of the wrong kind from one that is not there.
    if (::access(path.c_str(), F_OK) == 0) {
      return Status::InvalidArgument(
                 "is no regular file (a FIFO, device, socket or directory); not read")
          .In(path);
    }
    return Status::NotFound("missing or unreadable").In(path);
  }
  Descriptor fd(f.descriptor);
  if (f.size > limit) {
    return Status::LimitExceeded("holds " + std::to_string(f.size) + " bytes, more than the " +
                                 std::to_string(limit) + " its format allows; not read")
        .In(path);
  }
  const Status noMemory = Status(StatusCode::kOutOfMemory,
                                 "of " + std::to_string(f.size) + " bytes does not fit in memory")
                              .In(path);
  try {
    bytes.resize(static_cast<size_t>(f.size));
  } catch (const std::bad_alloc&) {
    return noMemory;
  } catch (const std::length_error&) {
    return noMemory;
  }
  uint64_t done = 0;
  while (done < f.size) {
    // A 2.5 MiB file is asked for as 1 MiB, 1 MiB and 0.5 MiB; an empty file skips the loop and
    // succeeds.
    const uint64_t want = f.size - done < kPieceBytes ? f.size - done : kPieceBytes;
    const ssize_t n =
        ::read(fd.get(), &bytes[static_cast<size_t>(done)], static_cast<size_t>(want));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The string already has its full size here, so without this the caller would see a partly
      // filled buffer.
      bytes.clear();
      return Status::IoError("ended while it was read").In(path);
    }
    done += static_cast<uint64_t>(n);
  }
  return Status();
}

}  // namespace Indexer
