// Layout of the map data file (FileFormat::kMapData), shared by the stand-in
// that reads it (platform/qdx_map_data.cc) and the writer
// (indexer/map_data_writer.cc). docs/formats/map_data.md has the picture, the
// tables and a worked example.
//
// All integers little-endian, decoded byte by byte; coordinates and bounds
// are IEEE 754 binary64, little-endian. Every offset is from the start of
// the file, except string offsets, which are from the start of the string
// table.
#ifndef VN_PLATFORM_QDX_FORMAT_H_
#define VN_PLATFORM_QDX_FORMAT_H_

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/qdx_types.h"

namespace QdxFormat {

constexpr char kMagic[4] = {'Q', 'D', 'X', 'M'};
constexpr uint32_t kVersion = 1;

// Header, 120 bytes at offset 0.
constexpr uint32_t kHeaderSize = 120;
constexpr uint32_t kMagicAt = 0;             // 4 bytes "QDXM"
constexpr uint32_t kVersionAt = 4;           // u32, 1
constexpr uint32_t kCodePageAt = 8;          // u32 code page of all texts
constexpr uint32_t kStampAt = 12;            // u32 data stamp (feature IDs)
constexpr uint32_t kFeatureCountAt = 16;     // u32
constexpr uint32_t kFeatureTableAt = 20;     // u32 offset, 24-byte records
constexpr uint32_t kAttributeCountAt = 24;   // u32
constexpr uint32_t kAttributeTableAt = 28;   // u32 offset, 12-byte records
constexpr uint32_t kPointCountAt = 32;       // u32
constexpr uint32_t kPointTableAt = 36;       // u32 offset, 16-byte records
constexpr uint32_t kTypeNameCountAt = 40;    // u32
constexpr uint32_t kTypeNameTableAt = 44;    // u32 offset, 8-byte records
constexpr uint32_t kAreaCountAt = 48;        // u32
constexpr uint32_t kAreaTableAt = 52;        // u32 offset, 40-byte records
constexpr uint32_t kGridColumnsAt = 56;      // u32, 1 to kMaxGridSide
constexpr uint32_t kGridRowsAt = 60;         // u32, 1 to kMaxGridSide
constexpr uint32_t kCellTableAt = 64;        // u32 offset, cells + 1 u32
constexpr uint32_t kCellMemberCountAt = 68;  // u32
constexpr uint32_t kCellMemberTableAt = 72;  // u32 offset, u32 each
constexpr uint32_t kStringTableAt = 76;      // u32 offset
constexpr uint32_t kStringTableSizeAt = 80;  // u32 bytes
constexpr uint32_t kReservedAt = 84;         // u32, 0
constexpr uint32_t kExtentAt = 88;           // 4 x f64: minLon minLat maxLon maxLat

// Feature record, 24 bytes.
constexpr uint32_t kFeatureRecordSize = 24;
constexpr uint32_t kFeatureFirstAttributeAt = 0;  // u32 index into attributes
constexpr uint32_t kFeatureAttributeCountAt = 4;  // u32
constexpr uint32_t kFeatureFirstPointAt = 8;      // u32 index into points
constexpr uint32_t kFeaturePointCountAt = 12;     // u32
constexpr uint32_t kFeatureNameAt = 16;           // u32 string offset
constexpr uint32_t kFeatureGroupAt = 20;          // u8 kGroupPoi/Road/Other
constexpr uint32_t kFeatureClassAt = 21;          // u8 category or road class
                                                  // 22: u16 reserved, 0

// Attribute record, 12 bytes: string offsets of kind, code and value.
constexpr uint32_t kAttributeRecordSize = 12;
// Point record, 16 bytes: f64 longitude, f64 latitude.
constexpr uint32_t kPointRecordSize = 16;
// Type name record, 8 bytes: u32 group (0 or 1), u32 string offset.
constexpr uint32_t kTypeNameRecordSize = 8;
// Area record, 40 bytes: i32 code, u32 reserved 0, f64 minLon, minLat,
// maxLon, maxLat.
constexpr uint32_t kAreaRecordSize = 40;

// Feature groups.
constexpr uint8_t kGroupPoi = 0;
constexpr uint8_t kGroupRoad = 1;
constexpr uint8_t kGroupOther = 255;

// Limits (text lengths in bytes, terminator excluded).
constexpr uint32_t kMaxKindLength = 5;
constexpr uint32_t kMaxCodeLength = 20;
constexpr uint32_t kMaxValueLength = 300;
constexpr uint32_t kMaxNameLength = 255;
constexpr uint32_t kMaxTypeNameLength = 63;
constexpr uint32_t kMaxAttributesPerFeature = 255;
constexpr uint32_t kMaxPointsPerFeature = 65535;
constexpr uint32_t kMaxPoiCategories = 37;  // categories 0 to 36
constexpr uint32_t kMaxRoadTypeNames = 255;
constexpr uint32_t kMaxGridSide = 1024;
constexpr uint32_t kMaxGridCells = 1u << 20;
// Features (and so feature numbers) stay below 2^31.
constexpr uint32_t kMaxFeatures = 0x7FFFFFFFu;

inline uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline double GetF64(const uint8_t* p) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | p[i];
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

inline void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

inline void PutF64(std::string& out, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(bits >> (8 * i)));
}

inline void Set32(std::string& out, uint32_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (8 * i));
}

// A position the format can hold: finite, -180 < lon < 180, -90 < lat < 90.
inline bool ValidPoint(double lon, double lat) {
  return std::isfinite(lon) && std::isfinite(lat) && lon > -180.0 && lon < 180.0 && lat > -90.0 &&
         lat < 90.0;
}

// Grid cell coordinate of `v` along an axis from `lo` to `hi` cut into `n`
// equal parts, clamped to 0 .. n - 1. Writer and reader use this very
// function so that they agree on every boundary value.
inline uint32_t CellOf(double v, double lo, double hi, uint32_t n) {
  if (!(hi > lo) || !(v > lo)) return 0;
  double c = std::floor((v - lo) / (hi - lo) * n);
  if (!(c < n)) return n - 1;
  return c < 0 ? 0 : static_cast<uint32_t>(c);
}

// The feature ID of feature `index` of the file with data stamp `stamp`.
inline _QDX_FEATURE_ID MakeFeatureId(uint32_t stamp, uint32_t index) {
  _QDX_FEATURE_ID id;
  id.word[0] = static_cast<int32_t>(index);
  id.word[1] = static_cast<int32_t>(stamp);
  id.word[2] = 0;
  id.word[3] = 0;
  return id;
}

}  // namespace QdxFormat

#endif  // VN_PLATFORM_QDX_FORMAT_H_
