// QdxMapData: one map data file (".qdx"), mapped into memory and checked
// whole when it is opened, so that every later access stays inside the
// file without further checks. Internal to libvnplatform.so: callers use
// the map file, feature reader and map data libraries.
//
// Immutable after Open: any thread may read it at the same time. The
// handles that use it share it (std::shared_ptr), so it lives until the
// last of them is destroyed. The file must not be changed while it is open.
//
// Opening a file that is already open (the same device, inode, size and
// modification time) shares the mapping that was checked then: every
// search start opens the map data again, and checking the whole file each
// time would cost a pass over it. The check touches every page once; the
// pages are let go again as it goes (they stay in the page cache), so
// that the process's resident memory does not grow with the map data.
#ifndef VN_PLATFORM_QDX_MAP_DATA_H_
#define VN_PLATFORM_QDX_MAP_DATA_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/qdx_format.h"
#include "platform/qdx_types.h"

class QdxMapData {
 public:
  // Maps and validates the file at `path`. Null when the path is null, the
  // file cannot be mapped, or any part of it breaks the format.
  static std::shared_ptr<const QdxMapData> Open(const char* path);

  ~QdxMapData();
  QdxMapData(const QdxMapData&) = delete;
  QdxMapData& operator=(const QdxMapData&) = delete;

  uint32_t codePage() const { return codePage_; }
  uint32_t featureCount() const { return featureCount_; }

  // The feature number that `id` names in this file; false for "no
  // feature", another file's stamp or a number out of range.
  bool FeatureIndex(const _QDX_FEATURE_ID& id, uint32_t& index) const;
  _QDX_FEATURE_ID IdOf(uint32_t index) const {
    return QdxFormat::MakeFeatureId(stamp_, index);
  }

  // Feature `f` (< featureCount) accessors. Texts are NUL-terminated and
  // live as long as the map data.
  uint32_t AttributeCount(uint32_t f) const;
  // Attribute `n` of feature `f`; false when n >= AttributeCount(f).
  bool Attribute(uint32_t f, uint32_t n, const char*& kind, const char*& code,
                 const char*& value) const;
  uint32_t PointCount(uint32_t f) const;
  // Point `i` (< PointCount(f)) of feature `f`.
  tagLonLat Point(uint32_t f, uint32_t i) const;
  const char* Name(uint32_t f) const;
  uint8_t Group(uint32_t f) const;
  uint8_t Class(uint32_t f) const;

  // Type names of group 0 (categories) or 1 (road classes), in order.
  uint32_t TypeNameCount(uint32_t group) const;
  const char* TypeName(uint32_t group, uint32_t i) const;

  tagLonLat extentSouthWest() const { return extentSw_; }
  tagLonLat extentNorthEast() const { return extentNe_; }

  struct Area {
    int32_t code;
    tagLonLat southWest;
    tagLonLat northEast;
  };
  uint32_t areaCount() const { return areaCount_; }
  Area AreaAt(uint32_t i) const;

  // Appends to `out` every feature whose position (first point) lies in
  // [minLon, maxLon] x [minLat, maxLat] (inclusive) and for which
  // `accept(feature)` is true, visiting only the grid cells the box touches.
  // False (with `out` as far as it got) when memory runs out.
  template <class Accept>
  bool CollectInBox(double minLon, double maxLon, double minLat, double maxLat,
                    Accept accept, std::vector<uint32_t>& out) const;

 private:
  QdxMapData() = default;
  bool Validate();
  // Drops the mapping's resident pages; the next access faults them in
  // again from the page cache. The mapping is read-only, so nothing is lost.
  void Trim() const;
  bool ValidString(uint32_t offset, uint32_t maxLength) const;
  const uint8_t* FeatureRecord(uint32_t f) const {
    return base_ + featureTable_ + size_t(f) * QdxFormat::kFeatureRecordSize;
  }
  const char* String(uint32_t offset) const {
    return reinterpret_cast<const char*>(base_ + stringTable_ + offset);
  }
  uint32_t CellStart(uint32_t cell) const {
    return QdxFormat::Get32(base_ + cellTable_ + size_t(cell) * 4);
  }
  uint32_t Member(uint32_t i) const {
    return QdxFormat::Get32(base_ + memberTable_ + size_t(i) * 4);
  }

  const uint8_t* base_ = nullptr;
  size_t size_ = 0;
  uint32_t codePage_ = 0;
  uint32_t stamp_ = 0;
  uint32_t featureCount_ = 0, featureTable_ = 0;
  uint32_t attributeCount_ = 0, attributeTable_ = 0;
  uint32_t pointCount_ = 0, pointTable_ = 0;
  uint32_t areaCount_ = 0, areaTable_ = 0;
  uint32_t columns_ = 0, rows_ = 0, cellTable_ = 0;
  uint32_t memberCount_ = 0, memberTable_ = 0;
  uint32_t stringTable_ = 0, stringSize_ = 0;
  tagLonLat extentSw_{0, 0}, extentNe_{0, 0};
  std::vector<uint32_t> typeNames_[2];  // string offsets per group
};

template <class Accept>
bool QdxMapData::CollectInBox(double minLon, double maxLon, double minLat,
                              double maxLat, Accept accept,
                              std::vector<uint32_t>& out) const {
  if (featureCount_ == 0 || !(minLon <= maxLon) || !(minLat <= maxLat)) return true;
  if (maxLon < extentSw_.lon || minLon > extentNe_.lon ||
      maxLat < extentSw_.lat || minLat > extentNe_.lat) {
    return true;
  }
  using QdxFormat::CellOf;
  const uint32_t c0 = CellOf(minLon, extentSw_.lon, extentNe_.lon, columns_);
  const uint32_t c1 = CellOf(maxLon, extentSw_.lon, extentNe_.lon, columns_);
  const uint32_t r0 = CellOf(minLat, extentSw_.lat, extentNe_.lat, rows_);
  const uint32_t r1 = CellOf(maxLat, extentSw_.lat, extentNe_.lat, rows_);
  for (uint32_t r = r0; r <= r1; ++r) {
    for (uint32_t c = c0; c <= c1; ++c) {
      const uint32_t cell = r * columns_ + c;
      const uint32_t end = CellStart(cell + 1);
      for (uint32_t i = CellStart(cell); i < end; ++i) {
        const uint32_t f = Member(i);
        const tagLonLat p = Point(f, 0);
        if (p.lon < minLon || p.lon > maxLon || p.lat < minLat || p.lat > maxLat) continue;
        if (!accept(f)) continue;
        try {
          out.push_back(f);
        } catch (...) {
          return false;
        }
      }
    }
  }
  return true;
}

#endif  // VN_PLATFORM_QDX_MAP_DATA_H_
