// Large-file interfaces on the 32-bit target, as in data_reader.cc.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "mapdata/file_block_cache.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>

namespace Query {
namespace Utility {
namespace FileBlockCache {

namespace {

constexpr uint32_t kBuckets = kBlockCount * 2;  // a power of two
constexpr uint32_t kNone = 0xFFFFFFFFu;

struct Slot {
  FileKey file;
  uint64_t block = 0;
  uint32_t length = 0;    // bytes of the block inside the file; 0: empty
  uint32_t next = kNone;  // next slot of the same bucket
  bool referenced = false;
};

// All state behind one mutex; made on first use and never freed (readers
// may run during static destruction).
struct Cache {
  std::mutex mutex;
  uint8_t* data = nullptr;  // kBytes, or null when it could not be had
  bool triedData = false;
  Slot slots[kBlockCount];
  uint32_t buckets[kBuckets];
  uint32_t hand = 0;
  Cache() {
    for (uint32_t& b : buckets) b = kNone;
  }
};

Cache& TheCache() {
  static Cache* cache = new Cache;
  return *cache;
}

std::atomic<uint64_t> loads{0};

bool Same(const FileKey& a, const FileKey& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.modifiedSeconds == b.modifiedSeconds && a.modifiedNanoseconds == b.modifiedNanoseconds;
}

uint32_t BucketOf(const FileKey& file, uint64_t block) {
  uint64_t h = file.inode * 0x9E3779B97F4A7C15ull ^ file.device * 0xFF51AFD7ED558CCDull ^
               block * 0xC2B2AE3D27D4EB4Full ^ static_cast<uint64_t>(file.modifiedNanoseconds);
  h ^= h >> 29;
  return static_cast<uint32_t>(h) & (kBuckets - 1);
}

// Reads up to `length` bytes at `offset`; the count read (short at the end
// of the file), or -1 when the read fails.
long ReadFully(int descriptor, uint64_t offset, uint8_t* out, size_t length) {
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

void Unlink(Cache& c, uint32_t s) {
  Slot& slot = c.slots[s];
  uint32_t* link = &c.buckets[BucketOf(slot.file, slot.block)];
  while (*link != kNone && *link != s) link = &c.slots[*link].next;
  if (*link == s) *link = slot.next;
  slot.length = 0;
  slot.next = kNone;
  slot.referenced = false;
}

uint32_t Find(Cache& c, const FileKey& file, uint64_t block) {
  for (uint32_t s = c.buckets[BucketOf(file, block)]; s != kNone; s = c.slots[s].next) {
    if (c.slots[s].block == block && Same(c.slots[s].file, file)) return s;
  }
  return kNone;
}

// Reads `block` of `file` into a free or the least recently used slot;
// kNone when nothing of it can be read.
uint32_t Load(Cache& c, const FileKey& file, int descriptor, uint64_t block) {
  uint32_t s;
  for (;;) {  // clock sweep: a referenced slot gets one more round
    s = c.hand;
    c.hand = (c.hand + 1) % kBlockCount;
    Slot& slot = c.slots[s];
    if (slot.length == 0) break;
    if (!slot.referenced) {
      Unlink(c, s);
      break;
    }
    slot.referenced = false;
  }
  loads.fetch_add(1, std::memory_order_relaxed);
  const long n =
      ReadFully(descriptor, block * kBlockSize, c.data + size_t(s) * kBlockSize, kBlockSize);
  if (n <= 0) return kNone;
  Slot& slot = c.slots[s];
  slot.file = file;
  slot.block = block;
  slot.length = static_cast<uint32_t>(n);
  const uint32_t bucket = BucketOf(file, block);
  slot.next = c.buckets[bucket];
  c.buckets[bucket] = s;
  return s;
}

}  // namespace

bool Read(const FileKey& file, int descriptor, uint64_t offset, void* out, size_t length) {
  if (length == 0) return true;
  if (out == nullptr || descriptor < 0 || offset + length < offset) return false;
  uint8_t* to = static_cast<uint8_t*>(out);
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!c.triedData) {
    c.triedData = true;
    c.data = new (std::nothrow) uint8_t[kBytes];
  }
  if (c.data == nullptr) {  // no cache memory: read straight from the file
    loads.fetch_add(1, std::memory_order_relaxed);
    return ReadFully(descriptor, offset, to, length) == static_cast<long>(length);
  }
  const uint64_t end = offset + length;
  while (offset < end) {
    const uint64_t block = offset / kBlockSize;
    uint32_t s = Find(c, file, block);
    if (s == kNone) s = Load(c, file, descriptor, block);
    if (s == kNone) return false;
    c.slots[s].referenced = true;
    const uint32_t within = static_cast<uint32_t>(offset % kBlockSize);
    const uint32_t available = c.slots[s].length;
    if (within >= available) return false;  // past the end of the file
    uint64_t n = available - within;
    if (n > end - offset) n = end - offset;
    std::memcpy(to, c.data + size_t(s) * kBlockSize + within, static_cast<size_t>(n));
    to += n;
    offset += n;
    if (offset < end && available < kBlockSize) return false;  // the file ends here
  }
  return true;
}

uint64_t LoadCount() { return loads.load(std::memory_order_relaxed); }

}  // namespace FileBlockCache
}  // namespace Utility
}  // namespace Query
