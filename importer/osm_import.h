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
  // "sparse_file_array,FILE", "dense_mmap_array", ...); empty: chosen by
  // the memory budget (PlanImport).
  std::string locationIndex;
  // What the import may hold in memory besides its per-feature entries
  // (docs/importing-osm.md, "Limits").
  uint64_t memoryBudget = uint64_t{1} << 30;
  // Threads that make the output's lines; 0: DefaultJobs.
  unsigned jobs = 0;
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

// How an import of a file of `fileBytes` bytes in `format` ("pbf", "xml",
// "opl"; `compressed` for .gz and .bz2) keeps to `memoryBudget`.
struct ImportPlan {
  bool locationsOnDisk = false;  // sparse_file_array in the temporary directory
  size_t wayNodeRun = 0;         // road way nodes sorted in memory at a time
};
ImportPlan PlanImport(uint64_t fileBytes, const std::string& format, bool compressed,
                      uint64_t memoryBudget);

// The threads that make the output's lines when ImportOptions::jobs is 0:
// one per 256 MiB of the budget, at least one, at most one per core.
unsigned DefaultJobs(uint64_t memoryBudget, unsigned cores);

// The build configuration's path beside `source`: "X.jsonl" gives
// "X.config.json", another name N gives "N.config.json".
std::string BuildConfigPathFor(const std::string& source);

// Reads `input` and writes the source `output` and its build
// configuration (BuildConfigPathFor), each whole or not at all.
ImportSummary ImportOsmFile(const std::string& input, const std::string& output,
                            const ImportOptions& options);

}  // namespace Importer

#endif  // VN_IMPORTER_OSM_IMPORT_H_
