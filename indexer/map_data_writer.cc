/*
 * Writes a map data file in two passes over the features, so that they need not all be in memory
 * at once. Measure checks everything and computes where each table starts; the second pass writes
 * the tables through buffered regions, several of them growing side by side at their own offsets.
 * Strings are gathered in a StringTable while the records are written and follow the last table;
 * the header closes the work. The same encoder serves a string or a file as its Sink, and a vector
 * or a callback as its FeatureList.
 */
#include "indexer/map_data_writer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "indexer/file_encoding.h"
#include "indexer/string_table.h"
#include "platform/code_page.h"

using VnBase::Status;

namespace Indexer {

using namespace QdxFormat;

namespace {

// The length limit counts bytes, and a zero byte anywhere in the text refuses it, however short it
// is.
bool TextFits(const std::string& s, size_t maxLength) {
  return s.size() <= maxLength && s.find('\0') == std::string::npos;
}

// Every name must be non-empty, fit its length and occur once in its own list; the same name may
// stand in both the POI and the road list, since each list is checked by itself.
bool TypeNamesFit(const std::vector<std::string>& names, size_t most) {
  if (names.size() > most) return false;
  std::set<std::string> seen;
  for (const std::string& n : names) {
    if (n.empty() || !TextFits(n, kMaxTypeNameLength) || !seen.insert(n).second) return false;
  }
  return true;
}

// Everything of `map` but its features.
bool HeadFits(const MapData& map) {
  if (!IsCodePageSupported(map.codePage)) return false;
  if (!TypeNamesFit(map.poiTypeNames, kMaxPoiCategories) ||
      !TypeNamesFit(map.roadTypeNames, kMaxRoadTypeNames)) {
    return false;
  }
  for (const MapDataArea& a : map.areas) {
    // The codes 0 and -1 are refused for an area.
    if (a.code == 0 || a.code == -1) return false;
    // Both corners must be valid points in the right order. Equal corners pass, so a box may
    // shrink to a line or a point.
    if (!ValidPoint(a.southWest.lon, a.southWest.lat) ||
        !ValidPoint(a.northEast.lon, a.northEast.lat) || a.southWest.lon > a.northEast.lon ||
        a.southWest.lat > a.northEast.lat) {
      return false;
    }
  }
  // A side of 0 passes on purpose: Measure then picks the side itself.
  return map.gridColumns <= kMaxGridSide && map.gridRows <= kMaxGridSide;
}

// Checks a single feature in isolation; totals over all features are left to Measure. A feature
// without points is accepted and simply stays out of the grid.
bool FeatureFits(const MapDataFeature& f) {
  if (!TextFits(f.name, kMaxNameLength)) return false;
  if (f.group != kGroupPoi && f.group != kGroupRoad && f.group != kGroupOther) return false;
  if (f.group == kGroupPoi && f.cls >= kMaxPoiCategories) return false;
  if (f.attributes.size() > kMaxAttributesPerFeature) return false;
  if (f.points.size() > kMaxPointsPerFeature) return false;
  for (const MapDataAttribute& a : f.attributes) {
    if (!TextFits(a.kind, kMaxKindLength) || !TextFits(a.code, kMaxCodeLength) ||
        !TextFits(a.value, kMaxValueLength)) {
      return false;
    }
  }
  for (const tagLonLat& p : f.points) {
    if (!ValidPoint(p.lon, p.lat)) return false;
  }
  return true;
}

// Grows the box [sw, ne] to hold p; `any` says whether it holds anything.
void Extend(tagLonLat& sw, tagLonLat& ne, bool& any, const tagLonLat& p) {
  // The first point becomes both corners. Without `any`, the box would always include the initial
  // corner (0, 0).
  if (!any) {
    sw = ne = p;
    any = true;
    return;
  }
  sw.lon = std::min(sw.lon, p.lon);
  sw.lat = std::min(sw.lat, p.lat);
  ne.lon = std::max(ne.lon, p.lon);
  ne.lat = std::max(ne.lat, p.lat);
}

// Aims at about eight placed features per cell on a square grid: 800 features give sqrt(100), a
// side of 10. With none placed the result is still 1, so the grid has at least one cell.
uint32_t AutoGridSide(size_t placed) {
  uint32_t side = static_cast<uint32_t>(std::ceil(std::sqrt(double(placed) / 8.0)));
  return std::max<uint32_t>(1, std::min(side, kMaxGridSide));
}

// Where the encoder's bytes go: written at any offset, each region in
// order.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual bool Write(uint64_t at, const char* bytes, size_t n) = 0;
};

class StringSink : public Sink {
 public:
  explicit StringSink(std::string& out) : out_(out) {}
  bool Write(uint64_t at, const char* bytes, size_t n) override {
    // The string grows with zero bytes up to the end of this write. The tables can thus be written
    // before the header at offset 0, and a later write into the gap does not resize anything.
    if (out_.size() < at + n) out_.resize(static_cast<size_t>(at + n));
    std::memcpy(&out_[static_cast<size_t>(at)], bytes, n);
    return true;
  }

 private:
  std::string& out_;
};

// Opens the file at the first write, so that a refusal found before it
// leaves the path as it was.
class FileSink : public Sink {
 public:
  explicit FileSink(const std::string& path) : path_(path) {}
  ~FileSink() override {
    if (f_ != nullptr) std::fclose(f_);
  }
  bool Write(uint64_t at, const char* bytes, size_t n) override {
    // Opening empties an existing file, so nothing may be written before the data has been
    // accepted.
    if (f_ == nullptr && (f_ = std::fopen(path_.c_str(), "wb")) == nullptr) return Failed();
    // Where `long` has 32 bits, fseek cannot be given an offset past 2 GiB - 1; the cast below
    // would cut it off.
    if (at > 0x7FFFFFFFull && sizeof(long) < 8) {
      errno = EFBIG;
      return Failed();
    }
    // The regions take turns writing to different parts of the file, so every write has to seek
    // first.
    if (std::fseek(f_, static_cast<long>(at), SEEK_SET) != 0 || std::fwrite(bytes, 1, n, f_) != n) {
      return Failed();
    }
    return true;
  }
  bool opened() const { return f_ != nullptr; }
  // Whether a write to the file failed (not the data refused).
  bool failed() const { return error_ != 0; }
  // The first failed call's error, 0 when none failed.
  int error() const { return error_; }
  // Closes the file; false when it cannot be completed (what the stream
  // still held is written now).
  bool Close() {
    // A sink that never wrote has no file to complete, which counts as not closed.
    if (f_ == nullptr) return false;
    const bool ok = std::fclose(f_) == 0;
    // Cleared whatever fclose answered, because the stream is gone either way and the destructor
    // must not close it again.
    f_ = nullptr;
    return ok || Failed();
  }

 private:
  bool Failed() {
    // Later failures often follow from the first, so only the first is kept. EIO stands in when
    // the failed call left no errno, so that failed() still answers true.
    if (error_ == 0) error_ = errno != 0 ? errno : EIO;
    return false;
  }

  std::string path_;
  std::FILE* f_ = nullptr;
  int error_ = 0;
};

// One table of the file, written in order from its offset through a
// buffer.
class Region {
 public:
  // Holds only a position and a buffer; the caller must call Flush at the end, since the
  // destructor does not write what is left.
  Region(Sink& sink, uint64_t at) : sink_(sink), at_(at) {}
  void Put(uint32_t v) {
    Put32(buffer_, v);
    Spill();
  }
  void PutDouble(double d) {
    PutF64(buffer_, d);
    Spill();
  }
  void PutBytes(const std::string& b) {
    buffer_ += b;
    Spill();
  }
  bool Flush() {
    // After a failed write nothing more is sent to the sink, and every later Flush answers false.
    ok_ = ok_ && sink_.Write(at_, buffer_.data(), buffer_.size());
    at_ += buffer_.size();
    buffer_.clear();
    return ok_;
  }

 private:
  // The result of Flush can be dropped here: `ok_` remembers a failure until the caller's final
  // Flush returns it.
  void Spill() {
    if (buffer_.size() >= kBufferBytes) Flush();
  }
  static constexpr size_t kBufferBytes = 1 << 20;
  Sink& sink_;
  uint64_t at_;
  std::string buffer_;
  bool ok_ = true;
};

// The features of a map: Get(i) answers feature i (valid until the next
// call).
class FeatureList {
 public:
  virtual ~FeatureList() = default;
  virtual uint64_t Count() const = 0;
  virtual const MapDataFeature& Get(uint64_t i) = 0;
};

class VectorFeatures : public FeatureList {
 public:
  // Keeps a reference, so the vector must outlive this object and stay unchanged during both
  // passes.
  explicit VectorFeatures(const std::vector<MapDataFeature>& v) : v_(v) {}
  uint64_t Count() const override { return v_.size(); }
  const MapDataFeature& Get(uint64_t i) override { return v_[i]; }

 private:
  const std::vector<MapDataFeature>& v_;
};

class CallbackFeatures : public FeatureList {
 public:
  CallbackFeatures(uint64_t count, const MapDataFeatureSource& source)
      : count_(count), source_(source) {}
  uint64_t Count() const override { return count_; }
  // Runs the callback on each Get, which means twice per feature, once in each pass. It must give
  // the same feature both times, because the tables are placed by the sizes seen in the first
  // pass. `scratch_` still holds the previous feature when the callback is called, so the callback
  // has to set every field.
  const MapDataFeature& Get(uint64_t i) override {
    source_(i, scratch_);
    return scratch_;
  }

 private:
  uint64_t count_;
  const MapDataFeatureSource& source_;
  MapDataFeature scratch_;
};

// Where each table of the file lies and what the header counts, measured
// by pass 1.
struct Layout {
  uint64_t count = 0;            // features
  tagLonLat sw{0, 0}, ne{0, 0};  // extent over every point and area
  uint64_t placed = 0, attributeTotal = 0, pointTotal = 0, typeNameCount = 0;
  // The grid's size, taken from the map or chosen by AutoGridSide; cells = columns * rows.
  uint32_t columns = 0, rows = 0, cells = 0;
  uint64_t featuresAt = 0, attributesAt = 0, pointsAt = 0, typeNamesAt = 0, areasAt = 0,
           cellTableAt = 0, membersAt = 0, stringsAt = 0;
};

// Pass 1: checks every feature and measures the tables; false when
// anything does not fit.
bool Measure(const MapData& map, FeatureList& fs, Layout& l) {
  if (!HeadFits(map)) return false;
  l.count = fs.Count();
  // Tested before the loop, so an excessive count is refused without fetching a single feature.
  if (l.count > kMaxFeatures) return false;

  bool any = false;
  for (uint64_t i = 0; i < l.count; ++i) {
    const MapDataFeature& f = fs.Get(i);
    if (!FeatureFits(f)) return false;
    for (const tagLonLat& p : f.points) Extend(l.sw, l.ne, any, p);
    // Counts features rather than points: a road with 50 points is one member of the grid.
    l.placed += f.points.empty() ? 0 : 1;
    l.attributeTotal += f.attributes.size();
    l.pointTotal += f.points.size();
  }
  for (const MapDataArea& a : map.areas) {
    // Areas widen the extent too, so it may be larger than the features alone need. With neither
    // points nor areas it stays at (0, 0).
    Extend(l.sw, l.ne, any, a.southWest);
    Extend(l.sw, l.ne, any, a.northEast);
  }
  // Each side is settled separately, so a map may fix its columns and leave the rows to be chosen.
  l.columns = map.gridColumns != 0 ? map.gridColumns : AutoGridSide(l.placed);
  l.rows = map.gridRows != 0 ? map.gridRows : AutoGridSide(l.placed);
  // Multiplied in 64 bits; only after this test is the 32-bit product below known to be exact.
  if (uint64_t(l.columns) * l.rows > kMaxGridCells) return false;
  l.cells = l.columns * l.rows;
  l.typeNameCount = map.poiTypeNames.size() + map.roadTypeNames.size();

  // The tables lie back to back in this order, each starting where the one before ends. All sums
  // are in 64 bits, so an oversized map is seen at the end instead of wrapping to a small offset.
  l.featuresAt = kHeaderSize;
  l.attributesAt = l.featuresAt + l.count * kFeatureRecordSize;
  l.pointsAt = l.attributesAt + l.attributeTotal * kAttributeRecordSize;
  l.typeNamesAt = l.pointsAt + l.pointTotal * kPointRecordSize;
  l.areasAt = l.typeNamesAt + l.typeNameCount * kTypeNameRecordSize;
  l.cellTableAt = l.areasAt + uint64_t{map.areas.size()} * kAreaRecordSize;
  // One entry more than there are cells: a leading 0, then the end of each cell's members, so that
  // cell c owns the entries from [c] up to [c + 1].
  l.membersAt = l.cellTableAt + (uint64_t{l.cells} + 1) * 4;
  l.stringsAt = l.membersAt + l.placed * 4;
  // The size of the string table is not known yet, so this catches only what is already too large;
  // Encode tests the full total again.
  return l.stringsAt <= kMaxFileSize;
}

// The feature, attribute and point tables; notes each placed feature's
// cell in `cellOf` and counts the cell's members in memberEnd[cell + 1].
bool WriteFeatures(FeatureList& fs, const Layout& l, Sink& sink, StringTable& strings,
                   std::vector<uint32_t>& cellOf, std::vector<uint32_t>& memberEnd) {
  // Three tables grow at once, each in its own region, so a single walk over the features fills
  // them all.
  Region features(sink, l.featuresAt), attributes(sink, l.attributesAt), points(sink, l.pointsAt);
  uint32_t nextAttribute = 0, nextPoint = 0;
  for (uint64_t i = 0; i < l.count; ++i) {
    const MapDataFeature& f = fs.Get(i);
    if (!f.points.empty()) {
      // A feature belongs to one cell only, that of its first point, however far the others reach.
      // With 10 columns, row 2 and column 3 make cell 23.
      const uint32_t c = CellOf(f.points[0].lon, l.sw.lon, l.ne.lon, l.columns);
      const uint32_t r = CellOf(f.points[0].lat, l.sw.lat, l.ne.lat, l.rows);
      cellOf[i] = r * l.columns + c;
      // Counted one place further on, so that the running sum in WriteGrid turns the counts into
      // ends and leaves entry 0 at 0.
      ++memberEnd[cellOf[i] + 1];
    }
    // The order of these calls is the record's layout: first attribute, attribute count, first
    // point, point count, name, then four bytes with the group, the class and two zeros. A feature
    // without attributes or points still records the index where they would start.
    features.Put(nextAttribute);
    features.Put(static_cast<uint32_t>(f.attributes.size()));
    features.Put(nextPoint);
    features.Put(static_cast<uint32_t>(f.points.size()));
    features.Put(strings.Add(f.name));
    features.PutBytes(
        std::string{static_cast<char>(f.group), static_cast<char>(f.cls), '\0', '\0'});
    for (const MapDataAttribute& a : f.attributes) {
      attributes.Put(strings.Add(a.kind));
      attributes.Put(strings.Add(a.code));
      attributes.Put(strings.Add(a.value));
    }
    for (const tagLonLat& p : f.points) {
      points.PutDouble(p.lon);
      points.PutDouble(p.lat);
    }
    // Advanced after the record is written, so the next feature starts right behind this one's
    // attributes and points.
    nextAttribute += static_cast<uint32_t>(f.attributes.size());
    nextPoint += static_cast<uint32_t>(f.points.size());
  }
  return features.Flush() && attributes.Flush() && points.Flush();
}

bool WriteTypeNamesAndAreas(const MapData& map, const Layout& l, Sink& sink, StringTable& strings) {
  Region typeNames(sink, l.typeNamesAt);
  for (const std::string& n : map.poiTypeNames) {
    // The first word tells the two lists apart, 0 for POI type names and 1 for road type names.
    typeNames.Put(0);
    typeNames.Put(strings.Add(n));
  }
  for (const std::string& n : map.roadTypeNames) {
    typeNames.Put(1);
    typeNames.Put(strings.Add(n));
  }
  Region areas(sink, l.areasAt);
  for (const MapDataArea& a : map.areas) {
    areas.Put(static_cast<uint32_t>(a.code));
    // A zero word after the code, so that the four doubles start 8 bytes into the record.
    areas.Put(0);
    areas.PutDouble(a.southWest.lon);
    areas.PutDouble(a.southWest.lat);
    areas.PutDouble(a.northEast.lon);
    areas.PutDouble(a.northEast.lat);
  }
  return typeNames.Flush() && areas.Flush();
}

// The cell table and the members: features by cell of their first point,
// in feature order (a counting sort over `cellOf`, which it frees).
bool WriteGrid(const Layout& l, Sink& sink, std::vector<uint32_t>& cellOf,
               std::vector<uint32_t>& memberEnd) {
  // Turns counts into ends. Three cells with 2, 0 and 1 members arrive as 0, 2, 0, 1 and become 0,
  // 2, 2, 3; the empty middle cell starts and ends at 2.
  for (uint32_t c = 0; c < l.cells; ++c) memberEnd[c + 1] += memberEnd[c];
  {
    Region cellTable(sink, l.cellTableAt);
    for (uint32_t end : memberEnd) cellTable.Put(end);
    if (!cellTable.Flush()) return false;
  }
  std::vector<uint32_t> members(static_cast<size_t>(l.placed));
  // The next free place of each cell, at first the cell's start, which is the end of the cell
  // before it. In the example above that is 0, 2, 2.
  std::vector<uint32_t> next(memberEnd.begin(), memberEnd.end() - 1);
  for (uint64_t i = 0; i < l.count; ++i) {
    // 0xFFFFFFFF marks a feature without points. Going through the features in ascending order
    // keeps them ascending within each cell.
    if (cellOf[i] != 0xFFFFFFFFu) members[next[cellOf[i]]++] = static_cast<uint32_t>(i);
  }
  // Swapping with an empty vector gives the memory back, which clear() would not do.
  std::vector<uint32_t>().swap(cellOf);
  Region memberTable(sink, l.membersAt);
  for (uint32_t m : members) memberTable.Put(m);
  return memberTable.Flush();
}

// Starts from zero bytes, so whatever is not set here is 0. The narrowing casts hold because the
// tables they count and locate were found to fit kMaxFileSize.
std::string HeaderBytes(const MapData& map, const Layout& l, uint32_t stringTableSize) {
  std::string file(kHeaderSize, '\0');
  std::memcpy(&file[kMagicAt], kMagic, 4);
  Set32(file, kVersionAt, kVersion);
  Set32(file, kCodePageAt, map.codePage);
  Set32(file, kStampAt, map.stamp);
  Set32(file, kFeatureCountAt, static_cast<uint32_t>(l.count));
  Set32(file, kAttributeCountAt, static_cast<uint32_t>(l.attributeTotal));
  Set32(file, kPointCountAt, static_cast<uint32_t>(l.pointTotal));
  Set32(file, kTypeNameCountAt, static_cast<uint32_t>(l.typeNameCount));
  Set32(file, kAreaCountAt, static_cast<uint32_t>(map.areas.size()));
  Set32(file, kGridColumnsAt, l.columns);
  Set32(file, kGridRowsAt, l.rows);
  Set32(file, kCellMemberCountAt, static_cast<uint32_t>(l.placed));
  Set32(file, kStringTableSizeAt, stringTableSize);
  std::string extent;
  PutF64(extent, l.sw.lon);
  PutF64(extent, l.sw.lat);
  PutF64(extent, l.ne.lon);
  PutF64(extent, l.ne.lat);
  file.replace(kExtentAt, extent.size(), extent);
  Set32(file, kFeatureTableAt, static_cast<uint32_t>(l.featuresAt));
  Set32(file, kAttributeTableAt, static_cast<uint32_t>(l.attributesAt));
  Set32(file, kPointTableAt, static_cast<uint32_t>(l.pointsAt));
  Set32(file, kTypeNameTableAt, static_cast<uint32_t>(l.typeNamesAt));
  Set32(file, kAreaTableAt, static_cast<uint32_t>(l.areasAt));
  Set32(file, kCellTableAt, static_cast<uint32_t>(l.cellTableAt));
  Set32(file, kCellMemberTableAt, static_cast<uint32_t>(l.membersAt));
  Set32(file, kStringTableAt, static_cast<uint32_t>(l.stringsAt));
  return file;
}

// Pass 1 checks every feature and measures the tables; nothing reaches
// `sink` unless everything fits. Pass 2 writes the tables, each at its
// offset, the string table and the header last.
// `strings`: where the string table is kept; `scratchFailed` set when its
// scratch file fails.
bool Encode(const MapData& map, FeatureList& fs, Sink& sink, StringTable& strings, uint64_t* size,
            bool* scratchFailed) {
  Layout l;
  if (!Measure(map, fs, l)) return false;

  // Starts with the mark for "not in the grid"; WriteFeatures replaces it for every feature that
  // has a point.
  std::vector<uint32_t> cellOf(static_cast<size_t>(l.count), 0xFFFFFFFFu);
  std::vector<uint32_t> memberEnd(l.cells + 1, 0);
  // Both the features and the type names add strings, so the string table is complete only after
  // these calls. WriteGrid needs the cells that WriteFeatures noted.
  if (!WriteFeatures(fs, l, sink, strings, cellOf, memberEnd) ||
      !WriteTypeNamesAndAreas(map, l, sink, strings) || !WriteGrid(l, sink, cellOf, memberEnd)) {
    return false;
  }
  *scratchFailed = strings.failed();
  const uint64_t total = l.stringsAt + strings.size();
  // The first point at which the whole size is known. By now the sink has received the other
  // tables, so a refusal here leaves a partial output for the caller to discard.
  if (strings.failed() || strings.overflow() || total > kMaxFileSize) return false;
  // The table hands out offsets counted from its own start; they are moved to its place behind the
  // grid.
  const bool written = strings.WriteTo([&](uint64_t at, const char* bytes, size_t n) {
    return sink.Write(l.stringsAt + at, bytes, n);
  });
  *scratchFailed = strings.failed();
  if (!written) return false;
  // The header carries the string table's size, which is final only now.
  const std::string header = HeaderBytes(map, l, static_cast<uint32_t>(strings.size()));
  *size = total;
  return sink.Write(0, header.data(), header.size());
}

WriteResult WriteFileWith(const std::string& path, const MapData& map, FeatureList& fs,
                          uint64_t stringMemory, uint64_t* spilledBytes) {
  FileSink sink(path);
  WriteResult r;
  const size_t slash = path.find_last_of('/');
  StringTable strings(stringMemory, slash == std::string::npos ? "." : path.substr(0, slash));
  bool scratchFailed = false;
  const bool written = Encode(map, fs, sink, strings, &r.bytes, &scratchFailed);
  // Asked before Close, which resets the stream and would make this answer false.
  const bool opened = sink.opened();
  // A failed encode without a failed write means that the data was turned down. A broken scratch
  // file looks the same from here, so it is tested first below.
  const bool refused = !written && !sink.failed();
  // Closed before a possible removal, and its result matters: the last buffered bytes may fail
  // only here.
  const bool closed = sink.Close();
  if (spilledBytes != nullptr) *spilledBytes = strings.spilledBytes();
  // A file that was never opened is left alone, so a refusal in the first pass does not cost the
  // caller an existing file.
  if (!written && opened) std::remove(path.c_str());
  if (scratchFailed) {
    return WriteFailure(Status::IoError("cannot keep the string table of " + path +
                                        " in a scratch file beside it"));
  }
  if (refused) {
    return WriteFailure(Status::LimitExceeded("the map data does not fit the map data format"));
  }
  if (!written || !closed) {
    // `opened` tells a path that could not be created from a file that could not be finished.
    return WriteFailure(Status::IoError((opened ? "cannot write " : "cannot create ") + path +
                                        " (" + std::strerror(sink.error()) + ")"));
  }
  return r;
}

}  // namespace

// Encodes into a local string and swaps it in at the end, so `out` keeps its old content on a
// refusal.
bool EncodeMapData(const MapData& map, std::string* out) {
  std::string file;
  StringSink sink(file);
  VectorFeatures fs(map.features);
  StringTable strings;
  uint64_t size = 0;
  bool scratchFailed = false;
  if (!Encode(map, fs, sink, strings, &size, &scratchFailed)) return false;
  out->swap(file);
  return true;
}

WriteResult WriteMapData(const std::string& path, const MapData& map) {
  VectorFeatures fs(map.features);
  return WriteFileWith(path, map, fs, 0, nullptr);
}

WriteResult WriteMapDataFeatures(const std::string& path, const MapData& map, uint64_t featureCount,
                                 const MapDataFeatureSource& feature, uint64_t stringMemory,
                                 uint64_t* spilledBytes) {
  // The encoder reads features only through the callback here, so those in `map` would be dropped
  // without a word; giving both is refused instead.
  if (!map.features.empty()) {
    return WriteFailure(
        Status::InvalidArgument("features given both in the map and by the callback"));
  }
  CallbackFeatures fs(featureCount, feature);
  return WriteFileWith(path, map, fs, stringMemory, spilledBytes);
}

}  // namespace Indexer
