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

// Calls `visit(begin, end)` for each run of one node id.
template <typename Visit>
void ForEachNode(const std::vector<WayNode>& shared, Visit visit) {
  for (size_t begin = 0; begin < shared.size();) {
    size_t end = begin + 1;
    while (end < shared.size() && shared[end].node == shared[begin].node) ++end;
    visit(begin, end);
    begin = end;
  }
}

void SortById(std::vector<RoadWay>& ways) {
  std::sort(ways.begin(), ways.end(),
            [](const RoadWay& a, const RoadWay& b) { return a.wayId < b.wayId; });
}

std::vector<WayName> NamesOf(const std::vector<RoadWay>& ways) {
  std::vector<WayName> names;
  for (const RoadWay& w : ways) names.push_back(WayName{w.wayId, w.name, w.english, w.admin});
  return names;
}

// The nodes of two ways or more, by node id then way.
std::vector<WayNode> SharedNodes(const std::vector<RoadWay>& ways) {
  std::vector<WayNode> all;
  for (size_t w = 0; w < ways.size(); ++w)
    for (size_t i = 0; i < ways[w].nodes.size(); ++i)
      all.push_back(WayNode{ways[w].nodes[i], w, ways[w].points[i].x(), ways[w].points[i].y()});
  std::sort(all.begin(), all.end(), [](const WayNode& a, const WayNode& b) {
    return a.node != b.node ? a.node < b.node : a.way < b.way;
  });
  std::vector<WayNode> shared;
  ForEachNode(all, [&](size_t begin, size_t end) {
    if (all[begin].way != all[end - 1].way)
      shared.insert(shared.end(), all.begin() + begin, all.begin() + end);
  });
  return shared;
}

}  // namespace

void AppendPoints(const std::vector<Point>& points, std::vector<Point>& to) {
  for (const Point& p : points) {
    const bool repeat = !to.empty() && to.back().x() == p.x() && to.back().y() == p.y();
    if (!repeat) to.push_back(p);
  }
}

std::vector<Road> JoinWays(const std::vector<WayName>& ways, const std::vector<WayNode>& shared,
                           std::vector<size_t>& roadOfWay) {
  std::vector<size_t> parent(ways.size());
  std::iota(parent.begin(), parent.end(), 0);
  // At each shared node, the ways of one name and area are one road.
  ForEachNode(shared, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      for (size_t j = begin; j < i; ++j) {
        const WayName& a = ways[shared[i].way];
        const WayName& b = ways[shared[j].way];
        if (a.admin != b.admin || a.name != b.name) continue;
        const size_t ra = Find(parent, shared[i].way);
        const size_t rb = Find(parent, shared[j].way);
        if (ra != rb) parent[std::max(ra, rb)] = std::min(ra, rb);
        break;
      }
    }
  });
  std::vector<Road> roads;
  roadOfWay.assign(ways.size(), 0);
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
    roadOfWay[i] = found->second;
    Road& road = roads[found->second];
    if (road.english.empty()) road.english = ways[i].english;
    road.wayIds.push_back(ways[i].wayId);
    road.ways.push_back(i);
  }
  return roads;
}

std::vector<Crossroad> CrossroadsAt(const std::vector<WayNode>& shared,
                                    const std::vector<size_t>& roadOfWay,
                                    const std::vector<Road>& roads,
                                    const std::function<int32_t(const Point&)>& areaOf) {
  std::map<std::tuple<size_t, size_t, int32_t>, Crossroad> found;
  std::vector<size_t> through;
  ForEachNode(shared, [&](size_t begin, size_t end) {
    through.clear();
    for (size_t i = begin; i < end; ++i) {
      const size_t road = roadOfWay[shared[i].way];
      if (std::find(through.begin(), through.end(), road) == through.end()) through.push_back(road);
    }
    const Point at(shared[begin].x, shared[begin].y);
    int32_t admin = 0;
    bool located = false;
    for (size_t a : through) {
      for (size_t b : through) {
        if (a >= b || roads[a].name == roads[b].name) continue;
        if (!located) {
          admin = areaOf(at);
          located = true;
        }
        // Nodes come in ascending id: the first one met is the smallest.
        found.emplace(std::make_tuple(a, b, admin), Crossroad{a, b, admin, shared[begin].node, at});
      }
    }
  });
  std::vector<Crossroad> crossroads;
  crossroads.reserve(found.size());
  for (const auto& entry : found) crossroads.push_back(entry.second);
  return crossroads;
}

std::vector<Road> JoinRoads(std::vector<RoadWay> ways) {
  SortById(ways);
  std::vector<size_t> roadOfWay;
  std::vector<Road> roads = JoinWays(NamesOf(ways), SharedNodes(ways), roadOfWay);
  for (Road& road : roads)
    for (size_t w : road.ways) AppendPoints(ways[w].points, road.points);
  return roads;
}

std::vector<Crossroad> FindCrossroads(const std::vector<RoadWay>& ways,
                                      const std::vector<Road>& roads,
                                      const std::function<int32_t(const Point&)>& areaOf) {
  std::vector<RoadWay> byId = ways;
  SortById(byId);
  std::unordered_map<int64_t, size_t> roadOfId;
  for (size_t r = 0; r < roads.size(); ++r)
    for (int64_t id : roads[r].wayIds) roadOfId[id] = r;
  std::vector<size_t> roadOfWay;
  for (const RoadWay& w : byId) roadOfWay.push_back(roadOfId.at(w.wayId));
  return CrossroadsAt(SharedNodes(byId), roadOfWay, roads, areaOf);
}

}  // namespace Importer
