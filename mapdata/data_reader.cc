// Large-file interfaces on the 32-bit target, so that files up to 4 GiB - 1
// bytes can be measured and read at any 32-bit offset.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "mapdata/data_reader.h"

#include <atomic>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/regular_file.h"

using VnBase::Status;

namespace Query {
namespace Utility {

namespace {

// Why `path` did not open as a regular file: asked again only after the
// open failed, so an open that succeeds costs nothing more.
Status WhyNotOpened(const char* path) {
  struct stat st;
  if (::stat(path, &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Status::NotFound("no such file").In(path);
    return Status::IoError("cannot be opened").In(path);
  }
  if (!S_ISREG(st.st_mode)) return Status::InvalidArgument("is not a regular file").In(path);
  return Status::IoError("cannot be opened for reading").In(path);
}

// offset + length <= size, without forming a sum that could wrap.
bool InRange(uint32_t offset, uint32_t length, uint32_t size) {
  return offset <= size && length <= size - offset;
}

}  // namespace

DataReader::~DataReader() = default;

bool DataReader::Seek(uint32_t p) {
  if (p > Size()) return false;
  position = p;
  return true;
}

bool DataReader::ReadAdvance(uint32_t offset, void* destination, uint32_t length) {
  if (!Read(offset, destination, length)) return false;
  position = offset + length;  // in range: Read checked it
  return true;
}

FileDataReader::~FileDataReader() { Close(); }

Status FileDataReader::Open(const char* path) { return OpenFile(path, false); }

Status FileDataReader::OpenThroughCache(const char* path) { return OpenFile(path, true); }

Status FileDataReader::OpenFile(const char* path, bool throughCache) {
  Close();
  if (path == nullptr || path[0] == 0) return Status::InvalidArgument("no file named");
  VnFile::RegularFile f;
  if (!VnFile::OpenRegularFile(path, f)) return WhyNotOpened(path);
  if (f.size > UINT32_MAX) {
    ::close(f.descriptor);
    return Status::Unsupported("is longer than 4 GiB - 1 bytes").In(path);
  }
  descriptor = f.descriptor;
  fileLength = static_cast<uint32_t>(f.size);
  isOpen = true;
  position = 0;
  cached = throughCache;
  key =
      FileBlockCache::FileKey{f.device, f.inode, f.size, f.modifiedSeconds, f.modifiedNanoseconds};
  return Status();
}

void FileDataReader::Close() {
  if (descriptor >= 0) ::close(descriptor);
  descriptor = -1;
  fileLength = 0;
  isOpen = false;
  cached = false;
  key = FileBlockCache::FileKey{};
  position = 0;
}

namespace {
// Block reads of every file reader, for benchmarks and tests.
std::atomic<uint64_t> fileReads{0};
}  // namespace

uint64_t FileDataReader::ReadCount() {
  return fileReads.load(std::memory_order_relaxed) + FileBlockCache::LoadCount();
}

bool FileDataReader::Read(uint32_t offset, void* destination, uint32_t length) {
  if (!isOpen) return false;
  if (length == 0) return true;
  if (destination == nullptr || !InRange(offset, length, fileLength)) {
    return false;
  }
  if (cached) return FileBlockCache::Read(key, descriptor, offset, destination, length);
  return ReadDirect(offset, destination, length);
}

bool FileDataReader::ReadDirect(uint32_t offset, void* destination, uint32_t length) {
  if (!isOpen) return false;
  if (length == 0) return true;
  if (destination == nullptr || !InRange(offset, length, fileLength)) return false;
  // pread may deliver less than asked (a signal); go on until the block is
  // complete or the file has no more bytes.
  fileReads.fetch_add(1, std::memory_order_relaxed);
  uint8_t* out = static_cast<uint8_t*>(destination);
  uint32_t done = 0;
  while (done < length) {
    const ssize_t n =
        ::pread(descriptor, out + done, length - done, static_cast<off_t>(offset) + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<uint32_t>(n);
  }
  return true;
}

DDataReader::~DDataReader() = default;

bool DDataReader::Attach(DataReader* newParent, uint32_t start, uint32_t length) {
  Detach();
  if (newParent == nullptr) return false;
  const uint32_t s = newParent->Size();
  if (start > s) return false;
  parent = newParent;
  windowStart = start;
  windowEnd = s - start > length ? start + length : s;
  return true;
}

void DDataReader::Detach() {
  parent = nullptr;
  windowStart = 0;
  windowEnd = 0;
}

bool DDataReader::Read(uint32_t offset, void* destination, uint32_t length) {
  if (parent == nullptr) return false;
  if (length == 0) return true;
  if (!InRange(offset, length, windowEnd - windowStart)) return false;
  const uint32_t saved = parent->position;
  const bool ok = parent->ReadAdvance(windowStart + offset, destination, length);
  parent->Seek(saved);
  return ok;
}

}  // namespace Utility
}  // namespace Query
