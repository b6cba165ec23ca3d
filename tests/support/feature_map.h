// A tiny map data set for tests of the result readers, the crossroad
// filter and the keypad query, written by the indexer's own writers: a map
// data file (".qdx") and a feature index file (".fid") in which feature i of
// the input has name id i (one area row, one category column), and an area
// data file ("query.ada") holding the root area only.
#ifndef VN_TESTS_SUPPORT_FEATURE_MAP_H_
#define VN_TESTS_SUPPORT_FEATURE_MAP_H_

#include <string>
#include <utility>
#include <vector>

#include "indexer/area_data_writer.h"
#include "indexer/feature_index_writer.h"
#include "indexer/map_data_writer.h"
#include "mapdata/map_file_set.h"
#include "mapdata/query_data_reader.h"
#include "tests/support/temp_dir.h"

namespace vntest {

// Attributes as (code, value) pairs, in stored order.
using AttributeList = std::vector<std::pair<std::string, std::string>>;

// A feature with these attributes and one point (or none when `hasPoint`
// is false).
inline Indexer::MapDataFeature MapFeature(const AttributeList& attributes, double lon = 116.5,
                                          double lat = 39.75, bool hasPoint = true) {
  Indexer::MapDataFeature f;
  f.name = "feature";
  for (const auto& a : attributes) f.attributes.push_back({"A", a.first, a.second});
  if (hasPoint) f.points.push_back({lon, lat});
  return f;
}

struct FeatureMapPaths {
  std::string mapFile;
  std::string featureIndexFile;
  std::string areaDataFile;
};

// Writes "<stem>.qdx", "<stem>.fid" and "query.ada" into `dir`. False when
// a writer refuses.
inline bool WriteFeatureMap(const TempDir& dir,
                            const std::vector<Indexer::MapDataFeature>& features,
                            FeatureMapPaths& paths, const std::string& stem = "map") {
  paths.mapFile = dir.File(stem + ".qdx");
  paths.featureIndexFile = dir.File(stem + ".fid");
  paths.areaDataFile = dir.File("query.ada");

  Indexer::MapData map;
  map.codePage = 65001;
  map.features = features;
  if (!Indexer::WriteMapData(paths.mapFile, map)) return false;

  Indexer::FeatureIndexInput index;
  index.columnCount = 1;
  index.areaParent = {-1};
  index.masks = {{0}};
  for (uint32_t i = 0; i < features.size(); ++i) {
    index.features.push_back({Indexer::MapDataFeatureId(map, i), 0, 0});
  }
  if (!Indexer::WriteFeatureIndex(paths.featureIndexFile, index)) return false;

  Indexer::AreaEntry root;
  return Indexer::WriteAreaData(paths.areaDataFile, {root}).ok();
}

// A feature attribute reader on a feature map, linked to a map file set of
// its own (not the process's global one).
class LinkedFeatureReader {
 public:
  bool Open(const FeatureMapPaths& paths) {
    data.Close();
    if (!files.OpenMapFiles(paths.mapFile.c_str())) return false;
    if (!data.OpenFeatureIndex(paths.featureIndexFile.c_str()).ok()) return false;
    data.mapFiles = &files;
    return true;
  }

  Query::GlobalMapFileSet files;
  Query::QueryDataReader data;
};

}  // namespace vntest

#endif  // VN_TESTS_SUPPORT_FEATURE_MAP_H_
