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

// A road way without its nodes and points, which an import of a large
// file holds on disk.
struct WayName {
  int64_t wayId = 0;
  std::string name;
  std::string english;
  int32_t admin = 0;
};

// A node of a road way; `way` is the way's index in the list by way id.
// Plain numbers: the sorter writes them to files as they are.
struct WayNode {
  int64_t node = 0;
  uint64_t way = 0;
  double x = 0;
  double y = 0;
};

struct Road {
  std::string name;
  std::string english;  // of its first way that has one
  int32_t admin = 0;
  std::vector<int64_t> wayIds;  // ascending
  std::vector<size_t> ways;     // their indexes in the list by way id
  std::vector<Point> points;    // its ways' points one after another
};

// Appends a way's points to a road's, a point repeated at a joint once.
void AppendPoints(const std::vector<Point>& points, std::vector<Point>& to);

struct Crossroad {
  size_t road = 0;  // the roads, road < crossing
  size_t crossing = 0;
  int32_t admin = 0;   // the area of the shared node
  int64_t nodeId = 0;  // the smallest shared node in that area
  Point at;
};

// Ways of one name in one area that share no node but come this close
// are one road: the two carriageways of a divided road.
constexpr double kCarriagewayMeters = 50.0;

// The least distance between two lines of points, in metres (on a plane
// tangent to the earth at the first point of `a`).
double LineDistanceMeters(const std::vector<Point>& a, const std::vector<Point>& b);

// The roads of `ways` (ordered by way id) in the order of their first
// way's id, joined through the nodes two ways or more hold (`shared`, by
// node id) and where they come within kCarriagewayMeters (`pointsOf`
// gives a way's points, asked for the ways of a name and area that are
// not joined otherwise); the roads' points are left to the caller.
// `roadOfWay`: each way's road.
std::vector<Road> JoinWays(const std::vector<WayName>& ways, const std::vector<WayNode>& shared,
                           const std::function<void(size_t, std::vector<Point>&)>& pointsOf,
                           std::vector<size_t>& roadOfWay);

// One crossroad for each pair of road names and each area where roads of
// the two names share a node of `shared`, at the smallest such node;
// `areaOf` gives the area of a node's point. Sorted by road, crossing and
// area.
std::vector<Crossroad> CrossroadsAt(const std::vector<WayNode>& shared,
                                    const std::vector<size_t>& roadOfWay,
                                    const std::vector<Road>& roads,
                                    const std::function<int32_t(const Point&)>& areaOf);

// The same for ways held in memory whole, points and all.
// The roads in the order of their first way's id.
std::vector<Road> JoinRoads(std::vector<RoadWay> ways);

// The crossroads as CrossroadsAt gives them.
std::vector<Crossroad> FindCrossroads(const std::vector<RoadWay>& ways,
                                      const std::vector<Road>& roads,
                                      const std::function<int32_t(const Point&)>& areaOf);

}  // namespace Importer

#endif  // VN_IMPORTER_ROAD_NETWORK_H_
