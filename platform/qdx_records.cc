/*
 * Turns the raw bytes of a map data file into structs and refuses values that break the format,
 * without doing any file access itself. ParseHeader has to come first: the counts, extent and
 * string size it delivers are the limits for features, points and texts. Each decoder fills a
 * local value and copies it out only on success, so a failure leaves the output unchanged. The
 * record decoders take no length, so the caller must supply a whole record.
 */
#include "platform/qdx_records.h"

#include <cstring>

#include "platform/code_page.h"

using namespace QdxFormat;

namespace QdxRecords {

namespace {

// True when `count` records of `recordSize` bytes at `offset` lie inside a
// file of `size` bytes (64-bit sums: no wrap on a 32-bit target).
bool TableFits(uint32_t offset, uint32_t count, uint32_t recordSize, uint64_t size) {
  // Offset 0xFFFFFFF0 with 2 records of 16 bytes ends at 0x100000010; in 32 bits that would wrap
  // to 0x10 and seem to fit. An empty table may start exactly at the end of the file.
  return uint64_t(offset) + uint64_t(count) * recordSize <= size;
}

// The corners may coincide, so a box can be a single point or a line.
bool ValidBox(const tagLonLat& sw, const tagLonLat& ne) {
  return ValidPoint(sw.lon, sw.lat) && ValidPoint(ne.lon, ne.lat) && sw.lon <= ne.lon &&
         sw.lat <= ne.lat;
}

}  // namespace

bool ParseHeader(const uint8_t* h, uint64_t fileSize, Header& out) {
  if (fileSize < kHeaderSize) return false;
  if (std::memcmp(h + kMagicAt, kMagic, 4) != 0) return false;
  if (Get32(h + kVersionAt) != kVersion) return false;
  Header x;
  x.codePage = Get32(h + kCodePageAt);
  if (!IsCodePageSupported(x.codePage)) return false;
  x.stamp = Get32(h + kStampAt);
  x.featureCount = Get32(h + kFeatureCountAt);
  x.featureTable = Get32(h + kFeatureTableAt);
  x.attributeCount = Get32(h + kAttributeCountAt);
  x.attributeTable = Get32(h + kAttributeTableAt);
  x.pointCount = Get32(h + kPointCountAt);
  x.pointTable = Get32(h + kPointTableAt);
  x.typeNameCount = Get32(h + kTypeNameCountAt);
  x.typeNameTable = Get32(h + kTypeNameTableAt);
  x.areaCount = Get32(h + kAreaCountAt);
  x.areaTable = Get32(h + kAreaTableAt);
  x.columns = Get32(h + kGridColumnsAt);
  x.rows = Get32(h + kGridRowsAt);
  x.cellTable = Get32(h + kCellTableAt);
  x.memberCount = Get32(h + kCellMemberCountAt);
  x.memberTable = Get32(h + kCellMemberTableAt);
  x.stringTable = Get32(h + kStringTableAt);
  x.stringSize = Get32(h + kStringTableSizeAt);
  if (Get32(h + kReservedAt) != 0) return false;
  x.extentSw = {GetF64(h + kExtentAt), GetF64(h + kExtentAt + 8)};
  x.extentNe = {GetF64(h + kExtentAt + 16), GetF64(h + kExtentAt + 24)};

  if (x.featureCount > kMaxFeatures) return false;
  // Both sides are limited before they are multiplied, which bounds the product. At least one row
  // and one column means that there is always a cell to place a point in.
  if (x.columns < 1 || x.columns > kMaxGridSide || x.rows < 1 || x.rows > kMaxGridSide ||
      x.columns * x.rows > kMaxGridCells) {
    return false;
  }
  // The cell table needs one entry more than there are cells, for the end of the last one: a 4 by
  // 3 grid has 13.
  if (!TableFits(x.featureTable, x.featureCount, kFeatureRecordSize, fileSize) ||
      !TableFits(x.attributeTable, x.attributeCount, kAttributeRecordSize, fileSize) ||
      !TableFits(x.pointTable, x.pointCount, kPointRecordSize, fileSize) ||
      !TableFits(x.typeNameTable, x.typeNameCount, kTypeNameRecordSize, fileSize) ||
      !TableFits(x.areaTable, x.areaCount, kAreaRecordSize, fileSize) ||
      !TableFits(x.cellTable, x.cells() + 1, 4, fileSize) ||
      !TableFits(x.memberTable, x.memberCount, 4, fileSize) ||
      !TableFits(x.stringTable, x.stringSize, 1, fileSize)) {
    return false;
  }
  if (!ValidBox(x.extentSw, x.extentNe)) return false;
  out = x;
  return true;
}

bool DecodeFeature(const uint8_t* r, const Header& h, Feature& out) {
  Feature f;
  f.firstAttribute = Get32(r + kFeatureFirstAttributeAt);
  f.attributeCount = Get32(r + kFeatureAttributeCountAt);
  f.firstPoint = Get32(r + kFeatureFirstPointAt);
  f.pointCount = Get32(r + kFeaturePointCountAt);
  f.name = Get32(r + kFeatureNameAt);
  f.group = r[kFeatureGroupAt];
  f.cls = r[kFeatureClassAt];
  // The range must end inside the table: with 10 attributes, first 8 and count 2 passes, count 3
  // fails. The sum is made in 64 bits so that a large first number cannot wrap past the test.
  // Readers then add an attribute number to firstAttribute without checking again.
  if (f.attributeCount > kMaxAttributesPerFeature ||
      uint64_t(f.firstAttribute) + f.attributeCount > h.attributeCount) {
    return false;
  }
  if (f.pointCount > kMaxPointsPerFeature || uint64_t(f.firstPoint) + f.pointCount > h.pointCount) {
    return false;
  }
  // Only the start of the name is checked here; its terminator is looked for when the text is
  // read.
  if (f.name >= h.stringSize) return false;
  if (f.group != kGroupPoi && f.group != kGroupRoad && f.group != kGroupOther) return false;
  // Compared with the format's limit, not with the number of category names this file holds.
  if (f.group == kGroupPoi && f.cls >= kMaxPoiCategories) return false;
  if (r[22] != 0 || r[23] != 0) return false;
  out = f;
  return true;
}

bool DecodePoint(const uint8_t* r, const Header& h, tagLonLat& out) {
  const double lon = GetF64(r), lat = GetF64(r + 8);
  // A point must also lie within the header's extent, edges included, which is the area that the
  // grid divides into cells.
  if (!ValidPoint(lon, lat) || lon < h.extentSw.lon || lon > h.extentNe.lon ||
      lat < h.extentSw.lat || lat > h.extentNe.lat) {
    return false;
  }
  out = {lon, lat};
  return true;
}

bool DecodeArea(const uint8_t* r, Area& out) {
  Area a;
  a.code = static_cast<int32_t>(Get32(r));
  a.southWest = {GetF64(r + 8), GetF64(r + 16)};
  a.northEast = {GetF64(r + 24), GetF64(r + 32)};
  if (a.code == 0 || a.code == -1 || Get32(r + 4) != 0) return false;
  if (!ValidBox(a.southWest, a.northEast)) return false;
  out = a;
  return true;
}

// The number of bytes that may be searched for a text's end, terminator included. With a string
// table of 100 bytes and maxLength 20, offset 10 gives 21, offset 97 gives 3 and offset 100 gives
// 0.
uint32_t TextWindow(const Header& h, uint32_t offset, uint32_t maxLength) {
  if (offset >= h.stringSize) return 0;
  const uint32_t room = h.stringSize - offset;
  return room < maxLength + 1 ? room : maxLength + 1;
}

// A text longer than its limit fails here, because its terminator lies beyond the window.
bool TextEnds(const uint8_t* text, uint32_t window) {
  return window > 0 && std::memchr(text, 0, window) != nullptr;
}

}  // namespace QdxRecords
