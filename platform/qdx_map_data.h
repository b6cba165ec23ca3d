// QdxMapData: one open map data file (FileFormat::kMapData), read with pread
// through the process's bounded block cache (platform/qdx_block_cache.h) and
// checked record by record as it is read. Internal to libvnplatform.so: callers
// use the map file, feature reader and map data libraries.
//
// Opening reads and checks the header, the bounds of every table, the
// first and last cell starts and the type names: a few hundred bytes, so
// an open costs the same on any size of map. Every other record is checked
// each time it is read (docs/formats/map_data.md, "What a reader rejects");
// a damaged record, or one that is no longer in the file because the file
// was truncated or rewritten while open, makes that read answer false.
// Nothing points into the file: every accessor copies into the caller's
// buffer. QdxCheckMapData (qdx_map_data_check.h) checks a whole file.
//
// Immutable after Open: any thread may read it at the same time. The
// handles that use it share it (std::shared_ptr), so it lives until the
// last of them is destroyed; it keeps its file descriptor open till then.
//
// Opening a file that is already open (the same device, inode, size and
// modification time) shares the open file, and with it the blocks of it
// that are in the cache.
#ifndef VN_PLATFORM_QDX_MAP_DATA_H_
#define VN_PLATFORM_QDX_MAP_DATA_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/qdx_block_cache.h"
#include "platform/qdx_format.h"
#include "platform/qdx_records.h"
#include "platform/qdx_types.h"

class QdxMapData {
 public:
  using Feature = QdxRecords::Feature;
  using Area = QdxRecords::Area;

  // Buffer sizes of the texts, terminator included.
  static constexpr size_t kKindSize = QdxFormat::kMaxKindLength + 1;
  static constexpr size_t kCodeSize = QdxFormat::kMaxCodeLength + 1;
  static constexpr size_t kValueSize = QdxFormat::kMaxValueLength + 1;
  static constexpr size_t kNameSize = QdxFormat::kMaxNameLength + 1;

  // Opens the file at `path` and checks its header and type names. Null
  // when the path is null, the file cannot be read, or those parts break
  // the format.
  static std::shared_ptr<const QdxMapData> Open(const char* path);

  ~QdxMapData();
  QdxMapData(const QdxMapData&) = delete;
  QdxMapData& operator=(const QdxMapData&) = delete;

  uint32_t codePage() const { return h_.codePage; }
  uint32_t featureCount() const { return h_.featureCount; }

  // The feature number that `id` names in this file; false for "no
  // feature", another file's stamp or a number out of range.
  bool FeatureIndex(const _QDX_FEATURE_ID& id, uint32_t& index) const;
  _QDX_FEATURE_ID IdOf(uint32_t index) const { return QdxFormat::MakeFeatureId(h_.stamp, index); }

  // The record of feature `f` (< featureCount); false when it cannot be
  // read or is damaged.
  bool ReadFeature(uint32_t f, Feature& out) const;
  // Attribute `n` of `feature` into buffers of kKindSize, kCodeSize and
  // kValueSize bytes (each may be null: not wanted); false when n is not
  // below its attribute count, or the record or a text is damaged.
  bool ReadAttribute(const Feature& feature, uint32_t n, char* kind, char* code, char* value) const;
  // Point `i` of `feature`; false when i is not below its point count or
  // the point is damaged.
  bool ReadPoint(const Feature& feature, uint32_t i, tagLonLat& out) const;
  // Every point of `feature` into `out` (pointCount entries).
  bool ReadPoints(const Feature& feature, tagLonLat* out) const;
  // The name of `feature` into a buffer of kNameSize bytes.
  bool ReadName(const Feature& feature, char* name) const;

  // Type names of group 0 (categories) or 1 (road classes), in order; the
  // texts are copies that live as long as the map data.
  uint32_t TypeNameCount(uint32_t group) const;
  const char* TypeName(uint32_t group, uint32_t i) const;

  tagLonLat extentSouthWest() const { return h_.extentSw; }
  tagLonLat extentNorthEast() const { return h_.extentNe; }

  // Calls `visit(area)` for every area in file order; false (after the
  // areas before it) when an area cannot be read or is damaged.
  template <class Visit>
  bool ForEachArea(Visit visit) const;

  // What an `accept` of CollectInBox answers for a feature.
  enum class Verdict { kTake, kSkip, kDamaged };

  // Appends to `out` every feature whose position (first point) lies in
  // [minLon, maxLon] x [minLat, maxLat] (inclusive) and for which
  // `accept(index, feature)` answers kTake, visiting only the grid cells
  // the box touches. False (with `out` as far as it got) when memory runs
  // out, a cell of the box or a feature listed there is damaged (listed in
  // another cell than its position's, twice, or without points), or
  // `accept` answers kDamaged.
  template <class Accept>
  bool CollectInBox(double minLon, double maxLon, double minLat, double maxLat, Accept accept,
                    std::vector<uint32_t>& out) const;

 private:
  QdxMapData() = default;
  bool ReadHeaderAndTypeNames();
  bool Read(uint64_t offset, void* out, size_t length) const {
    return QdxBlockCache::Read(file_, fd_, offset, out, length);
  }
  // The text at string offset `offset` into `out` (maxLength + 1 bytes).
  bool ReadText(QdxBlockCache::Batch& batch, uint32_t offset, uint32_t maxLength, char* out) const;
  bool ReadText(uint32_t offset, uint32_t maxLength, char* out) const {
    QdxBlockCache::Batch batch;
    return ReadText(batch, offset, maxLength, out);
  }
  // Checks that the members [begin, end) of a cell hold no feature twice.
  bool NoMemberTwice(uint32_t begin, uint32_t end) const;

  // CollectInBox, a chunk of a cell's members at a time.
  static constexpr uint32_t kCellChunk = 128;
  struct Candidate {
    uint32_t index;
    Feature feature;
  };
  // The starts of the `n` cells from `cell` on and the end of the last
  // (n + 1 values) into `out`.
  static constexpr uint32_t kRowChunk = 256;
  bool CellStarts(uint32_t cell, uint32_t n, uint32_t* out) const;
  // Reads the `n` members of `cell` from member `first` on, under one lock,
  // and puts those whose position lies in the box into `inside` (`count`
  // of them). Tracks whether the members rise (`ascending`, `previous`;
  // `more`: members before these were read). False when a member is not a
  // feature, is damaged, has no points or lies in another cell.
  bool ReadCellMembers(uint32_t cell, uint32_t first, uint32_t n, bool more, bool& ascending,
                       uint32_t& previous, double minLon, double maxLon, double minLat,
                       double maxLat, Candidate* inside, uint32_t& count) const;

  int fd_ = -1;
  uint64_t file_ = 0;  // the block cache's number of this open file
  uint64_t size_ = 0;  // when opened
  QdxRecords::Header h_;
  std::vector<std::string> typeNames_[2];
};

template <class Visit>
bool QdxMapData::ForEachArea(Visit visit) const {
  constexpr uint32_t kChunk = 64;
  uint8_t bytes[kChunk * QdxFormat::kAreaRecordSize];
  for (uint32_t i = 0; i < h_.areaCount; i += kChunk) {
    const uint32_t n = h_.areaCount - i < kChunk ? h_.areaCount - i : kChunk;
    if (!Read(h_.areaTable + uint64_t(i) * QdxFormat::kAreaRecordSize, bytes,
              size_t(n) * QdxFormat::kAreaRecordSize)) {
      return false;
    }
    for (uint32_t k = 0; k < n; ++k) {
      Area a;
      if (!QdxRecords::DecodeArea(bytes + size_t(k) * QdxFormat::kAreaRecordSize, a)) return false;
      visit(a);
    }
  }
  return true;
}

template <class Accept>
bool QdxMapData::CollectInBox(double minLon, double maxLon, double minLat, double maxLat,
                              Accept accept, std::vector<uint32_t>& out) const {
  using QdxFormat::CellOf;
  if (h_.featureCount == 0 || !(minLon <= maxLon) || !(minLat <= maxLat)) return true;
  const tagLonLat sw = h_.extentSw, ne = h_.extentNe;
  if (maxLon < sw.lon || minLon > ne.lon || maxLat < sw.lat || minLat > ne.lat) return true;
  const uint32_t c0 = CellOf(minLon, sw.lon, ne.lon, h_.columns);
  const uint32_t c1 = CellOf(maxLon, sw.lon, ne.lon, h_.columns);
  const uint32_t r0 = CellOf(minLat, sw.lat, ne.lat, h_.rows);
  const uint32_t r1 = CellOf(maxLat, sw.lat, ne.lat, h_.rows);
  Candidate inside[kCellChunk];
  uint32_t starts[kRowChunk + 1];
  for (uint32_t r = r0; r <= r1; ++r) {
    for (uint32_t c = c0; c <= c1; ++c) {
      const uint32_t cell = r * h_.columns + c;
      const uint32_t at = (c - c0) % kRowChunk;
      if (at == 0) {  // the starts of the next cells of this row, in one read
        const uint32_t n = c1 - c + 1 < kRowChunk ? c1 - c + 1 : kRowChunk;
        if (!CellStarts(cell, n, starts)) return false;
      }
      const uint32_t begin = starts[at], end = starts[at + 1];
      if (begin > end || end > h_.memberCount) return false;
      bool ascending = true;
      uint32_t previous = 0;
      for (uint32_t i = begin; i < end; i += kCellChunk) {
        const uint32_t n = end - i < kCellChunk ? end - i : kCellChunk;
        uint32_t count = 0;
        if (!ReadCellMembers(cell, i, n, i > begin, ascending, previous, minLon, maxLon, minLat,
                             maxLat, inside, count)) {
          return false;
        }
        for (uint32_t k = 0; k < count; ++k) {
          const Verdict v = accept(inside[k].index, inside[k].feature);
          if (v == Verdict::kDamaged) return false;
          if (v == Verdict::kSkip) continue;
          try {
            out.push_back(inside[k].index);
          } catch (...) {
            return false;
          }
        }
      }
      // The writer lists a cell's features in rising order; any other
      // order is checked for a feature listed twice.
      if (!ascending && !NoMemberTwice(begin, end)) return false;
    }
  }
  return true;
}

#endif  // VN_PLATFORM_QDX_MAP_DATA_H_
