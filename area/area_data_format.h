// The area data file (IndexFile::kAreaData, docs/formats/area_data.md): a data
// set (mapdata/data_set.h) whose records are the areas of the hierarchy in
// depth-first pre-order, whose first section holds their names and whose second
// section is the code directory, a key directory mapping decimal area codes and
// code fragments to lists of record indexes. Shared by the readers in sfx/ and
// the writer in indexer/.
//
// Area record, 20 bytes, little-endian:
//   0  int32   parent           index of the parent; negative: none (root)
//   4  uint16  descendantCount  records in the subtree, itself excluded
//   6  uint16  childCount       direct children
//   8  int32   code             the area's decimal code      \  written for
//  12  int32   level            its administrative level     |  tools; the
//  16  uint32  nameOffset       its names in the first       |  search does
//                               section                      /  not read them
#ifndef VN_AREA_AREA_DATA_FORMAT_H_
#define VN_AREA_AREA_DATA_FORMAT_H_

#include <cstdint>

#include "mapdata/data_set.h"
#include "mapdata/little_endian.h"

namespace Query {
namespace Internal {

constexpr uint32_t kAreaRecordSize = Utility::kDataSetRecordSize;
// Record indexes per code directory value: the most that a 254-byte key
// directory value carries.
constexpr uint32_t kMaxAreasPerCode = 63;
constexpr uint32_t kAreaIndexSize = 4;

struct AreaRecord {
  int32_t parent;
  uint16_t descendantCount;
  uint16_t childCount;
  int32_t code;
  int32_t level;
  uint32_t nameOffset;
};

inline AreaRecord DecodeAreaRecord(const uint8_t* b) {
  AreaRecord r;
  r.parent = Utility::DecodeI32(b + 0);
  r.descendantCount = Utility::DecodeU16(b + 4);
  r.childCount = Utility::DecodeU16(b + 6);
  r.code = Utility::DecodeI32(b + 8);
  r.level = Utility::DecodeI32(b + 12);
  r.nameOffset = Utility::DecodeU32(b + 16);
  return r;
}

inline void EncodeAreaRecord(const AreaRecord& r, uint8_t* b) {
  Utility::EncodeU32(static_cast<uint32_t>(r.parent), b + 0);
  Utility::EncodeU16(r.descendantCount, b + 4);
  Utility::EncodeU16(r.childCount, b + 6);
  Utility::EncodeU32(static_cast<uint32_t>(r.code), b + 8);
  Utility::EncodeU32(static_cast<uint32_t>(r.level), b + 12);
  Utility::EncodeU32(r.nameOffset, b + 16);
}

}  // namespace Internal
}  // namespace Query

#endif  // VN_AREA_AREA_DATA_FORMAT_H_
