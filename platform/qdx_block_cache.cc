#include "platform/qdx_block_cache.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>

namespace QdxBlockCache {

namespace {

constexpr uint32_t kBuckets = kBlockCount * 2;  // a power of two
constexpr uint32_t kNone = 0xFFFFFFFFu;

struct Slot {
  uint64_t file = 0;  // 0: empty
  uint64_t block = 0;
  uint32_t length = 0;  // bytes of the block inside the file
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

uint32_t BucketOf(uint64_t file, uint64_t block) {
  uint64_t h = file * 0x9E3779B97F4A7C15ull ^ block * 0xC2B2AE3D27D4EB4Full;
  h ^= h >> 29;
  return static_cast<uint32_t>(h) & (kBuckets - 1);
}

// Reads up to `length` bytes at `offset`; the count read (short at the end
// of the file), or -1 when the read fails.
long ReadFully(int descriptor, uint64_t offset, uint8_t* out, size_t length) {
  size_t done = 0;
  while (done < length) {
    const ssize_t n = ::pread64(descriptor, out + done, length - done,
                                static_cast<off64_t>(offset + done));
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
  slot.file = 0;
  slot.next = kNone;
  slot.referenced = false;
}

uint32_t Find(Cache& c, uint64_t file, uint64_t block) {
  for (uint32_t s = c.buckets[BucketOf(file, block)]; s != kNone; s = c.slots[s].next) {
    if (c.slots[s].file == file && c.slots[s].block == block) return s;
  }
  return kNone;
}

// Reads `block` of `file` into a free or the least recently used slot.
uint32_t Load(Cache& c, uint64_t file, int descriptor, uint64_t block) {
  uint32_t s;
  for (;;) {  // clock sweep: a referenced slot gets one more round
    s = c.hand;
    c.hand = (c.hand + 1) % kBlockCount;
    Slot& slot = c.slots[s];
    if (slot.file == 0) break;
    if (!slot.referenced) {
      Unlink(c, s);
      break;
    }
    slot.referenced = false;
  }
  uint8_t* to = c.data + size_t(s) * kBlockSize;
  const long n = ReadFully(descriptor, block * kBlockSize, to, kBlockSize);
  if (n <= 0) return kNone;
  Slot& slot = c.slots[s];
  slot.file = file;
  slot.block = block;
  slot.length = static_cast<uint32_t>(n);
  slot.referenced = true;
  const uint32_t bucket = BucketOf(file, block);
  slot.next = c.buckets[bucket];
  c.buckets[bucket] = s;
  return s;
}

}  // namespace

uint64_t NewFileNumber() {
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool Read(uint64_t file, int descriptor, uint64_t offset, void* out, size_t length) {
  if (length == 0) return true;
  if (out == nullptr || file == 0 || offset + length < offset) return false;
  uint8_t* to = static_cast<uint8_t*>(out);
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!c.triedData) {
    c.triedData = true;
    c.data = new (std::nothrow) uint8_t[kBytes];
  }
  if (c.data == nullptr) {  // no cache memory: read straight from the file
    return ReadFully(descriptor, offset, to, length) == static_cast<long>(length);
  }
  const uint64_t end = offset + length;
  while (offset < end) {
    const uint64_t block = offset / kBlockSize;
    const uint32_t within = static_cast<uint32_t>(offset % kBlockSize);
    uint32_t s = Find(c, file, block);
    if (s == kNone) s = Load(c, file, descriptor, block);
    if (s == kNone) return false;
    Slot& slot = c.slots[s];
    slot.referenced = true;
    if (within >= slot.length) return false;  // past the end of the file
    uint64_t n = slot.length - within;
    if (n > end - offset) n = end - offset;
    std::memcpy(to, c.data + size_t(s) * kBlockSize + within, static_cast<size_t>(n));
    to += n;
    offset += n;
    if (offset < end && slot.length < kBlockSize) return false;  // the file ends here
  }
  return true;
}

void Forget(uint64_t file) {
  if (file == 0) return;
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  for (uint32_t s = 0; s < kBlockCount; ++s) {
    if (c.slots[s].file == file) Unlink(c, s);
  }
}

}  // namespace QdxBlockCache
