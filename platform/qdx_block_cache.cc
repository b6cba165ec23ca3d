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
  uint32_t length = 0;    // bytes of the block inside the file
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
    const ssize_t n =
        ::pread64(descriptor, out + done, length - done, static_cast<off64_t>(offset + done));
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

// The slot holding `block` of `file`, read now when it is not cached; kNone
// when it cannot be read. Under the lock, with the cache memory present.
uint32_t SlotOf(Cache& c, uint64_t file, int descriptor, uint64_t block) {
  uint32_t s = Find(c, file, block);
  if (s == kNone) s = Load(c, file, descriptor, block);
  if (s != kNone) c.slots[s].referenced = true;
  return s;
}

// Makes the cache memory on first use; false when there is none.
bool HaveData(Cache& c) {
  if (!c.triedData) {
    c.triedData = true;
    c.data = new (std::nothrow) uint8_t[kBytes];
  }
  return c.data != nullptr;
}

}  // namespace

uint64_t NewFileNumber() {
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

Batch::Batch() { TheCache().mutex.lock(); }

Batch::~Batch() { TheCache().mutex.unlock(); }

bool Batch::Read(uint64_t file, int descriptor, uint64_t offset, void* out, size_t length) {
  if (length == 0) return true;
  if (out == nullptr || file == 0 || offset + length < offset) return false;
  uint8_t* to = static_cast<uint8_t*>(out);
  Cache& c = TheCache();
  if (!HaveData(c)) {  // no cache memory: read straight from the file
    return ReadFully(descriptor, offset, to, length) == static_cast<long>(length);
  }
  const uint64_t end = offset + length;
  while (offset < end) {
    const uint32_t within = static_cast<uint32_t>(offset % kBlockSize);
    const uint32_t s = SlotOf(c, file, descriptor, offset / kBlockSize);
    if (s == kNone) return false;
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

bool Batch::ReadText(uint64_t file, int descriptor, uint64_t offset, size_t window, char* out) {
  if (out == nullptr || file == 0 || window == 0 || offset + window < offset) return false;
  Cache& c = TheCache();
  if (!HaveData(c)) {
    const long n = ReadFully(descriptor, offset, reinterpret_cast<uint8_t*>(out), window);
    return n > 0 && std::memchr(out, 0, static_cast<size_t>(n)) != nullptr;
  }
  size_t done = 0;
  while (done < window) {
    const uint32_t within = static_cast<uint32_t>(offset % kBlockSize);
    const uint32_t s = SlotOf(c, file, descriptor, offset / kBlockSize);
    if (s == kNone) return false;
    const uint32_t available = c.slots[s].length;
    if (within >= available) return false;
    size_t n = available - within;
    if (n > window - done) n = window - done;
    const uint8_t* from = c.data + size_t(s) * kBlockSize + within;
    if (const void* end = std::memchr(from, 0, n)) {
      std::memcpy(out + done, from,
                  static_cast<size_t>(static_cast<const uint8_t*>(end) - from) + 1);
      return true;
    }
    std::memcpy(out + done, from, n);
    done += n;
    offset += n;
    if (available < kBlockSize) return false;  // the file ends before a terminator
  }
  return false;
}

bool Read(uint64_t file, int descriptor, uint64_t offset, void* out, size_t length) {
  Batch batch;
  return batch.Read(file, descriptor, offset, out, length);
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
