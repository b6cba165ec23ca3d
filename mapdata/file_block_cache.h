// Query::Utility::FileBlockCache: one bounded cache of index file blocks for
// the process, shared by every file reader opened to read through it
// (FileDataReader::OpenThroughCache: the feature index and rank files,
// whose entries a result page reads a few at a time, many of them
// neighbours; the pad, suffix index and character postings files, whose
// directory nodes and entries every keystroke reads again).
//
// One VnBase::BlockCache (base/block_cache.h) of kBlockCount blocks of
// kBlockSize bytes: a block that is not here is read with one pread and
// kept, and the last kBlockCount blocks read stay (least recently used
// ones go first, by a clock sweep). Its memory is fixed: kBytes (2 MB),
// taken when the first block is read and kept until the process ends.
//
// Files are told apart by what fstat said when they were opened (device,
// inode, size, modification time): a file opened again shares its blocks,
// a file replaced on disk is another file. A block read before a file was
// truncated or rewritten in place may still answer its old bytes; a block
// that is past the end of the file as it is now fails to read.
//
// Thread-safe: one mutex, held for a lookup and the copy out of the block
// (and for the pread of a missing block).
#ifndef VN_MAPDATA_FILE_BLOCK_CACHE_H_
#define VN_MAPDATA_FILE_BLOCK_CACHE_H_

#include <cstddef>
#include <cstdint>

namespace Query {
namespace Utility {
namespace FileBlockCache {

constexpr uint32_t kBlockSize = 4096;
constexpr uint32_t kBlockCount = 512;
constexpr size_t kBytes = size_t(kBlockSize) * kBlockCount;

// The identity of an open file.
struct FileKey {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modifiedSeconds = 0;
  int64_t modifiedNanoseconds = 0;
};

// Whether two identities name the same file as it was then.
inline bool SameFile(const FileKey& a, const FileKey& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.modifiedSeconds == b.modifiedSeconds && a.modifiedNanoseconds == b.modifiedNanoseconds;
}

// Copies `length` bytes at `offset` of the open file `descriptor`, which
// `file` names, to `out`. False when a byte of the range is past the end of
// the file as it is now or a read fails; `out` is then unspecified.
bool Read(const FileKey& file, int descriptor, uint64_t offset, void* out, size_t length);

// The preads the cache has made so far (a relaxed counter).
uint64_t LoadCount();

}  // namespace FileBlockCache
}  // namespace Utility
}  // namespace Query

#endif  // VN_MAPDATA_FILE_BLOCK_CACHE_H_
