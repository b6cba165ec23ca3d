/*
 * Sorts libosmium's objects into points of interest, named road ways and administrative
 * boundaries. Features go on to the store, while boundaries gather in memory for the caller. A
 * point of interest is reduced to a single point, whatever its geometry. The callbacks return
 * nothing, so a store failure is kept in `status`, which the caller must read after the pass.
 */
#include "importer/osm_collector.h"

#include <utility>

namespace Importer {
namespace {

// libosmium throws when an invalid location is asked for its coordinates, which is why the node
// and way callbacks test valid() first.
Point PointOf(const osmium::Location& l) { return Point(l.lon(), l.lat()); }

}  // namespace

// The configuration, store and notes are held by reference and must outlive the collector.
Collector::Collector(const ImportConfig& config, FeatureStore& store,
                     std::vector<std::string>& notes)
    : config_(config),
      store_(store),
      notes_(notes),
      excluded_(config.roadExcluded.begin(), config.roadExcluded.end()) {}

void Collector::node(const osmium::Node& node) {
  if (!node.location().valid()) return;
  const osmium::TagList& tags = node.tags();
  if (tags.empty()) return;
  PoiCandidate poi;
  if (!MakePoi(tags, poi.record)) return;
  poi.kind = 0;
  poi.id = node.id();
  poi.record.points.push_back(PointOf(node.location()));
  Keep(poi);
}

void Collector::way(const osmium::Way& way) {
  const osmium::TagList& tags = way.tags();
  if (tags.empty()) return;
  const char* highway = tags.get_value_by_key("highway");
  // A highway tag settles the matter: an excluded value or an unnamed road is dropped, not tried
  // as a point of interest.
  if (highway != nullptr) {
    if (excluded_.count(highway) == 0) AddRoadWay(way);
    return;
  }
  PoiCandidate poi;
  if (!MakePoi(tags, poi.record)) return;
  std::vector<Point> points;
  for (const osmium::NodeRef& n : way.nodes())
    if (n.location().valid()) points.push_back(PointOf(n.location()));
  if (points.empty()) {
    ++waysWithoutLocations;
    return;
  }
  // The fallback is a vertex of the way, at index 2 for 4 points as for 5.
  Point at = points[points.size() / 2];
  // A closed way repeats its first node at the end, so a triangle has 4 points. Where no interior
  // point is found, the middle vertex stays.
  if (way.is_closed() && points.size() >= 4) {
    Point inside;
    if (InteriorPoint(MakeShape({RingSet{points, {}}}), inside)) at = inside;
  }
  poi.kind = 1;
  poi.id = way.id();
  poi.record.points.push_back(at);
  Keep(poi);
}

void Collector::area(const osmium::Area& area) {
  // Taking a closed way here as well would store the same object twice.
  if (area.from_way()) return;
  const osmium::TagList& tags = area.tags();
  std::vector<RingSet> rings;
  for (const osmium::OuterRing& outer : area.outer_rings()) {
    RingSet set;
    for (const osmium::NodeRef& n : outer) set.outer.push_back(PointOf(n.location()));
    for (const osmium::InnerRing& inner : area.inner_rings(outer)) {
      std::vector<Point> ring;
      for (const osmium::NodeRef& n : inner) ring.push_back(PointOf(n.location()));
      set.inners.push_back(std::move(ring));
    }
    rings.push_back(std::move(set));
  }
  // The relation's own id; id() would be libosmium's area id, which is 2 * id + 1 for a relation.
  const int64_t id = area.orig_id();
  auto lookup = [&tags](const char* key) { return tags.get_value_by_key(key); };
  const std::string name = FirstTag(config_.nameTags, lookup);
  if (rings.empty()) {
    notes_.push_back(Describe("relation", id, name) +
                     ": its ways do not close into rings: left out");
    return;
  }
  // A boundary ends here even if it also has a category; MakePoi refuses the same tag for nodes
  // and ways.
  if (tags.has_tag("boundary", "administrative")) {
    BoundaryCandidate b;
    b.relationId = id;
    b.name = name;
    b.english = FirstTag(config_.englishTags, lookup);
    const char* level = tags.get_value_by_key("admin_level");
    b.adminLevel = level == nullptr ? "" : level;
    b.codeTag = FirstTag(config_.codeTags, lookup);
    b.shape = MakeShape(rings);
    boundaries.push_back(std::move(b));
    return;
  }
  PoiCandidate poi;
  if (!MakePoi(tags, poi.record)) return;
  Point at;
  if (!InteriorPoint(MakeShape(rings), at)) return;
  poi.kind = 2;
  poi.id = id;
  poi.record.points.push_back(at);
  Keep(poi);
}

// A named object with a category of the table: its record's texts.
bool Collector::MakePoi(const osmium::TagList& tags, FeatureRecord& record) const {
  auto lookup = [&tags](const char* key) { return tags.get_value_by_key(key); };
  if (tags.has_tag("boundary", "administrative")) return false;
  record.name = FirstTag(config_.nameTags, lookup);
  if (record.name.empty()) return false;
  record.category = CategoryOf(config_, lookup);
  if (record.category.empty()) return false;
  record.layer = "poi";
  // A tag that is missing leaves an empty text here, not an absent attribute.
  record.attributes = {{"ENM", FirstTag(config_.englishTags, lookup)},
                       {"TEL", FirstTag(config_.phoneTags, lookup)},
                       {"ADD", AddressOf(config_, lookup)}};
  return true;
}

void Collector::AddRoadWay(const osmium::Way& way) {
  const osmium::TagList& tags = way.tags();
  auto lookup = [&tags](const char* key) { return tags.get_value_by_key(key); };
  RoadWay road;
  road.name = FirstTag(config_.nameTags, lookup);
  if (road.name.empty()) return;
  road.english = FirstTag(config_.englishTags, lookup);
  road.wayId = way.id();
  // nodes and points must stay equal in length and order, so a node without a location is left out
  // of both.
  for (const osmium::NodeRef& n : way.nodes()) {
    if (!n.location().valid()) continue;
    road.nodes.push_back(n.ref());
    road.points.push_back(PointOf(n.location()));
  }
  if (road.points.empty()) {
    ++waysWithoutLocations;
    return;
  }
  if (status.ok()) status = store_.AddRoadWay(road);
}

void Collector::Keep(const PoiCandidate& poi) {
  if (status.ok()) status = store_.AddPoi(poi);
}

}  // namespace Importer
