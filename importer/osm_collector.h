// The second pass's handler: the points of interest, named road ways and
// boundaries of an OpenStreetMap file as libosmium hands them over (nodes
// and ways with their locations, areas as the multipolygon manager
// assembles them).
#ifndef VN_IMPORTER_OSM_COLLECTOR_H_
#define VN_IMPORTER_OSM_COLLECTOR_H_

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <osmium/handler.hpp>
#include <osmium/osm.hpp>

#include "importer/area_codes.h"
#include "importer/import_config.h"
#include "importer/road_network.h"
#include "importer/source_lines.h"

namespace Importer {

// A point of interest found in the second pass, placed in its area after it.
struct PoiCandidate {
  int kind = 0;  // 0 node, 1 way, 2 relation: the order they are written in
  int64_t id = 0;
  FeatureRecord record;
};

// Collects the features and boundaries of the second pass.
class Collector : public osmium::handler::Handler {
 public:
  Collector(const ImportConfig& config, std::vector<std::string>& notes);

  void node(const osmium::Node& node);
  void way(const osmium::Way& way);
  // The areas the multipolygon manager assembled (closed ways among them,
  // which the way callback has already taken).
  void area(const osmium::Area& area);

  std::vector<PoiCandidate> pois;
  std::vector<RoadWay> roadWays;
  std::vector<BoundaryCandidate> boundaries;
  uint64_t waysWithoutLocations = 0;

 private:
  bool MakePoi(const osmium::TagList& tags, FeatureRecord& record) const;
  void AddRoadWay(const osmium::Way& way);

  const ImportConfig& config_;
  std::vector<std::string>& notes_;
  std::set<std::string> excluded_;
};

}  // namespace Importer

#endif  // VN_IMPORTER_OSM_COLLECTOR_H_
