// The small real extracts that Debian packages ship (osmium-tool's
// example, OSMnx's test data; scripts/install-deps.sh test installs them),
// imported with the generic configuration and built. The names to find
// come from a scan of each file of its own, with libosmium, apart from the
// importer: every named road and every named point of interest of the
// configuration's table is found by its English name. Each file is
// skipped with a message when its package is absent.
#include <sys/stat.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <osmium/handler.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/visitor.hpp>

#include "tests/importer/imported_index.h"
#include "tests/support/typed_text_rules.h"

namespace {

using vntest::Search;

struct Extract {
  const char* package;
  const char* path;
};

const Extract kExtracts[] = {
    {"osmium-tool", "/usr/share/doc/osmium-tool/examples/extract-example-config/karlsruhe.osm.bz2"},
    {"python-osmnx-doc",
     "/usr/share/doc/python-osmnx-doc/examples/tests/input_data/West-Oakland.osm.bz2"},
    {"python-osmnx-doc",
     "/usr/share/doc/python-osmnx-doc/examples/tests/input_data/"
     "planet_10.068,48.135_10.071,48.137.osm"},
};

bool Exists(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0;
}

// A named object of the file as the generic configuration reads it: the
// English name it is searched by, and its category (0 for a road).
struct Named {
  std::string shown;  // what the search delivers: name:en, else name
  int category = 0;
  bool operator<(const Named& o) const {
    return shown != o.shown ? shown < o.shown : category < o.category;
  }
};

class NameScan : public osmium::handler::Handler {
 public:
  explicit NameScan(const Importer::ImportConfig& config) : config_(config) {}
  void node(const osmium::Node& n) { Poi(n.tags()); }
  void way(const osmium::Way& w) {
    const char* highway = w.tags()["highway"];
    if (highway == nullptr) return Poi(w.tags());
    for (const std::string& excluded : config_.roadExcluded)
      if (excluded == highway) return;
    if (Name(w.tags()) != nullptr) found.insert({English(w.tags()), 0});
  }
  void relation(const osmium::Relation& r) {
    if (r.tags().has_tag("type", "multipolygon")) Poi(r.tags());
  }

  std::set<Named> found;

 private:
  static const char* Name(const osmium::TagList& tags) {
    const char* name = tags["name"];
    return name != nullptr && *name != '\0' ? name : nullptr;
  }
  static std::string English(const osmium::TagList& tags) {
    const char* en = tags["name:en"];
    return en != nullptr && *en != '\0' ? en : Name(tags);
  }
  void Poi(const osmium::TagList& tags) {
    if (Name(tags) == nullptr || tags.has_tag("boundary", "administrative")) return;
    for (const std::string& key : config_.categoryKeys) {
      const char* value = tags[key.c_str()];
      if (value == nullptr) continue;
      auto code = config_.categories.find(key + "=" + value);
      if (code == config_.categories.end()) code = config_.categories.find(key);
      if (code == config_.categories.end()) continue;
      found.insert({English(tags), code->second[1] - '0'});
      return;
    }
  }
  const Importer::ImportConfig& config_;
};

// The first word of a folded name.
std::u16string FirstWord(const std::u16string& folded) {
  return folded.substr(0, folded.find(u' '));
}

TEST(ShippedExtracts, ImportBuildAndFindEveryNamedRoadAndPoint) {
  Importer::ImportConfig config;
  ASSERT_TRUE(Importer::DefaultImportConfig("generic", config).ok());
  for (const Extract& e : kExtracts) {
    SCOPED_TRACE(e.path);
    if (!Exists(e.path)) {
      std::printf("skipped %s: install %s (scripts/install-deps.sh test)\n", e.path, e.package);
      continue;
    }
    vntest::ImportedIndex index(e.path, "generic");
    ASSERT_TRUE(index.Built()) << index.Why();
    const Importer::ImportCounts& c = index.import.counts;
    std::printf(
        "%s: %llu areas, %llu roads from %llu ways, %llu crossroads, %llu points of interest "
        "(%llu nodes, %llu ways, %llu areas), %zu left out\n",
        e.path, static_cast<unsigned long long>(c.areas), static_cast<unsigned long long>(c.roads),
        static_cast<unsigned long long>(c.roadWays), static_cast<unsigned long long>(c.crossroads),
        static_cast<unsigned long long>(c.poiNodes + c.poiWays + c.poiAreas),
        static_cast<unsigned long long>(c.poiNodes), static_cast<unsigned long long>(c.poiWays),
        static_cast<unsigned long long>(c.poiAreas), index.import.notes.size());

    NameScan scan(config);
    osmium::io::Reader reader{std::string(e.path)};
    osmium::apply(reader, scan);
    reader.close();
    EXPECT_FALSE(scan.found.empty());
    for (const Named& n : scan.found) {
      const std::u16string folded = vntest::LatinFold(vntest::Utf16Of(n.shown));
      // English input by a word's start; pinyin input, the prefix generator
      // of the generic configuration, from the name's start.
      for (const auto& key : {std::make_pair(2, FirstWord(folded)), std::make_pair(1, folded)}) {
        SCOPED_TRACE(n.shown + " by input method " + std::to_string(key.first));
        Search s;
        s.type = n.category == 0 ? VN_SEARCH_ROAD : VN_SEARCH_POI;
        if (n.category != 0) s.category = static_cast<short>(n.category);
        s.inputMethod = key.first;
        s.keyword = key.second;
        EXPECT_TRUE(vntest::Holds(vntest::ResultNames(index.Directory(), s), n.shown));
      }
    }
  }
}

}  // namespace
