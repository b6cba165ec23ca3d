#include "importer/osm_import.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <map>
#include <memory>
#include <set>

#include <nlohmann/json.hpp>
#include <osmium/area/assembler.hpp>
#include <osmium/area/multipolygon_manager.hpp>
#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/index/map/all.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/tags/tags_filter.hpp>
#include <osmium/visitor.hpp>

#include "importer/area_locator.h"
#include "importer/pending_file.h"
#include "importer/road_network.h"
#include "importer/source_lines.h"

namespace Importer {
namespace {

using LocationIndex = osmium::index::map::Map<osmium::unsigned_object_id_type, osmium::Location>;
using LocationHandler = osmium::handler::NodeLocationsForWays<LocationIndex>;
using AreaManager = osmium::area::MultipolygonManager<osmium::area::Assembler>;

Point PointOf(const osmium::Location& l) { return Point(l.lon(), l.lat()); }

// A point of interest found in the second pass, placed in its area after it.
struct PoiCandidate {
  int kind = 0;  // 0 node, 1 way, 2 relation: the order they are written in
  int64_t id = 0;
  FeatureRecord record;
};

// A boundary relation's area as assembled, before its level and code.
struct BoundaryCandidate {
  int64_t relationId = 0;
  std::string name;
  std::string english;
  std::string adminLevel;  // empty: no admin_level tag
  std::string codeTag;     // the first code tag's value, empty: none
  MultiPolygon shape;
};

std::string Describe(const char* kind, int64_t id, const std::string& name) {
  std::string s = std::string(kind) + " " + std::to_string(id);
  if (!name.empty()) s += " (" + name + ")";
  return s;
}

// Collects the features and boundaries of the second pass.
class Collector : public osmium::handler::Handler {
 public:
  Collector(const ImportConfig& config, std::vector<std::string>& notes)
      : config_(config),
        notes_(notes),
        excluded_(config.roadExcluded.begin(), config.roadExcluded.end()) {}

  void node(const osmium::Node& node) {
    if (!node.location().valid()) return;
    const osmium::TagList& tags = node.tags();
    if (tags.empty()) return;
    PoiCandidate poi;
    if (!MakePoi(tags, poi.record)) return;
    poi.kind = 0;
    poi.id = node.id();
    poi.record.points.push_back(PointOf(node.location()));
    pois.push_back(std::move(poi));
  }

  void way(const osmium::Way& way) {
    const osmium::TagList& tags = way.tags();
    if (tags.empty()) return;
    const char* highway = tags.get_value_by_key("highway");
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
    Point at = points[points.size() / 2];
    if (way.is_closed() && points.size() >= 4) {
      Point inside;
      if (InteriorPoint(MakeShape({RingSet{points, {}}}), inside)) at = inside;
    }
    poi.kind = 1;
    poi.id = way.id();
    poi.record.points.push_back(at);
    pois.push_back(std::move(poi));
  }

  // The areas the multipolygon manager assembled (closed ways among them,
  // which the way callback has already taken).
  void area(const osmium::Area& area) {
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
    const int64_t id = area.orig_id();
    auto lookup = [&tags](const char* key) { return tags.get_value_by_key(key); };
    const std::string name = FirstTag(config_.nameTags, lookup);
    if (rings.empty()) {
      notes_.push_back(Describe("relation", id, name) +
                       ": its ways do not close into rings: left out");
      return;
    }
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
    pois.push_back(std::move(poi));
  }

  std::vector<PoiCandidate> pois;
  std::vector<RoadWay> roadWays;
  std::vector<BoundaryCandidate> boundaries;
  uint64_t waysWithoutLocations = 0;

 private:
  // A named object with a category of the table: its record's texts.
  bool MakePoi(const osmium::TagList& tags, FeatureRecord& record) const {
    auto lookup = [&tags](const char* key) { return tags.get_value_by_key(key); };
    if (tags.has_tag("boundary", "administrative")) return false;
    record.name = FirstTag(config_.nameTags, lookup);
    if (record.name.empty()) return false;
    record.category = CategoryOf(config_, lookup);
    if (record.category.empty()) return false;
    record.layer = "poi";
    record.attributes = {{"ENM", FirstTag(config_.englishTags, lookup)},
                         {"TEL", FirstTag(config_.phoneTags, lookup)},
                         {"ADD", AddressOf(config_, lookup)}};
    return true;
  }

  void AddRoadWay(const osmium::Way& way) {
    const osmium::TagList& tags = way.tags();
    auto lookup = [&tags](const char* key) { return tags.get_value_by_key(key); };
    RoadWay road;
    road.name = FirstTag(config_.nameTags, lookup);
    if (road.name.empty()) return;
    road.english = FirstTag(config_.englishTags, lookup);
    road.wayId = way.id();
    for (const osmium::NodeRef& n : way.nodes()) {
      if (!n.location().valid()) continue;
      road.nodes.push_back(n.ref());
      road.points.push_back(PointOf(n.location()));
    }
    if (road.points.empty()) {
      ++waysWithoutLocations;
      return;
    }
    roadWays.push_back(std::move(road));
  }

  const ImportConfig& config_;
  std::vector<std::string>& notes_;
  std::set<std::string> excluded_;
};

// A tag's code when it is a whole number the source accepts.
bool ParseCode(const std::string& text, int32_t& code) {
  if (text.empty() || text.size() > 10) return false;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < 1 || v > INT32_MAX) return false;
  code = static_cast<int32_t>(v);
  return true;
}

// The areas of the boundaries whose admin_level the configuration maps,
// with their codes: a code tag's where it is a free, valid number, else
// kDerivedCodeBase + the relation id.
std::vector<ImportedArea> MakeAreas(std::vector<BoundaryCandidate> boundaries,
                                    const ImportConfig& config, std::vector<std::string>& notes) {
  std::sort(boundaries.begin(), boundaries.end(),
            [](const BoundaryCandidate& a, const BoundaryCandidate& b) {
              return a.relationId < b.relationId;
            });
  std::vector<ImportedArea> areas;
  std::vector<bool> tagged;
  std::set<int32_t> used;
  for (BoundaryCandidate& b : boundaries) {
    const std::string what = Describe("boundary relation", b.relationId, b.name);
    auto level = config.areaLevels.find(b.adminLevel);
    if (level == config.areaLevels.end()) {
      notes.push_back(what + ": admin_level \"" + b.adminLevel +
                      "\" has no area level in the configuration: left out");
      continue;
    }
    if (b.name.empty()) {
      notes.push_back(what + ": no name: left out");
      continue;
    }
    ImportedArea a;
    a.relationId = b.relationId;
    a.level = level->second;
    a.name = b.name;
    a.english = b.english;
    a.shape = std::move(b.shape);
    a.bounds = Envelope(a.shape);
    if (!InteriorPoint(a.shape, a.inside)) {
      notes.push_back(what + ": its rings enclose nothing: left out");
      continue;
    }
    int32_t code = 0;
    const bool hasCode = ParseCode(b.codeTag, code) && used.insert(code).second;
    if (!b.codeTag.empty() && !hasCode) {
      notes.push_back(what + ": code \"" + b.codeTag +
                      "\" is no number of 1 to 2147483647 or is taken: a derived code instead");
    }
    a.code = hasCode ? code : 0;
    tagged.push_back(hasCode);
    areas.push_back(std::move(a));
  }
  std::vector<ImportedArea> coded;
  for (size_t i = 0; i < areas.size(); ++i) {
    if (!tagged[i]) {
      const int64_t derived = kDerivedCodeBase + areas[i].relationId;
      if (derived > INT32_MAX || !used.insert(static_cast<int32_t>(derived)).second) {
        notes.push_back(Describe("boundary relation", areas[i].relationId, areas[i].name) +
                        ": no code can be derived from its id: left out");
        continue;
      }
      areas[i].code = static_cast<int32_t>(derived);
    }
    coded.push_back(std::move(areas[i]));
  }
  return coded;
}

std::string BuildConfigText(const ImportConfig& config) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["codePage"] = config.codePage;
  const nlohmann::ordered_json extra = nlohmann::ordered_json::parse(config.buildConfigJson);
  for (auto it = extra.begin(); it != extra.end(); ++it) j[it.key()] = it.value();
  return j.dump(2);
}

struct Output {
  PendingFile source;
  PendingFile buildConfig;
};

VnBase::Status WriteOutput(const std::vector<ImportedArea>& areas, const std::vector<Road>& roads,
                           const std::vector<Crossroad>& crossroads,
                           const std::vector<PoiCandidate>& pois, const ImportConfig& config,
                           const std::string& output, const std::string& configPath) {
  Output out;
  VN_RETURN_IF_FAILED(out.source.Open(output));
  VN_RETURN_IF_FAILED(out.buildConfig.Open(configPath));
  for (const ImportedArea& a : areas) VN_RETURN_IF_FAILED(out.source.WriteLine(AreaLine(a)));
  std::map<int32_t, std::string> areaNames;
  for (const ImportedArea& a : areas) areaNames[a.code] = a.name;
  auto owner = [&areaNames](int32_t admin) {
    auto found = areaNames.find(admin);
    return found == areaNames.end() ? std::string() : found->second;
  };
  for (const Road& r : roads) {
    FeatureRecord f;
    f.layer = "road";
    f.name = r.name;
    f.admin = r.admin;
    f.points = r.points;
    f.attributes = {{"ENM", r.english}, {"OWN", owner(r.admin)}};
    VN_RETURN_IF_FAILED(out.source.WriteLine(FeatureLine(f)));
  }
  for (const Crossroad& c : crossroads) {
    // One record on each of the two roads, the other its crossing road.
    for (int side = 0; side < 2; ++side) {
      const Road& on = roads[side == 0 ? c.road : c.crossing];
      const Road& crossing = roads[side == 0 ? c.crossing : c.road];
      FeatureRecord f;
      f.layer = "crossroad";
      f.name = on.name;
      f.admin = c.admin;
      f.points = {c.at};
      f.attributes = {{"ENM", on.english},
                      {"OWN", owner(c.admin)},
                      {"xrd", crossing.name},
                      {"exrd", crossing.english}};
      VN_RETURN_IF_FAILED(out.source.WriteLine(FeatureLine(f)));
    }
  }
  for (const PoiCandidate& p : pois)
    VN_RETURN_IF_FAILED(out.source.WriteLine(FeatureLine(p.record)));
  VN_RETURN_IF_FAILED(out.buildConfig.WriteLine(BuildConfigText(config)));
  VN_RETURN_IF_FAILED(out.buildConfig.Commit());
  return out.source.Commit();
}

// A library's message without its closing full stop, to go inside ours.
std::string Sentence(std::string text) {
  while (!text.empty() && (text.back() == '.' || text.back() == '\n')) text.pop_back();
  return text;
}

std::string Count(uint64_t n, const char* what) { return std::to_string(n) + " " + what; }

}  // namespace

std::string BuildConfigPathFor(const std::string& source) {
  const std::string ending = ".jsonl";
  if (source.size() > ending.size() &&
      source.compare(source.size() - ending.size(), ending.size(), ending) == 0) {
    return source.substr(0, source.size() - ending.size()) + ".config.json";
  }
  return source + ".config.json";
}

ImportSummary ImportOsmFile(const std::string& input, const std::string& output,
                            const ImportOptions& options) {
  ImportSummary summary;
  const ImportConfig& config = options.config;
  auto say = [&options](const std::string& line) {
    if (options.progress) options.progress(line);
  };
  auto bytes = [&options](const osmium::io::Reader& reader) {
    if (options.bytes) options.bytes(reader.offset(), reader.file_size());
  };
  try {
    const osmium::io::File file(input);
    if (file.format() == osmium::io::file_format::unknown) {
      summary.error = input +
                      ": of no format the importer reads (.osm, .osm.bz2, .osm.gz, .osm.pbf, "
                      ".pbf, .opl)";
      return summary;
    }
    osmium::area::Assembler::config_type assembler;
    assembler.create_empty_areas = true;  // told apart from good ones, and reported
    osmium::TagsFilter filter{false};
    filter.add_rule(true, "boundary", "administrative");
    for (const std::string& key : config.categoryKeys)
      filter.add_rule(true, osmium::TagMatcher{key});
    AreaManager areaManager{assembler, filter};

    // Pass 1: the relations whose member ways the second pass collects.
    {
      osmium::io::Reader reader{file, osmium::osm_entity_bits::relation};
      while (osmium::memory::Buffer buffer = reader.read()) {
        osmium::apply(buffer, areaManager);
        bytes(reader);
      }
      reader.close();
    }
    areaManager.prepare_for_lookup();
    say("pass 1: " + Count(areaManager.relations_database().count_relations(),
                           "boundary and multipolygon relations"));

    // Pass 2: node locations, features, and the areas as their ways come.
    std::unique_ptr<LocationIndex> index =
        osmium::index::MapFactory<osmium::unsigned_object_id_type, osmium::Location>::instance()
            .create_map(options.locationIndex);
    LocationHandler locations{*index};
    locations.ignore_errors();
    Collector collector(config, summary.notes);
    {
      osmium::io::Reader reader{file, osmium::osm_entity_bits::node | osmium::osm_entity_bits::way};
      auto areaHandler = areaManager.handler(
          [&collector](osmium::memory::Buffer&& areas) { osmium::apply(areas, collector); });
      while (osmium::memory::Buffer buffer = reader.read()) {
        osmium::apply(buffer, locations, collector, areaHandler);
        bytes(reader);
      }
      reader.close();
    }
    areaManager.for_each_incomplete_relation([&](const osmium::relations::RelationHandle& r) {
      const osmium::TagList& tags = r->tags();
      auto lookup = [&tags](const char* key) { return tags.get_value_by_key(key); };
      size_t missing = 0;
      for (const osmium::RelationMember& m : r->members()) {
        if (m.type() == osmium::item_type::way && areaManager.get_member_way(m.ref()) == nullptr)
          ++missing;
      }
      summary.notes.push_back(Describe("relation", r->id(), FirstTag(config.nameTags, lookup)) +
                              ": " + std::to_string(missing) + " of its " +
                              std::to_string(r->members().size()) +
                              " members are not in the file: left out");
    });
    if (collector.waysWithoutLocations > 0) {
      summary.notes.push_back(Count(collector.waysWithoutLocations, "ways") +
                              " have no node in the file: left out");
    }
    say("pass 2: " + Count(collector.boundaries.size(), "boundaries, ") +
        Count(collector.roadWays.size(), "named road ways, ") +
        Count(collector.pois.size(), "points of interest"));

    // Placing: areas in their parents, features in the deepest area.
    std::vector<ImportedArea> areas =
        MakeAreas(std::move(collector.boundaries), config, summary.notes);
    AssignParents(areas);
    const AreaLocator locator(areas);
    std::vector<RoadWay>& ways = collector.roadWays;
    for (RoadWay& w : ways) w.admin = locator.CodeAt(w.points[w.points.size() / 2]);
    const std::vector<Road> roads = JoinRoads(ways);
    const std::vector<Crossroad> crossroads =
        FindCrossroads(ways, roads, [&locator](const Point& p) { return locator.CodeAt(p); });
    std::vector<PoiCandidate>& pois = collector.pois;
    std::sort(pois.begin(), pois.end(), [](const PoiCandidate& a, const PoiCandidate& b) {
      return a.kind != b.kind ? a.kind < b.kind : a.id < b.id;
    });
    ImportCounts& counts = summary.counts;
    for (PoiCandidate& p : pois) {
      p.record.admin = locator.CodeAt(p.record.points[0]);
      ++(p.kind == 0 ? counts.poiNodes : p.kind == 1 ? counts.poiWays : counts.poiAreas);
    }
    counts.areas = areas.size();
    counts.roads = roads.size();
    counts.roadWays = ways.size();
    counts.crossroads = crossroads.size();
    if (counts.areas == 0 && counts.Features() == 0) {
      summary.error = input + ": no boundary, named road or point of interest to import";
      return summary;
    }
    summary.buildConfigPath = BuildConfigPathFor(output);
    const VnBase::Status written =
        WriteOutput(areas, roads, crossroads, pois, config, output, summary.buildConfigPath);
    if (!written.ok()) {
      summary.error = written.ToString();
      return summary;
    }
  } catch (const osmium::pbf_error& e) {
    summary.error = input + ": damaged or truncated (" + Sentence(e.what()) + ")";
    return summary;
  } catch (const std::exception& e) {
    summary.error = input + ": " + Sentence(e.what());
    return summary;
  }
  summary.ok = true;
  return summary;
}

}  // namespace Importer
