/*
 * Binds the generic block cache to index files and serves reads through one instance shared by the
 * process. The caller supplies both the file's identity, which finds blocks, and an open
 * descriptor, which is used to load missing ones.
 */
#include "mapdata/file_block_cache.h"

#include "base/block_cache.h"

namespace Query {
namespace Utility {
namespace FileBlockCache {

namespace {

struct IndexFiles {
  using File = FileKey;
  static constexpr uint32_t kBlockSize = FileBlockCache::kBlockSize;
  static constexpr uint32_t kBlockCount = FileBlockCache::kBlockCount;
  static bool Same(const FileKey& a, const FileKey& b) { return SameFile(a, b); }
  // Uses only fields that Same compares, so identities that are equal also hash equally; the
  // products wrap modulo 2^64.
  static uint64_t Hash(const FileKey& file) {
    return file.inode * 0x9E3779B97F4A7C15ull ^ file.device * 0xFF51AFD7ED558CCDull ^
           static_cast<uint64_t>(file.modifiedNanoseconds);
  }
  static long ReadBlock(int descriptor, uint64_t offset, uint8_t* out, size_t length) {
    return VnBase::ReadUpTo(descriptor, offset, out, length);
  }
};

using Cache = VnBase::BlockCache<IndexFiles>;
static_assert(Cache::kBytes == kBytes, "the cache holds kBytes");

// Made on first use and never freed (readers may run during static
// destruction).
Cache& TheCache() {
  static Cache* cache = new Cache;
  return *cache;
}

}  // namespace

bool Read(const FileKey& file, int descriptor, uint64_t offset, void* out, size_t length) {
  // Tested before the descriptor, so an empty read succeeds even with a negative one and does not
  // create the cache.
  if (length == 0) return true;
  if (descriptor < 0) return false;
  return TheCache().Read(file, descriptor, offset, out, length);
}

uint64_t LoadCount() { return TheCache().LoadCount(); }

}  // namespace FileBlockCache
}  // namespace Utility
}  // namespace Query
