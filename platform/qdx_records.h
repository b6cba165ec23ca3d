// Decoding and checking the header and the records of a map data file
// (docs/formats/map_data.md, "What a reader rejects"), shared by the reader
// that checks each record as it reads it (qdx_map_data.cc) and the check of
// a whole file (qdx_map_data_check.cc). Internal to libvnplatform.so.
#ifndef VN_PLATFORM_QDX_RECORDS_H_
#define VN_PLATFORM_QDX_RECORDS_H_

#include <cstddef>
#include <cstdint>

#include "platform/qdx_format.h"
#include "platform/qdx_types.h"

namespace QdxRecords {

// The header's counts, offsets and extent.
struct Header {
  uint32_t codePage = 0;
  uint32_t stamp = 0;
  uint32_t featureCount = 0, featureTable = 0;
  uint32_t attributeCount = 0, attributeTable = 0;
  uint32_t pointCount = 0, pointTable = 0;
  uint32_t typeNameCount = 0, typeNameTable = 0;
  uint32_t areaCount = 0, areaTable = 0;
  uint32_t columns = 0, rows = 0, cellTable = 0;
  uint32_t memberCount = 0, memberTable = 0;
  uint32_t stringTable = 0, stringSize = 0;
  tagLonLat extentSw{0, 0}, extentNe{0, 0};
  uint32_t cells() const { return columns * rows; }
};

// Decodes the 120 header bytes `h` of a file of `fileSize` bytes: false
// when the magic, version, code page, reserved word, a grid side or the
// extent is wrong, or a table reaches past the end of the file.
bool ParseHeader(const uint8_t* h, uint64_t fileSize, Header& out);

struct Feature {
  uint32_t firstAttribute = 0, attributeCount = 0;
  uint32_t firstPoint = 0, pointCount = 0;
  uint32_t name = 0;  // string offset
  uint8_t group = 0, cls = 0;
};

// Decodes a 24-byte feature record: false when its attribute or point
// range leaves its table or is too long, its name offset is outside the
// string table, its group or category is unknown or its reserved bytes
// are not 0.
bool DecodeFeature(const uint8_t* r, const Header& h, Feature& out);

// Decodes a 16-byte point record: false when the position is not valid or
// lies outside the extent.
bool DecodePoint(const uint8_t* r, const Header& h, tagLonLat& out);

struct Area {
  int32_t code;
  tagLonLat southWest;
  tagLonLat northEast;
};

// Decodes a 40-byte area record: false for the codes 0 and -1, a reserved
// word other than 0 or bounds that are not two valid positions in order.
bool DecodeArea(const uint8_t* r, Area& out);

// The bytes a text at string offset `offset` may take with its terminator
// (`maxLength` + 1, cut at the end of the string table); 0 when the offset
// is outside the table.
uint32_t TextWindow(const Header& h, uint32_t offset, uint32_t maxLength);

// True when the `window` bytes at `text` hold a terminator.
bool TextEnds(const uint8_t* text, uint32_t window);

// The cell of a position (row * columns + column).
inline uint32_t CellOfPoint(const Header& h, const tagLonLat& p) {
  const uint32_t c = QdxFormat::CellOf(p.lon, h.extentSw.lon, h.extentNe.lon, h.columns);
  const uint32_t r = QdxFormat::CellOf(p.lat, h.extentSw.lat, h.extentNe.lat, h.rows);
  return r * h.columns + c;
}

}  // namespace QdxRecords

#endif  // VN_PLATFORM_QDX_RECORDS_H_
