/*
 * Checks a complete map data file held in memory, using the same decoders that QdxMapData applies
 * record by record. The header goes first, because it proves that each table lies inside the
 * buffer and the later steps read through plain pointers. CheckRecords then decodes the tables and
 * fills the feature list, which CheckGrid uses to match every grid member with its feature's first
 * point. The first broken rule ends the check with false, and so does running out of memory.
 */
#include "platform/qdx_map_data_check.h"

#include <cstring>
#include <vector>

#include "platform/qdx_records.h"

using namespace QdxFormat;
using QdxRecords::Header;

namespace {

// An offset outside the string table gives a window of 0, which TextEnds refuses without looking
// at the text.
bool ValidText(const uint8_t* base, const Header& h, uint32_t offset, uint32_t maxLength) {
  const uint32_t window = QdxRecords::TextWindow(h, offset, maxLength);
  return QdxRecords::TextEnds(base + h.stringTable + offset, window);
}

// Every record of the tables, each as its reader decodes it; `features`
// receives the decoded features.
bool CheckRecords(const uint8_t* base, const Header& h,
                  std::vector<QdxRecords::Feature>& features) {
  for (uint32_t a = 0; a < h.attributeCount; ++a) {
    const uint8_t* r = base + h.attributeTable + size_t(a) * kAttributeRecordSize;
    if (!ValidText(base, h, Get32(r), kMaxKindLength) ||
        !ValidText(base, h, Get32(r + 4), kMaxCodeLength) ||
        !ValidText(base, h, Get32(r + 8), kMaxValueLength)) {
      return false;
    }
  }
  for (uint32_t i = 0; i < h.pointCount; ++i) {
    tagLonLat p;
    if (!QdxRecords::DecodePoint(base + h.pointTable + size_t(i) * kPointRecordSize, h, p)) {
      return false;
    }
  }
  features.assign(h.featureCount, QdxRecords::Feature());
  for (uint32_t f = 0; f < h.featureCount; ++f) {
    const uint8_t* r = base + h.featureTable + size_t(f) * kFeatureRecordSize;
    if (!QdxRecords::DecodeFeature(r, h, features[f]) ||
        !ValidText(base, h, features[f].name, kMaxNameLength)) {
      return false;
    }
  }
  uint32_t names[2] = {0, 0};
  for (uint32_t i = 0; i < h.typeNameCount; ++i) {
    const uint8_t* r = base + h.typeNameTable + size_t(i) * kTypeNameRecordSize;
    const uint32_t group = Get32(r), name = Get32(r + 4);
    // The test for an empty name comes last, since only ValidText shows that the offset is inside
    // the string table.
    if (group > 1 || !ValidText(base, h, name, kMaxTypeNameLength) ||
        base[h.stringTable + name] == 0) {
      return false;
    }
    // Counts before comparing, so a group may hold exactly its limit and fails on the next name.
    if (++names[group] > (group == 0 ? kMaxPoiCategories : kMaxRoadTypeNames)) return false;
  }
  for (uint32_t i = 0; i < h.areaCount; ++i) {
    QdxRecords::Area a;
    if (!QdxRecords::DecodeArea(base + h.areaTable + size_t(i) * kAreaRecordSize, a)) return false;
  }
  return true;
}

// Grid: cell starts rise to the member count; every feature with points
// is listed once, in the cell of its first point; no other feature is.
bool CheckGrid(const uint8_t* base, const Header& h,
               const std::vector<QdxRecords::Feature>& features) {
  auto start = [&](uint32_t cell) { return Get32(base + h.cellTable + size_t(cell) * 4); };
  const uint32_t cells = h.cells();
  if (start(0) != 0 || start(cells) != h.memberCount) return false;
  std::vector<uint8_t> seen(h.featureCount, 0);
  for (uint32_t cell = 0; cell < cells; ++cell) {
    const uint32_t begin = start(cell), end = start(cell + 1);
    if (begin > end) return false;
    for (uint32_t i = begin; i < end; ++i) {
      const uint32_t f = Get32(base + h.memberTable + size_t(i) * 4);
      // `seen` spans the whole grid, so a feature listed twice fails whether the second listing is
      // in the same cell or another. The range test must come first, as `f` indexes both lists.
      if (f >= h.featureCount || seen[f] || features[f].pointCount == 0) return false;
      seen[f] = 1;
      tagLonLat p;
      const uint8_t* r = base + h.pointTable + size_t(features[f].firstPoint) * kPointRecordSize;
      if (!QdxRecords::DecodePoint(r, h, p) || QdxRecords::CellOfPoint(h, p) != cell) return false;
    }
  }
  // Catches features that the grid leaves out: one with 3 points that no cell lists fails, while
  // one without points is rightly absent.
  for (uint32_t f = 0; f < h.featureCount; ++f) {
    if (!seen[f] && features[f].pointCount != 0) return false;
  }
  return true;
}

// CheckGrid must run after CheckRecords: it indexes `features` by feature number and trusts each
// firstPoint to be inside the point table.
bool CheckAll(const uint8_t* base, size_t size) {
  Header h;
  if (size < kHeaderSize || !QdxRecords::ParseHeader(base, size, h)) return false;
  std::vector<QdxRecords::Feature> features;
  return CheckRecords(base, h, features) && CheckGrid(base, h, features);
}

}  // namespace

bool QdxCheckMapData(const void* bytes, size_t size) {
  if (bytes == nullptr) return false;
  try {
    return CheckAll(static_cast<const uint8_t*>(bytes), size);
  } catch (...) {
    return false;  // no memory for the feature list
  }
}
