// Joining the ways of a road and finding crossroads, on small networks
// whose answer is plain from the node lists; and the inside point of a
// shape, checked against its rings.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "importer/area_geometry.h"
#include "importer/road_network.h"

namespace {

using Importer::Point;
using Importer::RoadWay;

RoadWay Way(int64_t id, const char* name, int32_t admin, std::vector<int64_t> nodes) {
  RoadWay w;
  w.wayId = id;
  w.name = name;
  w.admin = admin;
  w.nodes = nodes;
  for (int64_t n : nodes) w.points.emplace_back(static_cast<double>(n), 0.0);
  return w;
}

// The ways of each road, by way id.
std::set<std::vector<int64_t>> Groups(const std::vector<Importer::Road>& roads) {
  std::set<std::vector<int64_t>> g;
  for (const auto& r : roads) g.insert(r.wayIds);
  return g;
}

TEST(RoadNetwork, WaysOfOneNameAndAreaJoinWhereTheyShareANode) {
  const struct {
    const char* what;
    std::vector<RoadWay> ways;
    std::set<std::vector<int64_t>> roads;
  } cases[] = {
      {"a chain joined through its middle way",
       {Way(3, "A", 1, {5, 6}), Way(1, "A", 1, {1, 2}), Way(2, "A", 1, {2, 5})},
       {{1, 2, 3}}},
      {"apart: two roads", {Way(1, "A", 1, {1, 2}), Way(2, "A", 1, {3, 4})}, {{1}, {2}}},
      {"another area: two roads", {Way(1, "A", 1, {1, 2}), Way(2, "A", 2, {2, 3})}, {{1}, {2}}},
      {"another name: two roads", {Way(1, "A", 1, {1, 2}), Way(2, "B", 1, {2, 3})}, {{1}, {2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.roads, Groups(Importer::JoinRoads(c.ways)));
  }
}

TEST(RoadNetwork, OneCrossroadPerPairOfRoadsAndArea) {
  // A and B share nodes 2 and 4, in area 7 and area 8; C shares node 3
  // with A (its own name there too); A' (same name as A) meets A.
  const std::vector<RoadWay> ways = {Way(1, "A", 7, {1, 2, 3, 4}), Way(2, "B", 7, {2, 9, 4}),
                                     Way(3, "C", 7, {3, 10}), Way(4, "A", 7, {4, 11})};
  const std::vector<Importer::Road> roads = Importer::JoinRoads(ways);
  ASSERT_EQ(3u, roads.size());
  const auto crossroads =
      Importer::FindCrossroads(ways, roads, [](const Point& p) { return p.x() < 3 ? 7 : 8; });
  std::set<std::string> found;
  for (const auto& c : crossroads) {
    found.insert(roads[c.road].name + "x" + roads[c.crossing].name + "@" + std::to_string(c.admin) +
                 " node " + std::to_string(c.nodeId));
  }
  EXPECT_EQ((std::set<std::string>{"AxB@7 node 2", "AxB@8 node 4", "AxC@8 node 3"}), found);
}

// A way along latitude 30 from longitude x0 to x1 at `north` metres north
// of it, nodes from `firstNode` on.
RoadWay Along(int64_t id, const char* name, int32_t admin, double x0, double x1, double north,
              int64_t firstNode) {
  RoadWay w;
  w.wayId = id;
  w.name = name;
  w.admin = admin;
  for (int i = 0; i <= 4; ++i) {
    w.nodes.push_back(firstNode + i);
    w.points.emplace_back(x0 + (x1 - x0) * i / 4, 30.0 + north / 110540.0);
  }
  return w;
}

TEST(RoadNetwork, CarriagewaysOfOneNameAndAreaJoinWhenNear) {
  const double m = Importer::kCarriagewayMeters;
  const struct {
    const char* what;
    std::vector<RoadWay> ways;
    std::set<std::vector<int64_t>> roads;
  } cases[] = {
      {"side by side, closer than the distance",
       {Along(1, "A", 1, 0.0, 0.01, 0, 100), Along(2, "A", 1, 0.01, 0.0, m - 5, 200)},
       {{1, 2}}},
      {"side by side, farther",
       {Along(1, "A", 1, 0.0, 0.01, 0, 100), Along(2, "A", 1, 0.0, 0.01, m + 5, 200)},
       {{1}, {2}}},
      {"one after the other with a short gap",
       {Along(1, "A", 1, 0.0, 0.01, 0, 100), Along(2, "A", 1, 0.0102, 0.02, 0, 200)},
       {{1, 2}}},
      {"near, but of another name",
       {Along(1, "A", 1, 0.0, 0.01, 0, 100), Along(2, "B", 1, 0.0, 0.01, 10, 200)},
       {{1}, {2}}},
      {"near, but in another area",
       {Along(1, "A", 1, 0.0, 0.01, 0, 100), Along(2, "A", 2, 0.0, 0.01, 10, 200)},
       {{1}, {2}}},
      {"a third joined through the second",
       {Along(1, "A", 1, 0.0, 0.01, 0, 100), Along(2, "A", 1, 0.0, 0.01, m - 5, 200),
        Along(3, "A", 1, 0.0, 0.01, 2 * m - 10, 300)},
       {{1, 2, 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.roads, Groups(Importer::JoinRoads(c.ways)));
  }
}

TEST(RoadNetwork, LineDistanceIsToTheNearestSegment) {
  // Brute force: the least distance over many points along each segment.
  const std::vector<Point> a = {{0.0, 30.0}, {0.001, 30.0005}, {0.002, 30.0}};
  const std::vector<Point> b = {{0.0005, 30.0009}, {0.0015, 30.0012}};
  const auto metres = [](const Point& p, const Point& q) {
    return std::hypot((p.x() - q.x()) * 111320.0 * std::cos(30.0 * M_PI / 180.0),
                      (p.y() - q.y()) * 110540.0);
  };
  double best = INFINITY;
  for (size_t i = 0; i + 1 < a.size(); ++i)
    for (int s = 0; s <= 1000; ++s)
      for (int t = 0; t <= 100; ++t) {
        const Point p(a[i].x() + (a[i + 1].x() - a[i].x()) * s / 1000.0,
                      a[i].y() + (a[i + 1].y() - a[i].y()) * s / 1000.0);
        const Point q(b[0].x() + (b[1].x() - b[0].x()) * t / 100.0,
                      b[0].y() + (b[1].y() - b[0].y()) * t / 100.0);
        best = std::min(best, metres(p, q));
      }
  EXPECT_NEAR(best, Importer::LineDistanceMeters(a, b), 0.5);
  EXPECT_NEAR(best, Importer::LineDistanceMeters(b, a), 0.5);
}

TEST(RoadNetwork, OneCrossroadPerPairOfRoadNamesAndArea) {
  // Two pieces of A far apart, each crossing B in area 7: one crossroad,
  // at the smaller node; and in area 8 another.
  const std::vector<RoadWay> ways = {Way(1, "A", 7, {1, 2}), Way(2, "A", 7, {50, 51}),
                                     Way(3, "B", 7, {2, 20, 50, 60}), Way(4, "A", 8, {70, 60})};
  const std::vector<Importer::Road> roads = Importer::JoinRoads(ways);
  ASSERT_EQ(4u, roads.size());
  const auto crossroads =
      Importer::FindCrossroads(ways, roads, [](const Point& p) { return p.x() < 55 ? 7 : 8; });
  std::set<std::string> found;
  for (const auto& c : crossroads) {
    found.insert(roads[c.road].name + "x" + roads[c.crossing].name + "@" + std::to_string(c.admin) +
                 " node " + std::to_string(c.nodeId));
  }
  EXPECT_EQ((std::set<std::string>{"AxB@7 node 2", "BxA@8 node 60"}), found);
}

TEST(AreaGeometry, InsidePointOfConcaveAndHoledShapes) {
  using Importer::RingSet;
  const struct {
    const char* what;
    std::vector<RingSet> rings;
  } cases[] = {
      // A U whose middle latitude line crosses both arms and the gap.
      {"a U", {{{{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}, {0, 0}}, {}}}},
      // A square with a hole in its middle.
      {"a holed square",
       {{{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}, {{{1, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 1}}}}}},
      {"two squares",
       {{{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, {}},
        {{{5, 0}, {9, 0}, {9, 1}, {5, 1}, {5, 0}}, {}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Importer::MultiPolygon shape = Importer::MakeShape(c.rings);
    Point p;
    ASSERT_TRUE(Importer::InteriorPoint(shape, p));
    // Inside by the crossing count of a ray to the east over every ring.
    int crossings = 0;
    for (const RingSet& r : c.rings) {
      std::vector<std::vector<Point>> all = r.inners;
      all.push_back(r.outer);
      for (const auto& ring : all) {
        for (size_t i = 0; i + 1 < ring.size(); ++i) {
          const Point& a = ring[i];
          const Point& b = ring[i + 1];
          if ((a.y() > p.y()) == (b.y() > p.y())) continue;
          if (a.x() + (p.y() - a.y()) * (b.x() - a.x()) / (b.y() - a.y()) > p.x()) ++crossings;
        }
      }
    }
    EXPECT_EQ(1, crossings % 2) << p.x() << ", " << p.y();
    EXPECT_TRUE(Importer::Covers(shape, p));
  }
  Point none;
  EXPECT_FALSE(Importer::InteriorPoint(Importer::MultiPolygon{}, none));
}

}  // namespace
