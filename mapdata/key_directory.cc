/*
 * Looks up the longest stored key that begins a given key, in a tree of nodes read from a byte
 * window on demand. Attach checks the header and keeps the window; FindLongestPrefix then walks
 * down from the root and returns a node's offset, which ReadValue takes to copy out that node's
 * value. The window is borrowed, and reading moves its cursor.
 */
#include "mapdata/key_directory.h"

#include <cstring>
#include <string>

#include "mapdata/key_directory_format.h"
#include "mapdata/little_endian.h"

using VnBase::Status;

namespace Query {
namespace Internal {

namespace fmt = KeyDirectoryFormat;

Status KeyDirectory::Attach(Utility::DataReader* window) {
  // Reset first and set again only after the width check, so a failed attach leaves the directory
  // detached. A null window also detaches it, but returns an ok status.
  window_ = nullptr;
  headerTag_ = 0;
  pointerWidth_ = 0;
  if (window == nullptr) return Status();
  // header: bits 0-23 tag, bits 24-31 pointer width
  uint8_t bytes[fmt::kHeaderSize];
  if (!window->ReadAdvance(0, bytes, sizeof bytes)) {
    return Status::Corrupt("key directory shorter than its 4-byte header").At(0);
  }
  // The word 0x02000005 gives pointer width 2 and tag 5. A zero tag still attaches, but every
  // prefix search then returns -1.
  const uint32_t word = Utility::DecodeU32(bytes);
  const uint32_t width = word >> 24;
  if (width < fmt::kMinPointerWidth || width > fmt::kMaxPointerWidth) {
    return Status::Corrupt("key directory pointer width " + std::to_string(width) +
                           " is outside 1-4")
        .At(0);
  }
  window_ = window;
  headerTag_ = word & fmt::kTagMask;
  pointerWidth_ = width;
  return Status();
}

// Takes 64 bits so that callers can add up node parts without wrapping; a sum beyond 32 bits fails
// here. The window must be attached.
bool KeyDirectory::ReadAt(uint64_t offset, void* destination, uint32_t length) {
  if (offset > UINT32_MAX) return false;
  return window_->ReadAdvance(static_cast<uint32_t>(offset), destination, length);
}

// Returns the offset of the deepest node with a value on the key's path and sets length to the key
// bytes it covers. With "ab" and "abcd" stored, "abcx" yields the node of "ab" and length 2. When
// nothing matches or a read fails, it returns -1 and length keeps its input value.
int32_t KeyDirectory::FindLongestPrefix(const uint8_t* key, uint32_t& length) {
  const uint32_t total = length;
  if (window_ == nullptr || headerTag_ == 0) return -1;
  if (key == nullptr && total != 0) return -1;

  uint8_t header[fmt::kNodeHeaderSize];
  // root node: at offset 4, empty label
  if (!ReadAt(fmt::kRootOffset, header, sizeof header)) return -1;
  fmt::NodeHeader node = fmt::DecodeNodeHeader(header);
  if (node.labelLength != 0) return -1;

  uint32_t nodeOffset = fmt::kRootOffset;
  int32_t result = node.hasValue ? static_cast<int32_t>(nodeOffset) : -1;
  uint32_t resultLength = node.hasValue ? 0 : total;
  uint32_t used = 0;

  while (used < total) {
    // branch bytes: after the header, label and value
    const uint64_t branchesAt = static_cast<uint64_t>(nodeOffset) + fmt::kNodeHeaderSize +
                                node.labelLength + node.valueLength;
    uint8_t branches[fmt::kFullBranchCount];
    if (!ReadAt(branchesAt, branches, node.branchCount)) break;
    // A node without branches finds nothing here, which ends the walk with the best match so far.
    const void* hit = std::memchr(branches, key[used], node.branchCount);
    if (hit == nullptr) {
      length = resultLength;
      return result;
    }
    const uint32_t branch = static_cast<uint32_t>(static_cast<const uint8_t*>(hit) - branches);

    // child offsets: after the branch bytes, one per branch
    uint8_t pointer[fmt::kMaxPointerWidth];
    // With 3 branches and width 2, the pointer of branch 2 starts 3 + 2 * 2 = 7 bytes after the
    // first branch byte.
    const uint64_t pointerAt =
        branchesAt + node.branchCount + static_cast<uint64_t>(branch) * pointerWidth_;
    if (!ReadAt(pointerAt, pointer, pointerWidth_)) break;
    const uint32_t child = Utility::DecodeUN(pointer, pointerWidth_);
    if (child == fmt::kAbsentChild) {  // an absent branch
      length = resultLength;
      return result;
    }
    // Offsets are returned as signed values in which negative means no match, so a larger child
    // offset cannot be represented.
    if (child > INT32_MAX) break;

    if (!ReadAt(child, header, sizeof header)) break;
    const fmt::NodeHeader next = fmt::DecodeNodeHeader(header);
    ++used;  // the branch byte
    // label: the key bytes after the branch byte
    if (total - used < next.labelLength) {
      length = resultLength;
      return result;
    }
    uint8_t label[fmt::kMaxLabelLength];
    if (!ReadAt(static_cast<uint64_t>(child) + fmt::kNodeHeaderSize, label, next.labelLength)) {
      break;
    }
    if (std::memcmp(label, key + used, next.labelLength) != 0) {
      length = resultLength;
      return result;
    }
    used += next.labelLength;
    // Recorded only once the whole label has matched, so a node entered partway never becomes the
    // result.
    if (next.hasValue) {
      result = static_cast<int32_t>(child);
      resultLength = used;
    }
    nodeOffset = child;
    node = next;
  }
  if (used == total) {
    length = resultLength;
    return result;
  }
  // Only a failed read leaves the loop with key bytes remaining.
  length = total;
  return -1;
}

int32_t KeyDirectory::ReadValue(int32_t node, void* buffer, uint32_t capacity) {
  if (window_ == nullptr || node < 0) return -1;
  uint8_t header[fmt::kNodeHeaderSize];
  if (!ReadAt(static_cast<uint32_t>(node), header, sizeof header)) return -1;
  const fmt::NodeHeader h = fmt::DecodeNodeHeader(header);
  // A value larger than the buffer fails whole instead of being cut. An empty value returns 0,
  // which differs from the -1 of a failure, and accepts a null buffer.
  if (!h.hasValue || h.valueLength > capacity) return -1;
  if (h.valueLength != 0 && buffer == nullptr) return -1;
  // value: after the header and the label
  if (!ReadAt(static_cast<uint64_t>(node) + fmt::kNodeHeaderSize + h.labelLength, buffer,
              h.valueLength)) {
    return -1;
  }
  return static_cast<int32_t>(h.valueLength);
}

}  // namespace Internal
}  // namespace Query
