#include "kpad/rank_file_stamp.h"

#include <memory>
#include <new>

#include "mapdata/remembered_stamps.h"
#include "sfx/char_postings_format.h"

namespace Query {
namespace {

using Utility::FileBlockCache::FileKey;

// The stamps taken last: a few rank files of a few index sets.
Utility::RememberedStamps remembered;

// Bytes read at a time: a whole number of the stamp's 8-byte words, so
// that the parts chain into the stamp of the whole file.
constexpr uint32_t kPart = 64 * 1024;
static_assert(kPart % 8 == 0, "parts of whole words");

bool StampOf(const char* path, const FileKey& expected, uint64_t& stamp) {
  Utility::FileDataReader plain;
  FileKey found;
  if (!plain.Open(path).ok() || !plain.Identity(found) ||
      !Utility::FileBlockCache::SameFile(found, expected))
    return false;
  std::unique_ptr<uint8_t[]> part(new (std::nothrow) uint8_t[kPart]);
  if (part == nullptr) return false;
  uint64_t hash = Internal::CharPostingsFormat::Stamp(nullptr, 0);
  for (uint32_t at = 0; at < plain.Size();) {
    const uint32_t n = plain.Size() - at < kPart ? plain.Size() - at : kPart;
    if (!plain.Read(at, part.get(), n)) return false;
    hash = Internal::CharPostingsFormat::Stamp(part.get(), n, hash);
    at += n;
  }
  stamp = hash;
  return true;
}

}  // namespace

bool RankFileStamp(const Utility::FileDataReader& file, const char* path, uint64_t& stamp) {
  FileKey key;
  if (path == nullptr || !file.Identity(key)) return false;
  uint64_t unused = 0;
  if (remembered.Find(key, stamp, unused)) return true;
  // Read without a lock: searches of other files go on meanwhile.
  if (!StampOf(path, key, stamp)) return false;
  remembered.Keep(key, stamp, 0);
  return true;
}

}  // namespace Query
