#include "importer/area_geometry.h"

#include <algorithm>

#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/covered_by.hpp>
#include <boost/geometry/algorithms/envelope.hpp>

namespace Importer {
namespace {

// The longitudes where the ring's edges cross latitude `y` (an edge holds
// its lower end, not its upper one, so a vertex on the line counts once).
void Crossings(const std::vector<Point>& ring, double y, std::vector<double>& xs) {
  for (size_t i = 0; i + 1 < ring.size(); ++i) {
    const Point& a = ring[i];
    const Point& b = ring[i + 1];
    if ((a.y() <= y) == (b.y() <= y)) continue;
    xs.push_back(a.x() + (y - a.y()) * (b.x() - a.x()) / (b.y() - a.y()));
  }
}

}  // namespace

MultiPolygon MakeShape(const std::vector<RingSet>& rings) {
  MultiPolygon shape;
  for (const RingSet& set : rings) {
    Polygon polygon;
    polygon.outer().assign(set.outer.begin(), set.outer.end());
    for (const std::vector<Point>& inner : set.inners) {
      polygon.inners().emplace_back(inner.begin(), inner.end());
    }
    shape.push_back(std::move(polygon));
  }
  boost::geometry::correct(shape);
  return shape;
}

bool InteriorPoint(const MultiPolygon& shape, Point& point) {
  if (shape.empty()) return false;
  const Box box = Envelope(shape);
  const double south = box.min_corner().y();
  const double north = box.max_corner().y();
  // The middle latitude, or one a little beside it when the middle passes
  // through vertices and gives no stretch.
  for (double t : {0.5, 0.4999, 0.5001, 0.25, 0.75}) {
    const double y = south + (north - south) * t;
    std::vector<double> xs;
    for (const Polygon& polygon : shape) {
      Crossings(polygon.outer(), y, xs);
      for (const auto& inner : polygon.inners()) Crossings(inner, y, xs);
    }
    std::sort(xs.begin(), xs.end());
    double best = -1;
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      if (xs[i + 1] - xs[i] > best) {
        best = xs[i + 1] - xs[i];
        point = Point((xs[i] + xs[i + 1]) / 2, y);
      }
    }
    if (best > 0) return true;
  }
  return false;
}

bool Covers(const MultiPolygon& shape, const Point& point) {
  return boost::geometry::covered_by(point, shape);
}

Box Envelope(const MultiPolygon& shape) { return boost::geometry::return_envelope<Box>(shape); }

}  // namespace Importer
