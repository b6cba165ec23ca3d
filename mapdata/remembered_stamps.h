// Query::Utility::RememberedStamps: what was computed last from the
// contents of a few files (a stamp and a size, say), by file identity, so
// that a file opened again is not read again. A file replaced on disk has
// another identity. At most kSlots files; the oldest is forgotten first.
//
// Thread-safe: one mutex per table, held for a lookup or a store only, so
// that the reading between them runs unlocked.
#ifndef VN_MAPDATA_REMEMBERED_STAMPS_H_
#define VN_MAPDATA_REMEMBERED_STAMPS_H_

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "mapdata/file_block_cache.h"

namespace Query {
namespace Utility {

class RememberedStamps {
 public:
  static constexpr size_t kSlots = 16;

  // The two values kept for `file`; false when none are.
  bool Find(const FileBlockCache::FileKey& file, uint64_t& first, uint64_t& second);
  // Keeps the values for `file`, unless some are kept already (another
  // thread computed the same).
  void Keep(const FileBlockCache::FileKey& file, uint64_t first, uint64_t second);

 private:
  struct Slot {
    FileBlockCache::FileKey file;
    uint64_t first = 0;
    uint64_t second = 0;
    bool used = false;
  };
  std::mutex mutex_;
  Slot slots_[kSlots];
  size_t next_ = 0;
};

}  // namespace Utility
}  // namespace Query

#endif  // VN_MAPDATA_REMEMBERED_STAMPS_H_
