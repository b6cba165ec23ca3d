#include "importer/road_network.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <tuple>
#include <unordered_map>

namespace Importer {
namespace {

size_t Find(std::vector<size_t>& parent, size_t i) {
  while (parent[i] != i) {
    parent[i] = parent[parent[i]];
    i = parent[i];
  }
  return i;
}

}  // namespace

std::vector<Road> JoinRoads(std::vector<RoadWay> ways) {
  std::sort(ways.begin(), ways.end(),
            [](const RoadWay& a, const RoadWay& b) { return a.wayId < b.wayId; });
  std::vector<size_t> parent(ways.size());
  std::iota(parent.begin(), parent.end(), 0);
  // Per name and area, the first way that holds each node.
  std::map<std::pair<int32_t, std::string>, std::unordered_map<int64_t, size_t>> holders;
  for (size_t i = 0; i < ways.size(); ++i) {
    auto& nodes = holders[{ways[i].admin, ways[i].name}];
    for (int64_t node : ways[i].nodes) {
      auto inserted = nodes.emplace(node, i);
      if (inserted.second) continue;
      const size_t a = Find(parent, i);
      const size_t b = Find(parent, inserted.first->second);
      if (a != b) parent[std::max(a, b)] = std::min(a, b);
    }
  }
  std::vector<Road> roads;
  std::vector<size_t> roadOf(ways.size());
  std::unordered_map<size_t, size_t> roadOfRoot;
  for (size_t i = 0; i < ways.size(); ++i) {
    const size_t root = Find(parent, i);
    auto found = roadOfRoot.find(root);
    if (found == roadOfRoot.end()) {
      found = roadOfRoot.emplace(root, roads.size()).first;
      Road road;
      road.name = ways[i].name;
      road.admin = ways[i].admin;
      roads.push_back(std::move(road));
    }
    Road& road = roads[found->second];
    if (road.english.empty()) road.english = ways[i].english;
    road.wayIds.push_back(ways[i].wayId);
    for (const Point& p : ways[i].points) {
      const bool repeat = !road.points.empty() && road.points.back().x() == p.x() &&
                          road.points.back().y() == p.y();
      if (!repeat) road.points.push_back(p);
    }
  }
  return roads;
}

std::vector<Crossroad> FindCrossroads(const std::vector<RoadWay>& ways,
                                      const std::vector<Road>& roads,
                                      const std::function<int32_t(const Point&)>& areaOf) {
  std::unordered_map<int64_t, size_t> roadOfWay;
  for (size_t r = 0; r < roads.size(); ++r)
    for (int64_t id : roads[r].wayIds) roadOfWay[id] = r;
  // Each node with the roads through it and its point.
  struct NodeRoads {
    std::vector<size_t> roads;
    Point at;
  };
  std::map<int64_t, NodeRoads> nodes;
  for (const RoadWay& way : ways) {
    const size_t road = roadOfWay.at(way.wayId);
    for (size_t i = 0; i < way.nodes.size(); ++i) {
      NodeRoads& n = nodes[way.nodes[i]];
      n.at = way.points[i];
      if (std::find(n.roads.begin(), n.roads.end(), road) == n.roads.end()) n.roads.push_back(road);
    }
  }
  std::map<std::tuple<size_t, size_t, int32_t>, Crossroad> found;
  for (const auto& entry : nodes) {
    const NodeRoads& n = entry.second;
    if (n.roads.size() < 2) continue;
    int32_t admin = 0;
    bool located = false;
    for (size_t i = 0; i < n.roads.size(); ++i) {
      for (size_t j = 0; j < n.roads.size(); ++j) {
        const size_t a = n.roads[i], b = n.roads[j];
        if (a >= b || roads[a].name == roads[b].name) continue;
        if (!located) {
          admin = areaOf(n.at);
          located = true;
        }
        // Nodes come in ascending id: the first one met is the smallest.
        found.emplace(std::make_tuple(a, b, admin), Crossroad{a, b, admin, entry.first, n.at});
      }
    }
  }
  std::vector<Crossroad> crossroads;
  for (const auto& entry : found) crossroads.push_back(entry.second);
  return crossroads;
}

}  // namespace Importer
