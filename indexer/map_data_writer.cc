#include "indexer/map_data_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "platform/code_page.h"

namespace Indexer {

using namespace QdxFormat;

namespace {

bool TextFits(const std::string& s, size_t maxLength) {
  return s.size() <= maxLength && s.find('\0') == std::string::npos;
}

// Deduplicated NUL-terminated texts; offset 0 is the empty text.
class StringTable {
 public:
  StringTable() { Add(""); }
  uint32_t Add(const std::string& s) {
    auto it = offsets_.find(s);
    if (it != offsets_.end()) return it->second;
    const uint32_t at = static_cast<uint32_t>(bytes_.size());
    bytes_ += s;
    bytes_.push_back('\0');
    offsets_.emplace(s, at);
    return at;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  std::map<std::string, uint32_t> offsets_;
};

bool TypeNamesFit(const std::vector<std::string>& names, size_t most) {
  if (names.size() > most) return false;
  std::set<std::string> seen;
  for (const std::string& n : names) {
    if (n.empty() || !TextFits(n, kMaxTypeNameLength) || !seen.insert(n).second) return false;
  }
  return true;
}

bool InputFits(const MapData& map) {
  if (!IsCodePageSupported(map.codePage)) return false;
  if (!TypeNamesFit(map.poiTypeNames, kMaxPoiCategories) ||
      !TypeNamesFit(map.roadTypeNames, kMaxRoadTypeNames)) {
    return false;
  }
  if (map.features.size() > kMaxFeatures) return false;
  for (const MapDataFeature& f : map.features) {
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

}  // namespace

bool EncodeMapData(const MapData& map, std::string& out) {
  if (!InputFits(map)) return false;

  // Extent over every point and area.
  tagLonLat sw{0, 0}, ne{0, 0};
  bool any = false;
  size_t placed = 0, attributeTotal = 0, pointTotal = 0;
  for (const MapDataFeature& f : map.features) {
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

  // Grid: features by cell of their first point, in feature order.
  std::vector<std::vector<uint32_t>> members(cells);
  for (size_t i = 0; i < map.features.size(); ++i) {
    const MapDataFeature& f = map.features[i];
    if (f.points.empty()) continue;
    const uint32_t c = CellOf(f.points[0].lon, sw.lon, ne.lon, columns);
    const uint32_t r = CellOf(f.points[0].lat, sw.lat, ne.lat, rows);
    members[r * columns + c].push_back(static_cast<uint32_t>(i));
  }

  StringTable strings;
  std::string features, attributes, points, typeNames, areas, cellTable, memberTable;
  uint32_t nextAttribute = 0, nextPoint = 0;
  for (const MapDataFeature& f : map.features) {
    Put32(features, nextAttribute);
    Put32(features, static_cast<uint32_t>(f.attributes.size()));
    Put32(features, nextPoint);
    Put32(features, static_cast<uint32_t>(f.points.size()));
    Put32(features, strings.Add(f.name));
    features.push_back(static_cast<char>(f.group));
    features.push_back(static_cast<char>(f.cls));
    features.append(2, '\0');
    for (const MapDataAttribute& a : f.attributes) {
      Put32(attributes, strings.Add(a.kind));
      Put32(attributes, strings.Add(a.code));
      Put32(attributes, strings.Add(a.value));
    }
    for (const tagLonLat& p : f.points) {
      PutF64(points, p.lon);
      PutF64(points, p.lat);
    }
    nextAttribute += static_cast<uint32_t>(f.attributes.size());
    nextPoint += static_cast<uint32_t>(f.points.size());
  }
  for (const std::string& n : map.poiTypeNames) {
    Put32(typeNames, 0);
    Put32(typeNames, strings.Add(n));
  }
  for (const std::string& n : map.roadTypeNames) {
    Put32(typeNames, 1);
    Put32(typeNames, strings.Add(n));
  }
  for (const MapDataArea& a : map.areas) {
    Put32(areas, static_cast<uint32_t>(a.code));
    Put32(areas, 0);
    PutF64(areas, a.southWest.lon);
    PutF64(areas, a.southWest.lat);
    PutF64(areas, a.northEast.lon);
    PutF64(areas, a.northEast.lat);
  }
  uint32_t memberCount = 0;
  Put32(cellTable, 0);
  for (const std::vector<uint32_t>& cell : members) {
    for (uint32_t f : cell) Put32(memberTable, f);
    memberCount += static_cast<uint32_t>(cell.size());
    Put32(cellTable, memberCount);
  }

  const uint64_t total = uint64_t(kHeaderSize) + features.size() + attributes.size() +
                         points.size() + typeNames.size() + areas.size() + cellTable.size() +
                         memberTable.size() + strings.bytes().size();
  if (total > 0xFFFFFFFFu) return false;

  std::string file(kHeaderSize, '\0');
  std::memcpy(&file[kMagicAt], kMagic, 4);
  Set32(file, kVersionAt, kVersion);
  Set32(file, kCodePageAt, map.codePage);
  Set32(file, kStampAt, map.stamp);
  Set32(file, kFeatureCountAt, static_cast<uint32_t>(map.features.size()));
  Set32(file, kAttributeCountAt, static_cast<uint32_t>(attributeTotal));
  Set32(file, kPointCountAt, static_cast<uint32_t>(pointTotal));
  Set32(file, kTypeNameCountAt,
        static_cast<uint32_t>(map.poiTypeNames.size() + map.roadTypeNames.size()));
  Set32(file, kAreaCountAt, static_cast<uint32_t>(map.areas.size()));
  Set32(file, kGridColumnsAt, columns);
  Set32(file, kGridRowsAt, rows);
  Set32(file, kCellMemberCountAt, memberCount);
  Set32(file, kStringTableSizeAt, static_cast<uint32_t>(strings.bytes().size()));
  std::string extent;
  PutF64(extent, sw.lon);
  PutF64(extent, sw.lat);
  PutF64(extent, ne.lon);
  PutF64(extent, ne.lat);
  file.replace(kExtentAt, extent.size(), extent);

  auto append = [&file](uint32_t offsetField, const std::string& table) {
    Set32(file, offsetField, static_cast<uint32_t>(file.size()));
    file += table;
  };
  append(kFeatureTableAt, features);
  append(kAttributeTableAt, attributes);
  append(kPointTableAt, points);
  append(kTypeNameTableAt, typeNames);
  append(kAreaTableAt, areas);
  append(kCellTableAt, cellTable);
  append(kCellMemberTableAt, memberTable);
  append(kStringTableAt, strings.bytes());
  out.swap(file);
  return true;
}

bool WriteMapData(const std::string& path, const MapData& map) {
  std::string bytes;
  if (!EncodeMapData(map, bytes)) return false;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
}

}  // namespace Indexer
