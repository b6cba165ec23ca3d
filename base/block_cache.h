// VnBase::BlockCache<Files>: a bounded cache of the blocks of open files,
// for readers that read a few bytes at a time at scattered places, many of
// them neighbours or read again. Each user keeps one for the process (the
// index block cache of mapdata/, the map data block cache of platform/)
// and says through `Files` how large its blocks are and how many it keeps,
// how it tells its files apart and how a block is read.
//
// A read is served from aligned blocks of kBlockSize bytes; a block that is
// not here is read whole (one Files::ReadBlock) and kept, and the last
// kBlockCount blocks read stay: a clock sweep picks the slot to fill,
// giving a slot read since the hand last passed it one more round, so the
// least recently used blocks go first. Its memory is fixed, kBytes, taken
// at the first read and kept while the cache lives; without it every read
// goes to the file.
//
// A block read before a file was truncated or rewritten in place may still
// answer its old bytes; a block past the end of the file as it is now
// fails to read.
//
// Thread-safe: one mutex, held for a lookup and the copy out of the block
// (and for the read of a missing block), or for a Batch of them.
//
// `Files` is a class of static members:
//   using File = ...;  a file's identity (copyable, default-constructible;
//                      descriptors are reused, so not a descriptor)
//   static constexpr uint32_t kBlockSize;   a power of two
//   static constexpr uint32_t kBlockCount;  a power of two
//   static bool Same(const File& a, const File& b);
//   static uint64_t Hash(const File& file);  spread over all 64 bits
//   static long ReadBlock(int descriptor, uint64_t offset, uint8_t* out,
//                         size_t length);    as ReadUpTo below
#ifndef VN_BASE_BLOCK_CACHE_H_
#define VN_BASE_BLOCK_CACHE_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

namespace VnBase {

// Reads up to `length` bytes at `offset` of the open file `descriptor`
// with pread, going on after a signal or a short read: the count read
// (short only at the end of the file), or -1 when a read fails.
long ReadUpTo(int descriptor, uint64_t offset, uint8_t* out, size_t length);

template <class Files>
class BlockCache {
 public:
  using File = typename Files::File;
  static constexpr uint32_t kBlockSize = Files::kBlockSize;
  static constexpr uint32_t kBlockCount = Files::kBlockCount;
  static constexpr size_t kBytes = size_t(kBlockSize) * kBlockCount;
  static_assert(kBlockSize > 0 && (kBlockSize & (kBlockSize - 1)) == 0,
                "blocks are aligned: a power of two");
  static_assert(kBlockCount > 0 && (kBlockCount & (kBlockCount - 1)) == 0 &&
                    kBlockCount <= (1u << 30),
                "the buckets, twice as many, are a power of two");

  BlockCache() {
    for (uint32_t& b : buckets_) b = kNone;
  }
  ~BlockCache() { delete[] data_; }
  BlockCache(const BlockCache&) = delete;
  BlockCache& operator=(const BlockCache&) = delete;

  // A run of reads under one taking of the cache's lock (a record and its
  // texts). Holds the lock from construction to destruction: make no other
  // read of the same cache while one is alive on the same thread.
  class Batch {
   public:
    explicit Batch(BlockCache& cache) : cache_(cache) { cache_.mutex_.lock(); }
    ~Batch() { cache_.mutex_.unlock(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    // Copies `length` bytes at `offset` of the open file `descriptor`,
    // which `file` names, to `out`. False when a byte of the range is past
    // the end of the file as it is now or a read fails; `out` is then
    // unspecified.
    bool Read(const File& file, int descriptor, uint64_t offset, void* out, size_t length) {
      return cache_.ReadLocked(file, descriptor, offset, out, length);
    }
    // Copies the text at `offset` up to its terminator to `out`, reading
    // no more than `window` bytes; false when no terminator lies within
    // them (or within the file), or a read fails.
    bool ReadText(const File& file, int descriptor, uint64_t offset, size_t window, char* out) {
      return cache_.ReadTextLocked(file, descriptor, offset, window, out);
    }

   private:
    BlockCache& cache_;
  };

  // One Batch::Read.
  bool Read(const File& file, int descriptor, uint64_t offset, void* out, size_t length) {
    Batch batch(*this);
    return batch.Read(file, descriptor, offset, out, length);
  }

  // Lets go of every block of `file` (it is being closed).
  void Forget(const File& file);

  // The block reads made so far, those straight from the file without
  // cache memory included (a relaxed counter).
  uint64_t LoadCount() const { return loads_.load(std::memory_order_relaxed); }

 private:
  static constexpr uint32_t kBuckets = kBlockCount * 2;
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  struct Slot {
    File file{};
    uint64_t block = 0;
    uint32_t length = 0;    // bytes of the block inside the file; 0: empty
    uint32_t next = kNone;  // next slot of the same bucket
    bool referenced = false;
  };

  // Under the lock, as are all that follow.
  bool ReadLocked(const File& file, int descriptor, uint64_t offset, void* out, size_t length);
  bool ReadTextLocked(const File& file, int descriptor, uint64_t offset, size_t window, char* out);
  // Makes the cache memory on first use; false when there is none.
  bool HaveData();
  uint32_t BucketOf(const File& file, uint64_t block) const;
  uint32_t Find(const File& file, uint64_t block) const;
  void Unlink(uint32_t s);
  // Reads `block` of `file` into a free or the least recently used slot;
  // kNone when nothing of it can be read.
  uint32_t Load(const File& file, int descriptor, uint64_t block);
  // The slot holding `block` of `file`, read now when it is not cached,
  // marked as read; kNone when it cannot be read.
  uint32_t SlotOf(const File& file, int descriptor, uint64_t block);
  uint8_t* BlockData(uint32_t s) const { return data_ + size_t(s) * kBlockSize; }
  long ReadStraight(int descriptor, uint64_t offset, uint8_t* out, size_t length) {
    loads_.fetch_add(1, std::memory_order_relaxed);
    return Files::ReadBlock(descriptor, offset, out, length);
  }

  std::mutex mutex_;
  uint8_t* data_ = nullptr;  // kBytes, or null when it could not be had
  bool triedData_ = false;
  uint32_t hand_ = 0;
  std::atomic<uint64_t> loads_{0};
  Slot slots_[kBlockCount];
  uint32_t buckets_[kBuckets];
};

template <class Files>
bool BlockCache<Files>::HaveData() {
  if (!triedData_) {
    triedData_ = true;
    data_ = new (std::nothrow) uint8_t[kBytes];
  }
  return data_ != nullptr;
}

template <class Files>
uint32_t BlockCache<Files>::BucketOf(const File& file, uint64_t block) const {
  uint64_t h = Files::Hash(file) ^ block * 0xC2B2AE3D27D4EB4Full;
  h ^= h >> 29;
  return static_cast<uint32_t>(h) & (kBuckets - 1);
}

template <class Files>
uint32_t BlockCache<Files>::Find(const File& file, uint64_t block) const {
  for (uint32_t s = buckets_[BucketOf(file, block)]; s != kNone; s = slots_[s].next) {
    if (slots_[s].block == block && Files::Same(slots_[s].file, file)) return s;
  }
  return kNone;
}

template <class Files>
void BlockCache<Files>::Unlink(uint32_t s) {
  Slot& slot = slots_[s];
  uint32_t* link = &buckets_[BucketOf(slot.file, slot.block)];
  while (*link != kNone && *link != s) link = &slots_[*link].next;
  if (*link == s) *link = slot.next;
  slot.length = 0;
  slot.next = kNone;
  slot.referenced = false;
}

template <class Files>
uint32_t BlockCache<Files>::Load(const File& file, int descriptor, uint64_t block) {
  uint32_t s;
  for (;;) {  // clock sweep: a referenced slot gets one more round
    s = hand_;
    hand_ = (hand_ + 1) % kBlockCount;
    Slot& slot = slots_[s];
    if (slot.length == 0) break;
    if (!slot.referenced) {
      Unlink(s);
      break;
    }
    slot.referenced = false;
  }
  const long n = ReadStraight(descriptor, block * kBlockSize, BlockData(s), kBlockSize);
  if (n <= 0) return kNone;
  Slot& slot = slots_[s];
  slot.file = file;
  slot.block = block;
  slot.length = static_cast<uint32_t>(n);
  const uint32_t bucket = BucketOf(file, block);
  slot.next = buckets_[bucket];
  buckets_[bucket] = s;
  return s;
}

template <class Files>
uint32_t BlockCache<Files>::SlotOf(const File& file, int descriptor, uint64_t block) {
  uint32_t s = Find(file, block);
  if (s == kNone) s = Load(file, descriptor, block);
  if (s != kNone) slots_[s].referenced = true;
  return s;
}

template <class Files>
bool BlockCache<Files>::ReadLocked(const File& file, int descriptor, uint64_t offset, void* out,
                                   size_t length) {
  if (length == 0) return true;
  if (out == nullptr || offset + length < offset) return false;
  uint8_t* to = static_cast<uint8_t*>(out);
  if (!HaveData()) {  // no cache memory: read straight from the file
    return ReadStraight(descriptor, offset, to, length) == static_cast<long>(length);
  }
  const uint64_t end = offset + length;
  while (offset < end) {
    const uint32_t s = SlotOf(file, descriptor, offset / kBlockSize);
    if (s == kNone) return false;
    const uint32_t within = static_cast<uint32_t>(offset % kBlockSize);
    const uint32_t available = slots_[s].length;
    if (within >= available) return false;  // past the end of the file
    uint64_t n = available - within;
    if (n > end - offset) n = end - offset;
    std::memcpy(to, BlockData(s) + within, static_cast<size_t>(n));
    to += n;
    offset += n;
    if (offset < end && available < kBlockSize) return false;  // the file ends here
  }
  return true;
}

template <class Files>
bool BlockCache<Files>::ReadTextLocked(const File& file, int descriptor, uint64_t offset,
                                       size_t window, char* out) {
  if (out == nullptr || window == 0 || offset + window < offset) return false;
  if (!HaveData()) {
    const long n = ReadStraight(descriptor, offset, reinterpret_cast<uint8_t*>(out), window);
    return n > 0 && std::memchr(out, 0, static_cast<size_t>(n)) != nullptr;
  }
  size_t done = 0;
  while (done < window) {
    const uint32_t s = SlotOf(file, descriptor, offset / kBlockSize);
    if (s == kNone) return false;
    const uint32_t within = static_cast<uint32_t>(offset % kBlockSize);
    const uint32_t available = slots_[s].length;
    if (within >= available) return false;  // past the end of the file
    size_t n = available - within;
    if (n > window - done) n = window - done;
    const uint8_t* from = BlockData(s) + within;
    if (const void* terminator = std::memchr(from, 0, n)) {
      std::memcpy(out + done, from,
                  static_cast<size_t>(static_cast<const uint8_t*>(terminator) - from) + 1);
      return true;
    }
    std::memcpy(out + done, from, n);
    done += n;
    offset += n;
    if (available < kBlockSize) return false;  // the file ends before a terminator
  }
  return false;
}

template <class Files>
void BlockCache<Files>::Forget(const File& file) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (uint32_t s = 0; s < kBlockCount; ++s) {
    if (slots_[s].length != 0 && Files::Same(slots_[s].file, file)) Unlink(s);
  }
}

}  // namespace VnBase

#endif  // VN_BASE_BLOCK_CACHE_H_
