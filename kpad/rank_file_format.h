// The rank file (FileFormat::kRank): one unsigned 32-bit little-endian rank per
// name id, the rank of id n at byte offset 4 * n, nothing else. A smaller rank
// sorts first. Shared by the sorter (reader) and the index writer.
#ifndef VN_KPAD_RANK_FILE_FORMAT_H_
#define VN_KPAD_RANK_FILE_FORMAT_H_

#include <cstdint>

namespace Query {
namespace RankFile {

constexpr uint32_t kRankSize = 4;

// Most ranks a file can hold: its length must fit in 32 bits.
constexpr uint32_t kMaxRanks = 0xFFFFFFFFu / kRankSize;

// Byte offset of the rank of `nameId` into `*offset`; false (offset left
// alone) when the offset does not fit in 32 bits, i.e. lies past the end
// of any rank file.
inline bool RankOffset(uint32_t nameId, uint32_t* offset) {
  if (nameId > kMaxRanks) return false;
  *offset = nameId * kRankSize;
  return true;
}

inline uint32_t DecodeRank(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline void EncodeRank(uint32_t rank, uint8_t* p) {
  p[0] = static_cast<uint8_t>(rank);
  p[1] = static_cast<uint8_t>(rank >> 8);
  p[2] = static_cast<uint8_t>(rank >> 16);
  p[3] = static_cast<uint8_t>(rank >> 24);
}

}  // namespace RankFile
}  // namespace Query

#endif  // VN_KPAD_RANK_FILE_FORMAT_H_
