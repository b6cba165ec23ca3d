#include "platform/qdx_block_cache.h"

#include <atomic>

namespace QdxBlockCache {

namespace {

// Made on first use and never freed (readers may run during static
// destruction).
Cache& TheCache() {
  static Cache* cache = new Cache;
  return *cache;
}

}  // namespace

uint64_t NewFileNumber() {
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

Batch::Batch() : batch_(TheCache()) {}

// File 0 is no file: numbers start at 1.
bool Batch::Read(uint64_t file, int descriptor, uint64_t offset, void* out, size_t length) {
  if (length == 0) return true;
  if (file == 0) return false;
  return batch_.Read(file, descriptor, offset, out, length);
}

bool Batch::ReadText(uint64_t file, int descriptor, uint64_t offset, size_t window, char* out) {
  if (file == 0) return false;
  return batch_.ReadText(file, descriptor, offset, window, out);
}

bool Read(uint64_t file, int descriptor, uint64_t offset, void* out, size_t length) {
  Batch batch;
  return batch.Read(file, descriptor, offset, out, length);
}

void Forget(uint64_t file) {
  if (file != 0) TheCache().Forget(file);
}

}  // namespace QdxBlockCache
