#include "indexer/map_data_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "platform/code_page.h"

namespace Indexer {

using namespace QdxFormat;

namespace {

bool TextFits(const std::string& s, size_t maxLength) {
  return s.size() <= maxLength && s.find('\0') == std::string::npos;
}

// Deduplicated NUL-terminated texts, offsets in order of first use;
// offset 0 is the empty text. The texts go to `out` as they come; only an
// open-addressing index of their offsets is held besides their bytes.
class StringTable {
 public:
  StringTable() {
    slots_.assign(1024, kEmpty);
    Add("");
  }
  uint32_t Add(const std::string& s) {
    const uint64_t h = Hash(s);
    size_t i = h & (slots_.size() - 1);
    for (; slots_[i] != kEmpty; i = (i + 1) & (slots_.size() - 1)) {
      const uint32_t at = slots_[i];
      if (bytes_.compare(at, s.size(), s) == 0 && bytes_[at + s.size()] == '\0') {
        return at;
      }
    }
    const uint64_t at = bytes_.size();
    if (at > 0xFFFFFFFFull - s.size() - 1) {
      overflow_ = true;
      return 0;
    }
    bytes_ += s;
    bytes_.push_back('\0');
    slots_[i] = static_cast<uint32_t>(at);
    if (++count_ * 2 > slots_.size()) Grow();
    return static_cast<uint32_t>(at);
  }
  const std::string& bytes() const { return bytes_; }
  bool overflow() const { return overflow_; }

 private:
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
  static uint64_t Hash(const char* p, size_t n) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < n; ++i) {
      h ^= static_cast<unsigned char>(p[i]);
      h *= 0x100000001b3ull;
    }
    return h ^ (h >> 29);
  }
  static uint64_t Hash(const std::string& s) { return Hash(s.data(), s.size()); }
  void Grow() {
    std::vector<uint32_t> old;
    old.swap(slots_);
    slots_.assign(old.size() * 2, kEmpty);
    for (uint32_t at : old) {
      if (at == kEmpty) continue;
      const size_t n = std::strlen(bytes_.data() + at);
      size_t i = Hash(bytes_.data() + at, n) & (slots_.size() - 1);
      while (slots_[i] != kEmpty) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = at;
    }
  }

  std::string bytes_;
  std::vector<uint32_t> slots_;
  size_t count_ = 0;
  bool overflow_ = false;
};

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
    if (a.code == 0 || a.code == -1) return false;
    if (!ValidPoint(a.southWest.lon, a.southWest.lat) ||
        !ValidPoint(a.northEast.lon, a.northEast.lat) || a.southWest.lon > a.northEast.lon ||
        a.southWest.lat > a.northEast.lat) {
      return false;
    }
  }
  return map.gridColumns <= kMaxGridSide && map.gridRows <= kMaxGridSide;
}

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
    if (f_ == nullptr && (f_ = std::fopen(path_.c_str(), "wb")) == nullptr) return false;
    if (at > 0x7FFFFFFFull && sizeof(long) < 8) return false;
    return std::fseek(f_, static_cast<long>(at), SEEK_SET) == 0 &&
           std::fwrite(bytes, 1, n, f_) == n;
  }
  bool opened() const { return f_ != nullptr; }
  // Closes the file; false when it cannot be completed.
  bool Close() {
    const bool ok = f_ != nullptr && std::fclose(f_) == 0;
    f_ = nullptr;
    return ok;
  }

 private:
  std::string path_;
  std::FILE* f_ = nullptr;
};

// One table of the file, written in order from its offset through a
// buffer.
class Region {
 public:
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
    ok_ = ok_ && sink_.Write(at_, buffer_.data(), buffer_.size());
    at_ += buffer_.size();
    buffer_.clear();
    return ok_;
  }

 private:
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
  const MapDataFeature& Get(uint64_t i) override {
    source_(i, scratch_);
    return scratch_;
  }

 private:
  uint64_t count_;
  const MapDataFeatureSource& source_;
  MapDataFeature scratch_;
};

// Pass 1 checks every feature and measures the tables; nothing reaches
// `sink` unless everything fits. Pass 2 writes the tables, each at its
// offset, and the string table last.
bool Encode(const MapData& map, FeatureList& fs, Sink& sink) {
  if (!HeadFits(map)) return false;
  const uint64_t count = fs.Count();
  if (count > kMaxFeatures) return false;

  // Extent over every point and area.
  tagLonLat sw{0, 0}, ne{0, 0};
  bool any = false;
  uint64_t placed = 0, attributeTotal = 0, pointTotal = 0;
  for (uint64_t i = 0; i < count; ++i) {
    const MapDataFeature& f = fs.Get(i);
    if (!FeatureFits(f)) return false;
    for (const tagLonLat& p : f.points) Extend(sw, ne, any, p);
    placed += f.points.empty() ? 0 : 1;
    attributeTotal += f.attributes.size();
    pointTotal += f.points.size();
  }
  for (const MapDataArea& a : map.areas) {
    Extend(sw, ne, any, a.southWest);
    Extend(sw, ne, any, a.northEast);
  }
  const uint32_t columns = map.gridColumns != 0 ? map.gridColumns : AutoGridSide(placed);
  const uint32_t rows = map.gridRows != 0 ? map.gridRows : AutoGridSide(placed);
  if (uint64_t(columns) * rows > kMaxGridCells) return false;
  const uint32_t cells = columns * rows;
  const uint64_t typeNameCount = map.poiTypeNames.size() + map.roadTypeNames.size();

  const uint64_t featuresAt = kHeaderSize;
  const uint64_t attributesAt = featuresAt + count * kFeatureRecordSize;
  const uint64_t pointsAt = attributesAt + attributeTotal * kAttributeRecordSize;
  const uint64_t typeNamesAt = pointsAt + pointTotal * kPointRecordSize;
  const uint64_t areasAt = typeNamesAt + typeNameCount * kTypeNameRecordSize;
  const uint64_t cellTableAt = areasAt + uint64_t{map.areas.size()} * kAreaRecordSize;
  const uint64_t membersAt = cellTableAt + (uint64_t{cells} + 1) * 4;
  const uint64_t stringsAt = membersAt + placed * 4;
  if (stringsAt > 0xFFFFFFFFu) return false;

  // Grid: features by cell of their first point, in feature order (a
  // counting sort: one cell number per feature).
  std::vector<uint32_t> cellOf(static_cast<size_t>(count), 0xFFFFFFFFu);
  std::vector<uint32_t> memberEnd(cells + 1, 0);
  StringTable strings;
  {
    Region features(sink, featuresAt), attributes(sink, attributesAt),
        points(sink, pointsAt);
    uint32_t nextAttribute = 0, nextPoint = 0;
    for (uint64_t i = 0; i < count; ++i) {
      const MapDataFeature& f = fs.Get(i);
      if (!f.points.empty()) {
        const uint32_t c = CellOf(f.points[0].lon, sw.lon, ne.lon, columns);
        const uint32_t r = CellOf(f.points[0].lat, sw.lat, ne.lat, rows);
        cellOf[i] = r * columns + c;
        ++memberEnd[cellOf[i] + 1];
      }
      features.Put(nextAttribute);
      features.Put(static_cast<uint32_t>(f.attributes.size()));
      features.Put(nextPoint);
      features.Put(static_cast<uint32_t>(f.points.size()));
      features.Put(strings.Add(f.name));
      features.PutBytes(std::string{static_cast<char>(f.group), static_cast<char>(f.cls), '\0', '\0'});
      for (const MapDataAttribute& a : f.attributes) {
        attributes.Put(strings.Add(a.kind));
        attributes.Put(strings.Add(a.code));
        attributes.Put(strings.Add(a.value));
      }
      for (const tagLonLat& p : f.points) {
        points.PutDouble(p.lon);
        points.PutDouble(p.lat);
      }
      nextAttribute += static_cast<uint32_t>(f.attributes.size());
      nextPoint += static_cast<uint32_t>(f.points.size());
    }
    if (!features.Flush() || !attributes.Flush() || !points.Flush()) return false;
  }
  {
    Region typeNames(sink, typeNamesAt);
    for (const std::string& n : map.poiTypeNames) {
      typeNames.Put(0);
      typeNames.Put(strings.Add(n));
    }
    for (const std::string& n : map.roadTypeNames) {
      typeNames.Put(1);
      typeNames.Put(strings.Add(n));
    }
    Region areas(sink, areasAt);
    for (const MapDataArea& a : map.areas) {
      areas.Put(static_cast<uint32_t>(a.code));
      areas.Put(0);
      areas.PutDouble(a.southWest.lon);
      areas.PutDouble(a.southWest.lat);
      areas.PutDouble(a.northEast.lon);
      areas.PutDouble(a.northEast.lat);
    }
    if (!typeNames.Flush() || !areas.Flush()) return false;
  }
  for (uint32_t c = 0; c < cells; ++c) memberEnd[c + 1] += memberEnd[c];
  {
    Region cellTable(sink, cellTableAt);
    for (uint32_t end : memberEnd) cellTable.Put(end);
    if (!cellTable.Flush()) return false;
  }
  {
    std::vector<uint32_t> members(static_cast<size_t>(placed));
    std::vector<uint32_t> next(memberEnd.begin(), memberEnd.end() - 1);
    for (uint64_t i = 0; i < count; ++i) {
      if (cellOf[i] != 0xFFFFFFFFu) members[next[cellOf[i]]++] = static_cast<uint32_t>(i);
    }
    std::vector<uint32_t>().swap(cellOf);
    Region memberTable(sink, membersAt);
    for (uint32_t m : members) memberTable.Put(m);
    if (!memberTable.Flush()) return false;
  }
  const uint64_t total = stringsAt + strings.bytes().size();
  if (strings.overflow() || total > 0xFFFFFFFFu) return false;
  if (!sink.Write(stringsAt, strings.bytes().data(), strings.bytes().size())) return false;

  std::string file(kHeaderSize, '\0');
  std::memcpy(&file[kMagicAt], kMagic, 4);
  Set32(file, kVersionAt, kVersion);
  Set32(file, kCodePageAt, map.codePage);
  Set32(file, kStampAt, map.stamp);
  Set32(file, kFeatureCountAt, static_cast<uint32_t>(count));
  Set32(file, kAttributeCountAt, static_cast<uint32_t>(attributeTotal));
  Set32(file, kPointCountAt, static_cast<uint32_t>(pointTotal));
  Set32(file, kTypeNameCountAt, static_cast<uint32_t>(typeNameCount));
  Set32(file, kAreaCountAt, static_cast<uint32_t>(map.areas.size()));
  Set32(file, kGridColumnsAt, columns);
  Set32(file, kGridRowsAt, rows);
  Set32(file, kCellMemberCountAt, static_cast<uint32_t>(placed));
  Set32(file, kStringTableSizeAt, static_cast<uint32_t>(strings.bytes().size()));
  std::string extent;
  PutF64(extent, sw.lon);
  PutF64(extent, sw.lat);
  PutF64(extent, ne.lon);
  PutF64(extent, ne.lat);
  file.replace(kExtentAt, extent.size(), extent);
  Set32(file, kFeatureTableAt, static_cast<uint32_t>(featuresAt));
  Set32(file, kAttributeTableAt, static_cast<uint32_t>(attributesAt));
  Set32(file, kPointTableAt, static_cast<uint32_t>(pointsAt));
  Set32(file, kTypeNameTableAt, static_cast<uint32_t>(typeNamesAt));
  Set32(file, kAreaTableAt, static_cast<uint32_t>(areasAt));
  Set32(file, kCellTableAt, static_cast<uint32_t>(cellTableAt));
  Set32(file, kCellMemberTableAt, static_cast<uint32_t>(membersAt));
  Set32(file, kStringTableAt, static_cast<uint32_t>(stringsAt));
  return sink.Write(0, file.data(), file.size());
}

bool WriteFileWith(const std::string& path, const MapData& map, FeatureList& fs) {
  FileSink sink(path);
  const bool written = Encode(map, fs, sink);
  const bool opened = sink.opened();
  const bool closed = sink.Close();
  if (!written && opened) std::remove(path.c_str());
  return written && closed;
}

}  // namespace

bool EncodeMapData(const MapData& map, std::string& out) {
  std::string file;
  StringSink sink(file);
  VectorFeatures fs(map.features);
  if (!Encode(map, fs, sink)) return false;
  out.swap(file);
  return true;
}

bool WriteMapData(const std::string& path, const MapData& map) {
  VectorFeatures fs(map.features);
  return WriteFileWith(path, map, fs);
}

bool WriteMapDataFeatures(const std::string& path, const MapData& map,
                          uint64_t featureCount,
                          const MapDataFeatureSource& feature) {
  if (!map.features.empty()) return false;
  CallbackFeatures fs(featureCount, feature);
  return WriteFileWith(path, map, fs);
}

}  // namespace Indexer
