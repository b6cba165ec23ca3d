#include "kpad/index_set_query.h"

#include <cstring>

#include "mapdata/data_set.h"
#include "mapdata/map_file_set.h"

namespace Query {
namespace Internal {
namespace {

bool Terminated(const char (&entry)[kIndexPathSize]) {
  return std::memchr(entry, 0, kIndexPathSize) != nullptr;
}

// Every entry is read only up to its terminator; an entry without one
// within its 257 bytes names no file this record can hold.
bool AllTerminated(const IndexPaths& paths) {
  return Terminated(paths.mapFile) && Terminated(paths.featureIndexFile) &&
         Terminated(paths.areaDataFile) && Terminated(paths.suffixIndexFile) &&
         Terminated(paths.rankFile) && Terminated(paths.padFile);
}

}  // namespace

void CloseIndexSet(Query::QueryDataReader& data, KeypadSearch& query) {
  query.Close();
  data.Close();
}

VnBase::Status OpenIndexSet(Query::QueryDataReader& data, KeypadSearch& query,
                            const IndexPaths& paths) {
  CloseIndexSet(data, query);
  if (!AllTerminated(paths)) return VnBase::Status::InvalidArgument("path without a terminator");
  GlobalMapFileSet& mapFiles = GlobalMapFiles();
  if (!mapFiles.UseMapFiles(paths.mapFile))
    return VnBase::Status::IoError("map data cannot be opened").In(paths.mapFile);
  Utility::LoadGlobalDataSet(paths.areaDataFile);
  data.mapFiles = &mapFiles;
  if (!mapFiles.HasReader())
    return VnBase::Status::IoError("map data has no feature reader").In(paths.mapFile);
  VnBase::Status opened = data.OpenFeatureIndex(paths.featureIndexFile);
  if (!opened.ok()) {
    data.mapFiles = nullptr;
    return opened;
  }
  opened = query.Open(paths.padFile, paths.suffixIndexFile, &data, paths.areaDataFile);
  if (!opened.ok()) data.Close();
  return opened;
}

}  // namespace Internal
}  // namespace Query
