// The plane geometry of the importer, in degrees (x longitude, y
// latitude): boundary shapes, the point a shape is represented by, and
// whether a point lies in a shape (boost.geometry).
#ifndef VN_IMPORTER_AREA_GEOMETRY_H_
#define VN_IMPORTER_AREA_GEOMETRY_H_

#include <vector>

#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

namespace Importer {

using Point = boost::geometry::model::d2::point_xy<double>;
using Polygon = boost::geometry::model::polygon<Point>;
using MultiPolygon = boost::geometry::model::multi_polygon<Polygon>;
using Box = boost::geometry::model::box<Point>;

// A shape from closed rings: each outer ring with the inner rings that
// follow it, oriented and closed as boost.geometry wants.
struct RingSet {
  std::vector<Point> outer;
  std::vector<std::vector<Point>> inners;
};
MultiPolygon MakeShape(const std::vector<RingSet>& rings);

// A point inside `shape`, away from its edges where it can: the middle of
// the widest stretch that a line of latitude through the middle of the
// shape's extent has inside it. False for a shape of no area.
bool InteriorPoint(const MultiPolygon& shape, Point& point);

// True when `point` lies in `shape` or on its boundary.
bool Covers(const MultiPolygon& shape, const Point& point);

Box Envelope(const MultiPolygon& shape);

}  // namespace Importer

#endif  // VN_IMPORTER_AREA_GEOMETRY_H_
