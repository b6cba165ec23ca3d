// The importer's entry point: an OpenStreetMap file (.osm, .osm.bz2,
// .osm.gz, .osm.pbf, .opl) read in two passes into a builder source
// (docs/importing-osm.md).
#ifndef VN_IMPORTER_OSM_IMPORT_H_
#define VN_IMPORTER_OSM_IMPORT_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "importer/import_config.h"

namespace Importer {

struct ImportOptions {
  ImportConfig config;
  // The node location index, a libosmium map type ("flex_mem",
  // "sparse_file_array,FILE", "dense_mmap_array", ...).
  std::string locationIndex = "flex_mem";
  // A pass finished, or another line worth showing.
  std::function<void(const std::string&)> progress;
  // Bytes of the input read in the current pass.
  std::function<void(uint64_t done, uint64_t total)> bytes;
};

struct ImportCounts {
  uint64_t areas = 0;
  uint64_t roads = 0;
  uint64_t roadWays = 0;  // the named highway ways they were joined from
  uint64_t crossroads = 0;
  uint64_t poiNodes = 0;
  uint64_t poiWays = 0;
  uint64_t poiAreas = 0;  // multipolygon relations
  uint64_t Features() const { return roads + crossroads + poiNodes + poiWays + poiAreas; }
};

struct ImportSummary {
  bool ok = false;
  std::string error;               // when !ok; nothing was written then
  std::vector<std::string> notes;  // what was left out, and why
  ImportCounts counts;
  std::string buildConfigPath;  // the build configuration written beside the source
};

// The build configuration's path beside `source`: "X.jsonl" gives
// "X.config.json", another name N gives "N.config.json".
std::string BuildConfigPathFor(const std::string& source);

// Reads `input` and writes the source `output` and its build
// configuration (BuildConfigPathFor), each whole or not at all.
ImportSummary ImportOsmFile(const std::string& input, const std::string& output,
                            const ImportOptions& options);

}  // namespace Importer

#endif  // VN_IMPORTER_OSM_IMPORT_H_
