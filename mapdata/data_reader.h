// Random-access readers over the system's files. Nothing is loaded or
// cached: every Read goes to the file in place, except through a file
// reader opened with OpenThroughCache, whose reads are served by the
// process's index block cache (mapdata/file_block_cache.h).
//
//   DataReader      the interface: Size() and Read(offset, dst, length).
//   FileDataReader  a whole file, opened read-only.
//   DDataReader     a window [windowStart, windowEnd) of another reader,
//                   presented as a reader of its own.
//
// Every range is checked against the reader's size without wrapping: a
// read succeeds only when offset + length <= Size(), computed exactly. A
// zero-length read succeeds at any offset while the reader is open (or the
// window attached). A failed read leaves the destination unspecified and
// never changes `position`.
//
// Threads: readers take no lock. One reader, together with every window
// on it, is used by one thread at a time (a window read saves and restores
// its parent's cursor).
#ifndef VN_MAPDATA_DATA_READER_H_
#define VN_MAPDATA_DATA_READER_H_

#include <cstdint>

#include "base/status.h"
#include "mapdata/file_block_cache.h"

namespace Query {
namespace Utility {

class DataReader {
 public:
  DataReader() = default;
  virtual ~DataReader();
  DataReader(const DataReader&) = delete;
  DataReader& operator=(const DataReader&) = delete;

  // Number of bytes the reader can deliver; 0 while closed or detached.
  virtual uint32_t Size() const = 0;
  // Copies `length` bytes starting at `offset` (relative to the reader's
  // first byte) into `destination`. Does not change `position`.
  virtual bool Read(uint32_t offset, void* destination, uint32_t length) = 0;

  // Sets `position` to p when p <= Size(); otherwise leaves it and fails.
  bool Seek(uint32_t p);
  // Read, and on success `position` = offset + length.
  bool ReadAdvance(uint32_t offset, void* destination, uint32_t length);

  // Just past the most recent ReadAdvance; a cursor for callers that read
  // front to back. Readers never use it themselves. 0 after construction
  // and after every open, close or attach of a file reader.
  uint32_t position = 0;
};

class FileDataReader : public DataReader {
 public:
  FileDataReader() = default;
  ~FileDataReader() override;

  // Opens the regular file `path` (a narrow name passed to the system
  // unchanged) read-only, closing whatever was open first. Fails, leaving
  // the reader closed, for a null path, a file that cannot be opened, one
  // that is not a regular file, or one longer than 4 GiB - 1 bytes; the
  // failure names the path.
  VnBase::Status Open(const char* path);
  // Open, with every later Read served by the index block cache: for files
  // read a few bytes at a time at scattered places, many of them
  // neighbours. A block read before the file was truncated or rewritten in
  // place may then still answer its old bytes.
  VnBase::Status OpenThroughCache(const char* path);
  // Closes the file; `position` and the size become 0. Closing or
  // re-opening invalidates every window on this reader.
  void Close();

  bool IsOpen() const { return isOpen; }
  uint32_t Size() const override { return fileLength; }
  // What fstat said of the open file when it was opened; false when
  // closed.
  bool Identity(FileBlockCache::FileKey& out) const {
    if (!isOpen) return false;
    out = key;
    return true;
  }
  // One positioned read of the whole block; fails when closed, out of
  // range, or when the file yields fewer bytes (it shrank after Open).
  bool Read(uint32_t offset, void* destination, uint32_t length) override;
  // The same read passing by the index block cache even for a file read
  // through it: for a long stretch read once, whose blocks would only push
  // others out of the cache.
  bool ReadDirect(uint32_t offset, void* destination, uint32_t length);

  // Block reads of all file readers of the process so far, those of the
  // index block cache included (a relaxed counter: benchmarks and tests
  // count the reads of one operation).
  static uint64_t ReadCount();

 private:
  VnBase::Status OpenFile(const char* path, bool throughCache);

  int descriptor = -1;  // owned; -1 while closed
  uint32_t fileLength = 0;
  bool isOpen = false;
  bool cached = false;          // reads go through the index block cache
  FileBlockCache::FileKey key;  // the file's identity when cached
};

class DDataReader : public DataReader {
 public:
  DDataReader() = default;
  ~DDataReader() override;

  // Detaches, then binds the window [start, start + length) of `parent`,
  // cut at the parent's end as measured now. A window starting exactly at
  // the parent's end is empty and valid. Fails (detached) for a null
  // parent or a start past the parent's end. The parent is borrowed and
  // must stay alive and unchanged while the window is used. The window's
  // own `position` is left as it was.
  bool Attach(DataReader* parent, uint32_t start, uint32_t length);
  void Detach();

  bool IsAttached() const { return parent != nullptr; }
  uint32_t WindowStart() const { return windowStart; }
  uint32_t WindowEnd() const { return windowEnd; }

  uint32_t Size() const override { return windowEnd - windowStart; }
  // Reads through the parent; the parent's `position` is the same after
  // the call as before it.
  bool Read(uint32_t offset, void* destination, uint32_t length) override;

 private:
  DataReader* parent = nullptr;  // borrowed; null while detached
  uint32_t windowStart = 0;
  uint32_t windowEnd = 0;
};

}  // namespace Utility
}  // namespace Query

#endif  // VN_MAPDATA_DATA_READER_H_
