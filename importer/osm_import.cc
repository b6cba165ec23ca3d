/*
 * Imports one OpenStreetMap file into a source of area and feature lines and its build
 * configuration. The input is read twice: first the relations, so that the area manager knows
 * which ways to wait for, then nodes and ways, which fill the location index, the collector and
 * the feature store. After that the areas are built, features are placed in them, ways are joined
 * into roads and crossroads are found. These steps must keep their order, since the later ones
 * work on results of the earlier. The output is written last, and exceptions end as an error text
 * in the summary.
 */
#include "importer/osm_import.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <osmium/area/assembler.hpp>
#include <osmium/area/multipolygon_manager.hpp>
#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/index/map/all.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/tags/tags_filter.hpp>
#include <osmium/visitor.hpp>

#include "importer/area_codes.h"
#include "importer/area_locator.h"
#include "importer/feature_store.h"
#include "importer/ordered_lines.h"
#include "importer/osm_collector.h"
#include "importer/pending_file.h"
#include "importer/road_network.h"
#include "importer/scratch_dir.h"
#include "importer/source_lines.h"
#include "importer/text_fit.h"

namespace Importer {
namespace {

using LocationIndex = osmium::index::map::Map<osmium::unsigned_object_id_type, osmium::Location>;
using LocationHandler = osmium::handler::NodeLocationsForWays<LocationIndex>;
using AreaManager = osmium::area::MultipolygonManager<osmium::area::Assembler>;

// The ordered JSON type keeps keys as they are inserted, so codePage stays first and the "build"
// keys follow. The text parsed here was dumped by ParseImportConfig or is the default "{}".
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

// Leaves out the attributes the map data cannot hold, counting them.
void KeepFitting(FeatureRecord& f, uint32_t codePage, uint64_t& dropped) {
  auto& a = f.attributes;
  const auto unfit = [codePage](const std::pair<std::string, std::string>& kv) {
    return !FitsMapData(kv.second, codePage);
  };
  // remove_if moves the fitting attributes to the front in their old order and leaves the rest
  // unspecified, so the tail is counted by its length before it is erased: 3 attributes with 1
  // unfit add 1.
  const auto end = std::remove_if(a.begin(), a.end(), unfit);
  dropped += static_cast<uint64_t>(a.end() - end);
  a.erase(end, a.end());
}

// Writes the records, their texts made on `jobs` threads; `dropped`
// counts the attributes left out.
VnBase::Status WriteOutput(const std::vector<ImportedArea>& areas, const std::vector<Road>& roads,
                           const std::vector<Crossroad>& crossroads, const FeatureStore& store,
                           const std::vector<int32_t>& poiAreas, const ImportConfig& config,
                           unsigned jobs, const std::string& output, const std::string& configPath,
                           uint64_t& dropped) {
  Output out;
  VN_RETURN_IF_FAILED(out.source.Open(output));
  // Both files are opened before a line is written, so a path that cannot be opened fails before
  // the long work.
  VN_RETURN_IF_FAILED(out.buildConfig.Open(configPath));
  for (const ImportedArea& a : areas) VN_RETURN_IF_FAILED(out.source.WriteLine(AreaLine(a)));
  std::map<int32_t, std::string> areaNames;
  for (const ImportedArea& a : areas) areaNames[a.code] = a.name;
  // Every feature carries its area's name (none in the root).
  auto lineOf = [&](FeatureRecord& f, uint64_t& droppedHere) {
    // Runs on several threads at once: it only reads the shared names and configuration, and
    // changes the record and counter its caller passes. OWN is added before KeepFitting, so an
    // area name that does not fit is left out and counted like other attributes.
    auto found = areaNames.find(f.admin);
    if (found != areaNames.end()) f.attributes.emplace_back("OWN", found->second);
    KeepFitting(f, config.codePage, droppedHere);
    return FeatureLine(f);
  };
  VN_RETURN_IF_FAILED(WriteOrderedLines(
      roads.size(), jobs,
      [&](size_t i, std::string& text, uint64_t& droppedHere) {
        const Road& r = roads[i];
        FeatureRecord f;
        f.layer = "road";
        f.name = r.name;
        f.admin = r.admin;
        VN_RETURN_IF_FAILED(store.RoadPoints(r, f.points));
        f.attributes = {{"ENM", r.english}};
        text = lineOf(f, droppedHere);
        return VnBase::Status::Ok();
      },
      out.source, dropped));
  VN_RETURN_IF_FAILED(WriteOrderedLines(
      crossroads.size(), jobs,
      [&](size_t i, std::string& text, uint64_t& droppedHere) {
        // One record on each of the two roads, the other its crossing road.
        const Crossroad& c = crossroads[i];
        // The string may still hold the text of an earlier block, and the loop below only appends.
        text.clear();
        // Where roads A and B meet, side 0 gives a record named A with xrd B, and side 1 one named
        // B with xrd A.
        for (int side = 0; side < 2; ++side) {
          const Road& on = roads[side == 0 ? c.road : c.crossing];
          const Road& crossing = roads[side == 0 ? c.crossing : c.road];
          FeatureRecord f;
          f.layer = "crossroad";
          f.name = on.name;
          f.admin = c.admin;
          f.points = {c.at};
          f.attributes = {{"ENM", on.english}, {"xrd", crossing.name}, {"exrd", crossing.english}};
          // Only between the two records; WriteOrderedLines ends the second one's line.
          if (side == 1) text += '\n';
          text += lineOf(f, droppedHere);
        }
        return VnBase::Status::Ok();
      },
      out.source, dropped));
  VN_RETURN_IF_FAILED(WriteOrderedLines(
      store.pois().size(), jobs,
      [&](size_t i, std::string& text, uint64_t& droppedHere) {
        FeatureRecord f;
        VN_RETURN_IF_FAILED(store.ReadPoi(store.pois()[i], f));
        // poiAreas runs parallel to store.pois(), so the same index serves both.
        f.admin = poiAreas[i];
        text = lineOf(f, droppedHere);
        return VnBase::Status::Ok();
      },
      out.source, dropped));
  VN_RETURN_IF_FAILED(out.buildConfig.WriteLine(BuildConfigText(config)));
  // Both written out before either takes its name, so that a full disk
  // leaves the old pair as it was.
  VN_RETURN_IF_FAILED(out.source.Close());
  VN_RETURN_IF_FAILED(out.buildConfig.Close());
  // The source is committed last, so it takes its name only once its configuration has.
  VN_RETURN_IF_FAILED(out.buildConfig.Commit());
  return out.source.Commit();
}

// A library's message without its closing full stop, to go inside ours.
std::string Sentence(std::string text) {
  while (!text.empty() && (text.back() == '.' || text.back() == '\n')) text.pop_back();
  // "bad block.\n" becomes "bad block"; a text of nothing but stops and line ends becomes empty.
  return text;
}

std::string Count(uint64_t n, const char* what) { return std::to_string(n) + " " + what; }

std::string FormatName(osmium::io::file_format format) {
  switch (format) {
    case osmium::io::file_format::pbf:
      return "pbf";
    case osmium::io::file_format::opl:
      return "opl";
    // Formats without a case of their own count as xml; ImportOsmFile has already turned away the
    // unknown one.
    default:
      return "xml";
  }
}

// A file that cannot be examined counts as 0 bytes, which makes PlanImport choose the index in
// memory.
uint64_t FileBytes(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

}  // namespace

// One thread for every 256 MiB of budget, but no more than the cores: 1 GiB on 8 cores gives 4.
// The lower bound of 1 also covers hardware_concurrency(), which answers 0 when it cannot tell.
unsigned DefaultJobs(uint64_t memoryBudget, unsigned cores) {
  // Each thread keeps tens of megabytes of malloc's memory of its own.
  const uint64_t byBudget = memoryBudget / (uint64_t{256} << 20);
  return static_cast<unsigned>(std::max<uint64_t>(1, std::min<uint64_t>(byBudget, cores)));
}

ImportPlan PlanImport(uint64_t fileBytes, const std::string& format, bool compressed,
                      uint64_t memoryBudget) {
  // Bytes of the file per node, on the low side of what extracts show
  // (the nodes of its ways and the ways themselves included).
  const uint64_t bytesPerNode = compressed ? 6 : format == "pbf" ? 3 : format == "opl" ? 40 : 50;
  // Too few bytes per node means too many nodes, so the estimate errs towards the disk. With a
  // budget of 4 GiB the limit below is 4294967296 / 64 = 67108864 nodes, which a pbf file passes
  // at 3 times as many bytes, 192 MiB. The run length has a floor of 16 nodes, so a tiny budget
  // cannot make it 0.
  const uint64_t nodes = fileBytes / bytesPerNode;
  ImportPlan plan;
  // flex_mem takes 8 to 16 bytes a node; it may have a quarter of the budget.
  plan.locationsOnDisk = nodes > memoryBudget / 4 / 16;
  // A quarter for the road way nodes sorted at a time.
  plan.wayNodeRun = static_cast<size_t>(std::max<uint64_t>(memoryBudget / 4 / sizeof(WayNode), 16));
  return plan;
}

// "map.jsonl" gives "map.config.json" and "map.txt" gives "map.txt.config.json". A name that is
// only ".jsonl" keeps it, since nothing would be left in front.
std::string BuildConfigPathFor(const std::string& source) {
  const std::string ending = ".jsonl";
  if (source.size() > ending.size() &&
      source.compare(source.size() - ending.size(), ending.size(), ending) == 0) {
    return source.substr(0, source.size() - ending.size()) + ".config.json";
  }
  return source + ".config.json";
}

// Failures come back in summary.error, not as exceptions of the standard kind. Notes gathered
// before a failure stay in the summary.
ImportSummary ImportOsmFile(const std::string& input, const std::string& output,
                            const ImportOptions& options) {
  ImportSummary summary;
  const ImportConfig& config = options.config;
  // The callbacks are optional; calling an empty std::function would throw.
  auto say = [&options](const std::string& line) {
    if (options.progress) options.progress(line);
  };
  // Both passes open a reader of their own, so the offset reported runs from the start of the file
  // twice.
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
    // Relations matching no rule are ignored. A rule for a category key accepts any value, because
    // whether the table has a category for it is decided later, in MakePoi.
    osmium::TagsFilter filter{false};
    filter.add_rule(true, "boundary", "administrative");
    for (const std::string& key : config.categoryKeys)
      filter.add_rule(true, osmium::TagMatcher{key});
    AreaManager areaManager{assembler, filter};

    // The temporary files beside the output, gone when the import ends.
    ScratchDir scratch;
    const VnBase::Status made = scratch.Make(output);
    if (!made.ok()) {
      summary.error = made.ToString();
      return summary;
    }
    const bool compressed = file.compression() != osmium::io::file_compression::none;
    const ImportPlan plan =
        PlanImport(FileBytes(input), FormatName(file.format()), compressed, options.memoryBudget);
    std::string locationIndex = options.locationIndex;
    // A location index named in the options wins over the plan, whatever the size of the input.
    if (locationIndex.empty()) {
      locationIndex =
          plan.locationsOnDisk ? "sparse_file_array," + scratch.File("locations") : "flex_mem";
    }
    // Declared after scratch, as the store is, so on every way out both are destroyed before the
    // directory that may hold their files.
    std::unique_ptr<LocationIndex> index;
    // Caught here and not by the handlers at the end, which would blame the input file for a wrong
    // index name.
    try {
      index =
          osmium::index::MapFactory<osmium::unsigned_object_id_type, osmium::Location>::instance()
              .create_map(locationIndex);
    } catch (const osmium::map_factory_error& e) {
      summary.error =
          "node location index \"" + locationIndex + "\": " + Sentence(e.what()) +
          " (flex_mem, sparse_mem_array, sparse_file_array,FILE, dense_file_array,FILE, "
          "...)";
      return summary;
    }
    FeatureStore store(scratch.path(), plan.wayNodeRun);
    const VnBase::Status opened = store.Open();
    if (!opened.ok()) {
      summary.error = opened.ToString();
      return summary;
    }

    // Pass 1: the relations whose member ways the second pass collects.
    {
      osmium::io::Reader reader{file, osmium::osm_entity_bits::relation};
      while (osmium::memory::Buffer buffer = reader.read()) {
        osmium::apply(buffer, areaManager);
        bytes(reader);
      }
      // Closed explicitly because close() can throw a late read error, which the destructor would
      // swallow.
      reader.close();
    }
    // Needed between the passes: the manager looks up member ways in a table that this call sorts.
    areaManager.prepare_for_lookup();
    say("pass 1: " + Count(areaManager.relations_database().count_relations(),
                           "boundary and multipolygon relations"));

    // Pass 2: node locations, features, and the areas as their ways come.
    LocationHandler locations{*index};
    // An extract may cut ways off from some of their nodes. Without this the handler would throw
    // for such a way; with it the node keeps an invalid location, which the collector skips.
    locations.ignore_errors();
    Collector collector(config, store, summary.notes);
    {
      osmium::io::Reader reader{file, osmium::osm_entity_bits::node | osmium::osm_entity_bits::way};
      // Called with finished areas during the pass, so the collector receives them in between
      // nodes and ways.
      auto areaHandler = areaManager.handler(
          [&collector](osmium::memory::Buffer&& areas) { osmium::apply(areas, collector); });
      while (osmium::memory::Buffer buffer = reader.read()) {
        // The order of the handlers matters: locations must fill in a way's nodes before the
        // collector and the area handler see that way. It also relies on the file listing its
        // nodes before its ways.
        osmium::apply(buffer, locations, collector, areaHandler);
        bytes(reader);
      }
      reader.close();
    }
    areaManager.for_each_incomplete_relation([&](const osmium::relations::RelationHandle& r) {
      const osmium::TagList& tags = r->tags();
      auto lookup = [&tags](const char* key) { return tags.get_value_by_key(key); };
      // Only ways are counted as missing, while the total in the note takes in members of every
      // type, nodes and relations too.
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
    // A store failure during the pass does not stop the reading, so it first shows here. Finish
    // must run before ways() is used, since that is what puts them in order by way id.
    VnBase::Status kept = collector.status;
    if (kept.ok()) kept = store.Finish();
    if (!kept.ok()) {
      summary.error = kept.ToString();
      return summary;
    }
    index.reset();  // its file, or its memory, is not needed any more
    say("pass 2: " + Count(collector.boundaries.size(), "boundaries, ") +
        Count(store.roadWayCount(), "named road ways, ") +
        Count(store.poiCount(), "points of interest"));

    // Placing: areas in their parents, features in the deepest area.
    std::vector<ImportedArea> areas =
        AreasOfBoundaries(std::move(collector.boundaries), config, summary.notes);
    AssignParents(areas);
    const AreaLocator locator(areas);
    std::vector<WayName>& ways = store.ways();
    // A way belongs wholly to the area of its middle point, even if it crosses a border. This must
    // come before JoinWays, which is given the ways with their areas.
    for (size_t w = 0; w < ways.size(); ++w) ways[w].admin = locator.CodeAt(store.wayMiddles()[w]);
    std::vector<WayNode> shared;
    const VnBase::Status sorted = store.SharedNodes(shared);
    if (!sorted.ok()) {
      summary.error = sorted.ToString();
      return summary;
    }
    std::vector<size_t> roadOfWay;
    // The callback given to JoinWays returns nothing, so the first failed read is kept here, and
    // the roads are used only after it has been checked.
    VnBase::Status reread = VnBase::Status::Ok();
    const std::vector<Road> roads = JoinWays(
        ways, shared,
        [&store, &reread](size_t w, std::vector<Point>& points) {
          const VnBase::Status s = store.WayPoints(w, points);
          if (!s.ok() && reread.ok()) reread = s;
        },
        roadOfWay);
    if (!reread.ok()) {
      summary.error = reread.ToString();
      return summary;
    }
    // Needs roadOfWay, which JoinWays has filled, to get from the ways at a shared node to their
    // roads.
    const std::vector<Crossroad> crossroads = CrossroadsAt(
        shared, roadOfWay, roads, [&locator](const Point& p) { return locator.CodeAt(p); });
    // Assigning an empty vector gives the memory back before the output is made; clear() would
    // keep the capacity.
    shared = std::vector<WayNode>();
    ImportCounts& counts = summary.counts;
    std::vector<int32_t> poiAreas;
    poiAreas.reserve(store.pois().size());
    // One entry per point of interest, in the store's order, because WriteOutput finds the area by
    // the same index.
    for (const FeatureStore::PoiEntry& p : store.pois()) {
      poiAreas.push_back(locator.CodeAt(p.at));
      ++(p.kind == 0 ? counts.poiNodes : p.kind == 1 ? counts.poiWays : counts.poiAreas);
    }
    counts.areas = areas.size();
    counts.roads = roads.size();
    counts.roadWays = ways.size();
    counts.crossroads = crossroads.size();
    // Tested before WriteOutput opens anything, so an input with nothing to import leaves an
    // earlier output alone.
    if (counts.areas == 0 && counts.Features() == 0) {
      summary.error = input + ": no boundary, named road or point of interest to import";
      return summary;
    }
    summary.buildConfigPath = BuildConfigPathFor(output);
    uint64_t dropped = 0;
    const unsigned jobs =
        options.jobs > 0 ? options.jobs
                         : DefaultJobs(options.memoryBudget, std::thread::hardware_concurrency());
    const VnBase::Status written = WriteOutput(areas, roads, crossroads, store, poiAreas, config,
                                               jobs, output, summary.buildConfigPath, dropped);
    if (!written.ok()) {
      summary.error = written.ToString();
      return summary;
    }
    if (dropped > 0) {
      summary.notes.push_back(Count(dropped, "attribute texts") +
                              " that the map data's code page cannot hold in 255 bytes: left "
                              "out, their features kept");
    }
  } catch (const osmium::pbf_error& e) {
    // This handler must stand before the general one: pbf_error is a std::exception too, and the
    // first handler that matches is taken.
    summary.error = input + ": damaged or truncated (" + Sentence(e.what()) + ")";
    return summary;
  } catch (const std::exception& e) {
    summary.error = input + ": " + Sentence(e.what());
    return summary;
  }
  // Reached only when both output files have been committed; the returns above leave ok unset.
  summary.ok = true;
  return summary;
}

}  // namespace Importer
