// The string table of a map data file being written: deduplicated
// NUL-terminated texts, offsets in order of first use; offset 0 is the
// empty text. The texts are held in chunks of 1 MB (a national map data
// has hundreds of megabytes of them: no contiguous buffer to double, and
// copy while both are held), with an open-addressing index of their
// offsets filled to at most three quarters (4 bytes a slot).
//
// With a memory limit (the chunks are then smaller when at least 16 of
// 1 MB would not fit it), once the chunks and the index pass it, full chunks
// go to a nameless scratch file in the given directory, the latest first
// (the first texts, such as attribute kinds and codes, are the most asked
// for and stay), and the index gets a tag byte per slot so that only a
// slot of the same tag has its text read back; texts read back are kept
// in a small cache. The offsets, so the file, are the same.
#ifndef VN_INDEXER_STRING_TABLE_H_
#define VN_INDEXER_STRING_TABLE_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Indexer {

class StringTable {
 public:
  // `memoryLimit` 0: everything stays in memory.
  explicit StringTable(uint64_t memoryLimit = 0, std::string scratchDir = std::string());
  ~StringTable();
  StringTable(const StringTable&) = delete;
  StringTable& operator=(const StringTable&) = delete;

  // The offset of `s`, added when new; 0 once the table would pass 4 GiB
  // (overflow) or its scratch file failed (failed).
  uint32_t Add(const std::string& s);
  uint64_t size() const { return size_; }
  bool overflow() const { return overflow_; }
  bool failed() const { return failed_; }
  // Bytes of texts written to the scratch file.
  uint64_t spilledBytes() const { return spilledBytes_; }

  // Writes the texts, in order, as pieces given to `write` with the
  // offset of each from the table's start; false when a write or a read
  // of the scratch file fails.
  using PieceWriter = std::function<bool(uint64_t at, const char* bytes, size_t n)>;
  bool WriteTo(const PieceWriter& write) const;

 private:
  struct Cached {
    uint32_t at = 0xFFFFFFFFu;
    std::string text;
  };

  uint64_t IndexBytes() const { return uint64_t{slots_.size()} * 4 + tags_.size(); }
  bool Resident(uint64_t chunk) const { return chunks_[chunk] != nullptr; }
  char At(uint64_t i) const;
  bool Holds(uint64_t at, const std::string& s);
  bool HoldsReadBack(uint64_t at, const std::string& s);
  void Put(const char* p, size_t n);
  void Grow();
  // Fills slots_ (and tags_, when spilling) from the texts in order.
  void Rehash(size_t slotCount);
  void Spill();
  bool ReadChunk(uint64_t chunk, std::vector<char>& out) const;
  bool ReadBytes(uint64_t at, size_t n, char* out) const;

  const uint64_t memoryLimit_;
  const std::string scratchDir_;
  const uint32_t chunkBits_;
  const uint64_t chunk_;
  std::vector<std::unique_ptr<char[]>> chunks_;  // null: in the scratch file
  uint64_t residentChunks_ = 0;
  uint64_t size_ = 0;
  std::vector<uint32_t> slots_;
  std::vector<uint8_t> tags_;  // only once spilling
  size_t count_ = 0;
  bool overflow_ = false;
  mutable bool failed_ = false;
  int fd_ = -1;  // the scratch file, once spilling
  uint64_t spilledBytes_ = 0;
  std::vector<Cached> cache_;
  std::string readBack_;
};

}  // namespace Indexer

#endif  // VN_INDEXER_STRING_TABLE_H_
