// The fixture's feature attribute reader over its feature index file and
// map data: the data source of the suffix index and pad targets.
#ifndef VN_FUZZ_FIXTURE_SOURCE_H_
#define VN_FUZZ_FIXTURE_SOURCE_H_

#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "mapdata/map_file_set.h"
#include "mapdata/query_data_reader.h"

namespace vnfuzz {

inline Query::QueryDataReader& FixtureSource() {
  static Query::QueryDataReader* reader = [] {
    const std::string dir = FixtureIndex();
    if (!Query::GlobalMapFiles().UseMapFiles(PathIn(dir, Query::IndexFile::kPoiMapData).c_str()))
      std::abort();
    auto* r = new Query::QueryDataReader();
    if (!r->OpenFeatureIndex(PathIn(dir, Query::IndexFile::kPoiFeatureIndex).c_str()).ok())
      std::abort();
    r->mapFiles = &Query::GlobalMapFiles();
    return r;
  }();
  return *reader;
}

}  // namespace vnfuzz

#endif  // VN_FUZZ_FIXTURE_SOURCE_H_
