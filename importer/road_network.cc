/*
 * Ways are grouped into roads with a union-find over their indexes, first at shared nodes, then by
 * distance between ways of equal name and area; after that, roads of different names that meet at
 * a node are paired. JoinWays and CrossroadsAt work on lists the caller prepares, while JoinRoads
 * and FindCrossroads build those lists from whole ways. Names, shared nodes and roadOfWay refer to
 * ways by index, so they must all follow one order.
 */
#include "importer/road_network.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>
#include <unordered_map>

namespace Importer {
namespace {

// Returns the root of i's set, pointing visited entries at their grandparents to shorten the path.
// Joins hang the larger root under the smaller, so a root is the smallest index of its set. With
// parents 0, 0, 1, 2, Find of 3 returns 0 and leaves 3 pointing at 1.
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
  // With ways ascending inside a run, its first and last way differ exactly when two ways or more
  // hold the node. Ways 2, 2, 5 keep all three entries; ways 2, 2, as from the end node of a
  // closed way, are dropped.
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

// A way's points in metres east and north of `origin`.
struct Plane {
  // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees it is 55660 m.
  // The scale is taken once, at the origin, so it fits lines near that latitude.
  explicit Plane(const Point& origin)
      : x0(origin.x()), y0(origin.y()), east(111320.0 * std::cos(origin.y() * M_PI / 180.0)) {}
  double X(const Point& p) const { return (p.x() - x0) * east; }
  double Y(const Point& p) const { return (p.y() - y0) * kNorth; }
  static constexpr double kNorth = 110540.0;
  double x0, y0, east;
};

// From point (px, py) to the segment (ax, ay)-(bx, by).
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double length2 = dx * dx + dy * dy;
  // t is the foot of the perpendicular as a share of the segment, clamped to its ends. From (5, 3)
  // to (0, 0)-(4, 0) it is 1.25, cut to 1, so the distance is about 3.16. A segment of zero length
  // is measured as a point.
  double t = length2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0;
  t = std::max(0.0, std::min(1.0, t));
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// From each point of `a` to the nearest segment of `b`.
double PointsToLine(const std::vector<Point>& a, const std::vector<Point>& b, const Plane& plane) {
  double best = INFINITY;
  for (const Point& p : a) {
    const double px = plane.X(p), py = plane.Y(p);
    for (size_t i = 0; i < b.size(); ++i) {
      const Point& s = b[i];
      // The last point pairs with itself, so that a line of a single point still has a segment to
      // measure.
      const Point& e = b[i + 1 < b.size() ? i + 1 : i];
      best =
          std::min(best, SegmentDistance(px, py, plane.X(s), plane.Y(s), plane.X(e), plane.Y(e)));
    }
  }
  return best;
}

struct Extent {
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
};

Extent ExtentOf(const std::vector<Point>& points) {
  Extent e;
  for (const Point& p : points) {
    e.x0 = std::min(e.x0, p.x());
    e.y0 = std::min(e.y0, p.y());
    e.x1 = std::max(e.x1, p.x());
    e.y1 = std::max(e.y1, p.y());
  }
  return e;
}

// False when the extents are surely farther apart than kCarriagewayMeters.
bool MayBeNear(const Extent& a, const Extent& b) {
  const double dy = kCarriagewayMeters / Plane::kNorth;
  const double lat = std::min(std::fabs(a.y0), std::fabs(a.y1));
  // At least 1 m per degree, so that the division stays finite where the cosine reaches zero at a
  // pole.
  const double dx = kCarriagewayMeters / std::max(1.0, 111320.0 * std::cos(lat * M_PI / 180.0));
  return a.x0 - dx <= b.x1 && b.x0 - dx <= a.x1 && a.y0 - dy <= b.y1 && b.y0 - dy <= a.y1;
}

// Joins the ways of one name and area (`group`) that come near each other.
void JoinNear(const std::vector<size_t>& group,
              const std::function<void(size_t, std::vector<Point>&)>& pointsOf,
              std::vector<size_t>& parent) {
  bool apart = false;
  // When shared nodes have already joined the whole group, its points are not asked for.
  for (size_t w : group) apart = apart || Find(parent, w) != Find(parent, group.front());
  if (!apart) return;
  std::vector<std::vector<Point>> points(group.size());
  std::vector<Extent> extents(group.size());
  for (size_t i = 0; i < group.size(); ++i) {
    pointsOf(group[i], points[i]);
    extents[i] = ExtentOf(points[i]);
  }
  for (size_t i = 0; i < group.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      // Roots are looked up again for each pair because an earlier pair may have joined them.
      // Closeness carries over: with 40 m from a to b and from b to c, all three become one road
      // even if a and c lie 80 m apart. The cheap tests come before the exact distance, which
      // compares every point with every segment.
      const size_t ri = Find(parent, group[i]), rj = Find(parent, group[j]);
      if (ri == rj || points[i].empty() || points[j].empty()) continue;
      if (!MayBeNear(extents[i], extents[j])) continue;
      if (LineDistanceMeters(points[i], points[j]) > kCarriagewayMeters) continue;
      parent[std::max(ri, rj)] = std::min(ri, rj);
    }
  }
}

}  // namespace

double LineDistanceMeters(const std::vector<Point>& a, const std::vector<Point>& b) {
  if (a.empty() || b.empty()) return INFINITY;
  const Plane plane(a.front());
  // Measured both ways, because the nearest spot may be a point of either line facing the middle
  // of the other's segment.
  return std::min(PointsToLine(a, b, plane), PointsToLine(b, a, plane));
}

void AppendPoints(const std::vector<Point>& points, std::vector<Point>& to) {
  for (const Point& p : points) {
    // Only the point last appended is compared. A, B followed by B, C gives A, B, C, but followed
    // by C, B it gives A, B, C, B.
    const bool repeat = !to.empty() && to.back().x() == p.x() && to.back().y() == p.y();
    if (!repeat) to.push_back(p);
  }
}

std::vector<Road> JoinWays(const std::vector<WayName>& ways, const std::vector<WayNode>& shared,
                           const std::function<void(size_t, std::vector<Point>&)>& pointsOf,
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
        // One match is enough: the search starts at the run's beginning, so each entry joins the
        // first one of its name and area.
        break;
      }
    }
  });
  // Then the ways of each name and area that come near each other.
  std::vector<size_t> byName(ways.size());
  std::iota(byName.begin(), byName.end(), 0);
  // Ways of equal name and area must be adjacent for the run scan below; the index as last key
  // makes the order definite.
  std::sort(byName.begin(), byName.end(), [&ways](size_t a, size_t b) {
    return std::tie(ways[a].admin, ways[a].name, a) < std::tie(ways[b].admin, ways[b].name, b);
  });
  std::vector<size_t> group;
  for (size_t begin = 0; begin < byName.size();) {
    const WayName& first = ways[byName[begin]];
    size_t end = begin + 1;
    while (end < byName.size() && ways[byName[end]].admin == first.admin &&
           ways[byName[end]].name == first.name)
      ++end;
    if (end - begin > 1) {
      group.assign(byName.begin() + begin, byName.begin() + end);
      JoinNear(group, pointsOf, parent);
    }
    begin = end;
  }
  std::vector<Road> roads;
  roadOfWay.assign(ways.size(), 0);
  std::unordered_map<size_t, size_t> roadOfRoot;
  // A root is its set's smallest index, so the loop meets it before the other members: roads come
  // out by first way, and their ways ascend. If way 2 joined way 0 and way 1 stands alone,
  // roadOfWay becomes 0, 1, 0.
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
  // Each road's name as a number, the same for roads of one name.
  std::vector<size_t> nameOf(roads.size());
  {
    // emplace leaves a known name's number alone, so roads named A, B, A get 0, 1, 0.
    std::unordered_map<std::string, size_t> numbers;
    for (size_t r = 0; r < roads.size(); ++r)
      nameOf[r] = numbers.emplace(roads[r].name, numbers.size()).first->second;
  }
  struct Found {
    size_t low, high;  // the two names' numbers
    Crossroad crossroad;
  };
  std::vector<Found> found;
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
        // a < b takes each pair once and puts the smaller index in `road`. Roads of one name, such
        // as a street continued in another area, make no crossroad.
        if (a >= b || nameOf[a] == nameOf[b]) continue;
        if (!located) {
          admin = areaOf(at);
          located = true;
        }
        // Low and high make a pair of names match whichever of its roads has the smaller index.
        found.push_back(Found{std::min(nameOf[a], nameOf[b]), std::max(nameOf[a], nameOf[b]),
                              Crossroad{a, b, admin, shared[begin].node, at}});
      }
    }
  });
  // Of each pair of names and area, the smallest node (of two roads there,
  // the first pair of roads).
  auto byNames = [](const Found& x, const Found& y) {
    return std::tie(x.low, x.high, x.crossroad.admin, x.crossroad.nodeId, x.crossroad.road,
                    x.crossroad.crossing) < std::tie(y.low, y.high, y.crossroad.admin,
                                                     y.crossroad.nodeId, y.crossroad.road,
                                                     y.crossroad.crossing);
  };
  // Entries for one pair of names and area become neighbours, smallest node first, and the loop
  // keeps the first. Nodes 20 and 12 in area 4 leave 12; a node in area 5 gets its own crossroad.
  std::sort(found.begin(), found.end(), byNames);
  std::vector<Crossroad> crossroads;
  for (size_t i = 0; i < found.size(); ++i) {
    const bool repeat = i > 0 && found[i].low == found[i - 1].low &&
                        found[i].high == found[i - 1].high &&
                        found[i].crossroad.admin == found[i - 1].crossroad.admin;
    if (!repeat) crossroads.push_back(found[i].crossroad);
  }
  // No two entries left share road, crossing and area, so these keys settle the order completely.
  std::sort(crossroads.begin(), crossroads.end(), [](const Crossroad& x, const Crossroad& y) {
    return std::tie(x.road, x.crossing, x.admin) < std::tie(y.road, y.crossing, y.admin);
  });
  return crossroads;
}

std::vector<Road> JoinRoads(std::vector<RoadWay> ways) {
  SortById(ways);
  std::vector<size_t> roadOfWay;
  std::vector<Road> roads = JoinWays(
      NamesOf(ways), SharedNodes(ways),
      [&ways](size_t w, std::vector<Point>& points) { points = ways[w].points; }, roadOfWay);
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
  // `roads` must cover all these ways: at() throws for a way id that no road holds.
  for (const RoadWay& w : byId) roadOfWay.push_back(roadOfId.at(w.wayId));
  return CrossroadsAt(SharedNodes(byId), roadOfWay, roads, areaOf);
}

}  // namespace Importer
