// Writer of map data files (FileFormat::kMapData, docs/formats/map_data.md),
// read by the map data stand-ins of libvnplatform.so. Used by the tests and by
// the index builder.
//
// The writer refuses (answers false, writes nothing) any input the format
// cannot hold or the reader would reject:
// - a code page the code page library does not support;
// - a text containing a NUL, or longer than its limit (attribute kind 5,
//   code 20, value 300 bytes, name 255, type name 63);
// - an empty or repeated type name within a group, more than 37 category
//   names or 255 road class names;
// - a feature of another group than 0, 1 or 255, a category above 36, more
//   than 255 attributes or 65535 points;
// - a point that is not finite or not inside -180 < lon < 180, -90 < lat < 90;
// - an area with code 0 (the root) or -1, or with bounds that are not two
//   such points with the south-west one not beyond the north-east one;
// - a grid side above 1024 (0 lets the writer choose), or a file of 4 GiB or
//   more.
// Plain functions of their arguments: any thread.
#ifndef VN_INDEXER_MAP_DATA_WRITER_H_
#define VN_INDEXER_MAP_DATA_WRITER_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "indexer/write_result.h"
#include "platform/qdx_format.h"
#include "platform/qdx_types.h"

namespace Indexer {

struct MapDataAttribute {
  std::string kind;   // at most 5 bytes
  std::string code;   // at most 20 bytes ("P" and three digits: the type code)
  std::string value;  // at most 300 bytes
};

struct MapDataFeature {
  std::string name;  // what the geocoder reports and searches; at most 255 bytes
  uint8_t group = QdxFormat::kGroupOther;    // kGroupPoi, kGroupRoad or kGroupOther
  uint8_t cls = 0;                           // category 0 to 36 (group 0) or road class (group 1)
  std::vector<MapDataAttribute> attributes;  // in stored order
  std::vector<tagLonLat> points;             // the first is the position
};

struct MapDataArea {
  int32_t code;  // administrative code, not 0 or -1
  tagLonLat southWest;
  tagLonLat northEast;
};

struct MapData {
  uint32_t codePage = 936;
  uint32_t stamp = 1;                      // word 1 of every feature ID of the file
  std::vector<std::string> poiTypeNames;   // group '0': name c is category c
  std::vector<std::string> roadTypeNames;  // group '1': the first selects every road
  std::vector<MapDataFeature> features;    // feature number = position here
  std::vector<MapDataArea> areas;
  uint32_t gridColumns = 0;  // 0: chosen from the number of features
  uint32_t gridRows = 0;
};

// The file's bytes in `out` (replaced); false, `out` untouched, on refusal.
bool EncodeMapData(const MapData& map, std::string* out);

// Encodes `map` and writes it to `path`; fails on refusal or a write error.
WriteResult WriteMapData(const std::string& path, const MapData& map);

// Fills `out` with feature `index`.
using MapDataFeatureSource = std::function<void(uint64_t index, MapDataFeature& out)>;

// The same file as WriteMapData of `map` with `featureCount` features, each
// asked of `feature` when needed (twice) instead of held: beside the
// string table only a few bytes per feature are kept. With `stringMemory`
// (0: no limit) the string table keeps to it but for its index (4 or 5
// bytes a slot, 5 to 13 a text), its texts past it going to a nameless
// scratch file in the directory of `path` (indexer/string_table.h).
// `map.features` must be empty. Fails on refusal (nothing is left at
// `path`) or a write error. `spilledBytes` (may be null): the texts'
// bytes that went to the scratch file.
WriteResult WriteMapDataFeatures(const std::string& path, const MapData& map, uint64_t featureCount,
                                 const MapDataFeatureSource& feature, uint64_t stringMemory = 0,
                                 uint64_t* spilledBytes = nullptr);

// The feature ID the stand-ins give feature `index` of a file written
// from `map`.
inline _QDX_FEATURE_ID MapDataFeatureId(const MapData& map, uint32_t index) {
  return QdxFormat::MakeFeatureId(map.stamp, index);
}

}  // namespace Indexer

#endif  // VN_INDEXER_MAP_DATA_WRITER_H_
