// KeyDirectory: a trie over byte keys stored in a window of a file, mapping
// a key to a short value (docs/formats/key_directory.md). Nothing is
// loaded: each lookup reads the node header, label, branch bytes and one
// child offset per level it passes, through the window (whose `position`
// the reads advance).
//
// Damaged directories: every read stays inside the window; a read that
// would leave it fails the lookup. Each level consumes at least one key
// byte, so a lookup ends after at most `length` levels even when child
// offsets point backwards.
//
// Threads: a directory is used by the thread that uses its window.
#ifndef VN_MAPDATA_KEY_DIRECTORY_H_
#define VN_MAPDATA_KEY_DIRECTORY_H_

#include <cstdint>

#include "base/status.h"
#include "mapdata/data_reader.h"

namespace Query {
namespace Internal {

class KeyDirectory {
 public:
  KeyDirectory() = default;

  // Binds the directory to `window` (borrowed; it must outlive every
  // lookup) and reads its header word. A null window attaches as an
  // absent directory (ok; every lookup then fails). Corrupt at offset 0 of
  // the window, leaving the directory absent, when the header cannot be
  // read or its pointer width is outside 1-4 (the window knows no file
  // name: the caller adds it). A directory whose tag is 0 attaches but
  // answers every lookup with -1.
  VnBase::Status Attach(Utility::DataReader* window);

  // The node of the longest prefix of key[0, length) that carries a value.
  // On entry `length` is the key length; on success it becomes the number
  // of key bytes consumed to reach the returned node (0 for the root).
  // A prefix that ends inside a node's label has no value. -1 when no
  // prefix has a value (length left at its entry value), and -1 with
  // `length` restored when a read fails, the directory is absent or its
  // tag is 0, the root's label is not empty, or `key` is null with a
  // non-zero length. Node offsets above 7FFFFFFF count as unreadable.
  int32_t FindLongestPrefix(const uint8_t* key, uint32_t& length);
  int32_t FindLongestPrefix(const char* key, uint32_t& length) {
    return FindLongestPrefix(reinterpret_cast<const uint8_t*>(key), length);
  }

  // Copies the value of `node` (an offset FindLongestPrefix returned) into
  // `buffer` and answers its length (0 to 254). -1 when the node has no
  // value, the value is longer than `capacity`, `node` is negative, or a
  // read fails; the buffer is then unspecified.
  int32_t ReadValue(int32_t node, void* buffer, uint32_t capacity);

  uint32_t headerTag() const { return headerTag_; }
  uint32_t pointerWidth() const { return pointerWidth_; }

 private:
  bool ReadAt(uint64_t offset, void* destination, uint32_t length);

  Utility::DataReader* window_ = nullptr;  // borrowed
  uint32_t headerTag_ = 0;
  uint32_t pointerWidth_ = 0;
};

}  // namespace Internal
}  // namespace Query

#endif  // VN_MAPDATA_KEY_DIRECTORY_H_
