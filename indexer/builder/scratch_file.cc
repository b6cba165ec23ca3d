// Large-file interfaces on the 32-bit target: files and offsets past 2 GB.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "indexer/builder/scratch_file.h"

#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "base/block_cache.h"

namespace Indexer {
namespace {

// Spools bytes through a memory buffer into an unlinked temporary file and reads them back by
// offset. Read goes straight to the descriptor, so Flush must run first for buffered bytes to be
// seen. The first failure, from a read or a write, stays recorded in a shared atomic and makes
// later flushes fail too.
constexpr size_t kBufferBytes = 1u << 20;

std::atomic<uint64_t> nextSerial{1};

}  // namespace

std::unique_ptr<ScratchFile> ScratchFile::Create(const std::string& dir) {
  std::string pattern = dir + "/scratch-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return nullptr;
  ::unlink(name.data());
  return std::unique_ptr<ScratchFile>(new ScratchFile(fd));
}

ScratchFile::ScratchFile(int descriptor)
    : fd_(descriptor), serial_(nextSerial.fetch_add(1, std::memory_order_relaxed)) {}

ScratchFile::~ScratchFile() { ::close(fd_); }

bool ScratchFile::Append(const char* bytes, size_t n) {
  size_ += n;
  // Flushing first keeps the buffer within the limit: with 1,048,000 bytes held, adding 1,000
  // would pass 1,048,576, so the old bytes go out first. A single larger append is still buffered
  // whole, then flushed below.
  if (buffer_.size() + n > kBufferBytes && !Flush()) return false;
  buffer_.append(bytes, n);
  return buffer_.size() < kBufferBytes || Flush();
}

bool ScratchFile::Flush() {
  const char* p = buffer_.data();
  size_t left = buffer_.size();
  while (left > 0 && !failed()) {
    const ssize_t n = ::write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Fail(true, n < 0 ? errno : EIO);
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // Unwritten bytes are dropped after a failure as well, so the buffer cannot grow while appends
  // keep failing.
  buffer_.clear();
  return !failed();
}

long ScratchFile::Read(uint64_t offset, char* out, size_t n) const {
  const long got = VnBase::ReadUpTo(fd_, offset, reinterpret_cast<uint8_t*>(out), n);
  if (got < 0) MarkFailed(errno != 0 ? errno : EIO);
  return got;
}

void ScratchFile::Fail(bool writing, int error) const {
  int none = 0;
  // Only the change from 0 succeeds, so later errors cannot replace the first. An error of 0 is
  // stored as -1, since 0 means no failure.
  if (error_.compare_exchange_strong(none, error != 0 ? error : -1, std::memory_order_relaxed)) {
    writeFailed_.store(writing, std::memory_order_relaxed);
  }
}

std::string ScratchFile::Fault() const {
  const int error = error_.load(std::memory_order_relaxed);
  if (error == 0) return std::string();
  const std::string why = error < 0 ? "it ends inside a record" : std::strerror(error);
  return (writeFailed_.load(std::memory_order_relaxed) ? "cannot write it ("
                                                       : "cannot read it back (") +
         why + ")";
}

}  // namespace Indexer
