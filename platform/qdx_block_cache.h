// QdxBlockCache: the one bounded cache of map data blocks of the process,
// shared by every open map data file. Internal to libvnplatform.so.
//
// The map data is read with pread, one aligned block of kBlockSize bytes at
// a time, and the last kBlockCount blocks read stay here (least recently
// used ones go first, by a clock sweep), so that neighbouring records and
// the records a search asks for again cost no system call: one
// VnBase::BlockCache (base/block_cache.h). Its memory is fixed:
// kBlockSize x kBlockCount bytes, taken when the first block is read and
// kept until the process ends.
//
// Thread-safe: one mutex, held for a lookup and the copy out of the block
// (and for the pread of a missing block), or for a Batch of them.
#ifndef VN_PLATFORM_QDX_BLOCK_CACHE_H_
#define VN_PLATFORM_QDX_BLOCK_CACHE_H_

#include <cstddef>
#include <cstdint>

#include "base/block_cache.h"

namespace QdxBlockCache {

// Blocks of 2 KB: a result page reads a few bytes at each of thousands of
// scattered places (records, attributes, texts, points), where 4 KB blocks
// hold half as many places in the same memory (a page of 50 made 40 % more
// reads); the texts of a keystroke's names read neighbouring records,
// where 1 KB blocks made 5-20 % more reads than 2 KB.
constexpr uint32_t kBlockSize = 2048;
constexpr uint32_t kBlockCount = 2048;  // 4 MB
constexpr size_t kBytes = size_t(kBlockSize) * kBlockCount;

// What the cache is made of: files told apart by their number, blocks
// read with pread.
struct MapDataFiles {
  using File = uint64_t;
  static constexpr uint32_t kBlockSize = QdxBlockCache::kBlockSize;
  static constexpr uint32_t kBlockCount = QdxBlockCache::kBlockCount;
  static bool Same(uint64_t a, uint64_t b) { return a == b; }
  static uint64_t Hash(uint64_t file) { return file * 0x9E3779B97F4A7C15ull; }
  static long ReadBlock(int descriptor, uint64_t offset, uint8_t* out, size_t length) {
    return VnBase::ReadUpTo(descriptor, offset, out, length);
  }
};
using Cache = VnBase::BlockCache<MapDataFiles>;

// A number for a newly opened file, never given out again: the cache tells
// files apart by it, not by descriptor (descriptors are reused).
uint64_t NewFileNumber();

// A run of reads under one taking of the cache's lock (a record and its
// texts). Holds the lock from construction to destruction: make no other
// read of the cache while one is alive on the same thread.
class Batch {
 public:
  Batch();
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

  // Copies `length` bytes at `offset` of the open file `descriptor`
  // (numbered `file`) to `out`. False when a byte of the range is past the
  // end of the file as it is now, or a read fails; `out` is then
  // unspecified. A block read before a file was truncated or rewritten in
  // place may still answer its old bytes: the readers check every record
  // they decode.
  bool Read(uint64_t file, int descriptor, uint64_t offset, void* out, size_t length);
  // Copies the text at `offset` up to its terminator to `out`, reading no
  // more than `window` bytes; false when no terminator lies within them
  // (or within the file), or a read fails.
  bool ReadText(uint64_t file, int descriptor, uint64_t offset, size_t window, char* out);

 private:
  Cache::Batch batch_;
};

// One Batch::Read.
bool Read(uint64_t file, int descriptor, uint64_t offset, void* out, size_t length);

// Lets go of every block of `file` (it is being closed).
void Forget(uint64_t file);

}  // namespace QdxBlockCache

#endif  // VN_PLATFORM_QDX_BLOCK_CACHE_H_
