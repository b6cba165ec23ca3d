// Layout of the feature index file (FileFormat::kFeatureIndex), shared by the
// feature attribute reader (mapdata/query_data_reader.cc) and the writer
// (indexer/feature_index_writer.cc). docs/formats/feature_index.md has the
// picture and a worked example.
//
// Little-endian throughout. Header at offset 0, then (as the writer lays
// them out) the feature ID table, the range table and the mask table, each
// found by its offset in the header.
#ifndef VN_MAPDATA_FEATURE_INDEX_FORMAT_H_
#define VN_MAPDATA_FEATURE_INDEX_FORMAT_H_

#include <cstdint>

namespace Query {
namespace FeatureIndexFormat {

constexpr uint32_t kHeaderSize = 32;
constexpr uint32_t kRowCountAt = 0;     // range table rows (area indexes)
constexpr uint32_t kColumnCountAt = 4;  // ranges per row = bits per mask
constexpr uint32_t kReservedAt = 8;     // not read; written 0
constexpr uint32_t kMaskCountAt = 12;
constexpr uint32_t kMaskTableOffsetAt = 16;
constexpr uint32_t kFeatureCountAt = 20;
constexpr uint32_t kFeatureIdTableOffsetAt = 24;
constexpr uint32_t kRangeTableOffsetAt = 28;

constexpr uint32_t kFeatureIdSize = 16;  // one _QDX_FEATURE_ID per name id
constexpr uint32_t kRangeEntrySize = 8;  // i32 first, i32 one past last
constexpr uint32_t kMaxColumns = 1024;   // a mask takes at most 128 bytes
constexpr uint32_t kMaxMaskBytes = kMaxColumns / 8;

// Bytes of one mask: ceil(columns / 8), without wrapping for any input.
inline uint32_t MaskBytes(uint32_t columns) { return columns / 8 + (columns % 8 != 0 ? 1 : 0); }

struct Header {
  uint32_t rowCount;
  uint32_t columnCount;
  uint32_t reserved;
  uint32_t maskCount;
  uint32_t maskTableOffset;
  uint32_t featureCount;
  uint32_t featureIdTableOffset;
  uint32_t rangeTableOffset;
};

inline uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

inline Header DecodeHeader(const uint8_t* p) {
  Header h;
  h.rowCount = Get32(p + kRowCountAt);
  h.columnCount = Get32(p + kColumnCountAt);
  h.reserved = Get32(p + kReservedAt);
  h.maskCount = Get32(p + kMaskCountAt);
  h.maskTableOffset = Get32(p + kMaskTableOffsetAt);
  h.featureCount = Get32(p + kFeatureCountAt);
  h.featureIdTableOffset = Get32(p + kFeatureIdTableOffsetAt);
  h.rangeTableOffset = Get32(p + kRangeTableOffsetAt);
  return h;
}

inline void EncodeHeader(const Header& h, uint8_t* p) {
  Put32(p + kRowCountAt, h.rowCount);
  Put32(p + kColumnCountAt, h.columnCount);
  Put32(p + kReservedAt, h.reserved);
  Put32(p + kMaskCountAt, h.maskCount);
  Put32(p + kMaskTableOffsetAt, h.maskTableOffset);
  Put32(p + kFeatureCountAt, h.featureCount);
  Put32(p + kFeatureIdTableOffsetAt, h.featureIdTableOffset);
  Put32(p + kRangeTableOffsetAt, h.rangeTableOffset);
}

}  // namespace FeatureIndexFormat
}  // namespace Query

#endif  // VN_MAPDATA_FEATURE_INDEX_FORMAT_H_
