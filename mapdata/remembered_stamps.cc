/*
 * Scans a small ring of slots linearly; a caller that misses in Find computes the values and hands
 * them to Keep.
 */
#include "mapdata/remembered_stamps.h"

namespace Query {
namespace Utility {

bool RememberedStamps::Find(const FileBlockCache::FileKey& file, uint64_t& first,
                            uint64_t& second) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Slot& s : slots_) {
    if (s.used && FileBlockCache::SameFile(s.file, file)) {
      first = s.first;
      second = s.second;
      return true;
    }
  }
  // On a miss, first and second stay untouched.
  return false;
}

void RememberedStamps::Keep(const FileBlockCache::FileKey& file, uint64_t first, uint64_t second) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Slot& s : slots_) {
    if (s.used && FileBlockCache::SameFile(s.file, file)) return;
  }
  slots_[next_] = Slot{file, first, second, true};
  // Slot 15 wraps to 0, so a seventeenth file replaces the first, however recently Find returned
  // it.
  next_ = (next_ + 1) % kSlots;
}

}  // namespace Utility
}  // namespace Query
