#include "kpad/index_set_query.h"

#include <cstring>

#include "mapdata/shared_map_files.h"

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

void CloseIndexSet(Query::QueryDataReader& data, KeypadSearch& query,
                   std::shared_ptr<MapFileSet>& mapFiles) {
  query.Close();
  data.Close();
  mapFiles.reset();
}

VnBase::Status OpenIndexSet(Query::QueryDataReader& data, KeypadSearch& query,
                            std::shared_ptr<MapFileSet>& mapFiles, const IndexPaths& paths) {
  // The map data is taken before the old is let go of, so that opening the
  // same file again keeps it open.
  std::shared_ptr<MapFileSet> next;
  const bool terminated = AllTerminated(paths);
  if (terminated) next = AcquireMapFiles(paths.mapFile);
  CloseIndexSet(data, query, mapFiles);
  if (!terminated) return VnBase::Status::InvalidArgument("path without a terminator");
  if (next == nullptr)
    return VnBase::Status::IoError("map data cannot be opened").In(paths.mapFile);
  mapFiles = std::move(next);
  data.mapFiles = mapFiles.get();
  if (!mapFiles->HasReader())
    return VnBase::Status::IoError("map data has no feature reader").In(paths.mapFile);
  VnBase::Status opened = data.OpenFeatureIndex(paths.featureIndexFile);
  if (!opened.ok()) {
    data.mapFiles = nullptr;
    mapFiles.reset();
    return opened;
  }
  opened = query.Open(paths.padFile, paths.suffixIndexFile, &data, paths.areaDataFile);
  if (!opened.ok()) {
    data.Close();
    mapFiles.reset();
  }
  return opened;
}

}  // namespace Internal
}  // namespace Query
