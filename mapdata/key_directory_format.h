// The key directory format (docs/formats/key_directory.md), shared by the
// reader (mapdata/key_directory.h) and the writer
// (indexer/key_directory_writer.h). Offsets are relative to the start of
// the directory's window; integers are little-endian.
//
//   offset 0  header  bits 0-23 headerTag (non-zero), bits 24-31 pointer
//                     width in bytes (1 to 4)
//          4  root node (empty label)
//
//   node:  0  1  bit 7: 256 branches; bits 0-6: label length L
//          1  1  value length V; 255: no value
//          2  1  branch count N (0-255; ignored with bit 7 set, N = 256)
//          3  L  label
//        3+L  V  value
//      3+L+V  N  branch bytes
//    3+L+V+N  N*width  child offsets, in branch byte order;
//                      FFFFFFFF (width 4 only): absent branch
#ifndef VN_MAPDATA_KEY_DIRECTORY_FORMAT_H_
#define VN_MAPDATA_KEY_DIRECTORY_FORMAT_H_

#include <cstdint>

namespace Query {
namespace Internal {
namespace KeyDirectoryFormat {

constexpr uint32_t kHeaderSize = 4;
constexpr uint32_t kRootOffset = 4;
constexpr uint32_t kNodeHeaderSize = 3;

constexpr uint32_t kTagMask = 0x00FFFFFFu;
constexpr uint32_t kMinPointerWidth = 1;
constexpr uint32_t kMaxPointerWidth = 4;

constexpr uint8_t kFullBranchFlag = 0x80;
constexpr uint8_t kLabelLengthMask = 0x7F;
constexpr uint32_t kMaxLabelLength = 127;
constexpr uint8_t kNoValue = 255;
// The longest value a node can carry: its length byte's 255 means none.
constexpr uint32_t kMaxValueLength = 254;
constexpr uint32_t kFullBranchCount = 256;
constexpr uint32_t kAbsentChild = 0xFFFFFFFFu;

// The three header bytes of a node, decoded.
struct NodeHeader {
  uint32_t labelLength;  // 0-127
  bool hasValue;
  uint32_t valueLength;  // 0 when !hasValue
  uint32_t branchCount;  // 0-256
};

inline NodeHeader DecodeNodeHeader(const uint8_t* b) {
  NodeHeader h;
  h.labelLength = b[0] & kLabelLengthMask;
  h.hasValue = b[1] != kNoValue;
  h.valueLength = h.hasValue ? b[1] : 0;
  h.branchCount = (b[0] & kFullBranchFlag) ? kFullBranchCount : b[2];
  return h;
}

inline uint32_t HeaderWord(uint32_t tag, uint32_t width) { return (tag & kTagMask) | width << 24; }

}  // namespace KeyDirectoryFormat
}  // namespace Internal
}  // namespace Query

#endif  // VN_MAPDATA_KEY_DIRECTORY_FORMAT_H_
