// The roads of an import: named highway ways of one name within one area
// joined into one road where they share a node, and the crossroads where
// roads of different names share one.
#ifndef VN_IMPORTER_ROAD_NETWORK_H_
#define VN_IMPORTER_ROAD_NETWORK_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "importer/area_geometry.h"

namespace Importer {

struct RoadWay {
  int64_t wayId = 0;
  std::string name;
  std::string english;
  int32_t admin = 0;
  std::vector<int64_t> nodes;  // node ids, each with its point
  std::vector<Point> points;
};

struct Road {
  std::string name;
  std::string english;  // of its first way that has one
  int32_t admin = 0;
  std::vector<int64_t> wayIds;  // ascending
  std::vector<Point> points;    // its ways' points one after another
};

struct Crossroad {
  size_t road = 0;  // the roads, road < crossing
  size_t crossing = 0;
  int32_t admin = 0;   // the area of the shared node
  int64_t nodeId = 0;  // the smallest shared node in that area
  Point at;
};

// The roads in the order of their first way's id.
std::vector<Road> JoinRoads(std::vector<RoadWay> ways);

// One crossroad for each pair of roads of different names and each area
// where they share a node; `areaOf` gives the area of a node's point.
// Sorted by road, crossing and area.
std::vector<Crossroad> FindCrossroads(const std::vector<RoadWay>& ways,
                                      const std::vector<Road>& roads,
                                      const std::function<int32_t(const Point&)>& areaOf);

}  // namespace Importer

#endif  // VN_IMPORTER_ROAD_NETWORK_H_
