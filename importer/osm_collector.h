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

#include "base/status.h"
#include "importer/area_codes.h"
#include "importer/feature_store.h"
#include "importer/import_config.h"
#include "importer/road_network.h"
#include "importer/source_lines.h"

namespace Importer {

// Collects the features (into `store`) and boundaries of the second pass.
class Collector : public osmium::handler::Handler {
 public:
  Collector(const ImportConfig& config, FeatureStore& store, std::vector<std::string>& notes);

  void node(const osmium::Node& node);
  void way(const osmium::Way& way);
  // The areas the multipolygon manager assembled (closed ways among them,
  // which the way callback has already taken).
  void area(const osmium::Area& area);

  std::vector<BoundaryCandidate> boundaries;
  uint64_t waysWithoutLocations = 0;
  // The first failure to keep a feature; nothing is kept after it.
  VnBase::Status status;

 private:
  bool MakePoi(const osmium::TagList& tags, FeatureRecord& record) const;
  void AddRoadWay(const osmium::Way& way);
  void Keep(const PoiCandidate& poi);

  const ImportConfig& config_;
  FeatureStore& store_;
  std::vector<std::string>& notes_;
  std::set<std::string> excluded_;
};

}  // namespace Importer

#endif  // VN_IMPORTER_OSM_COLLECTOR_H_
