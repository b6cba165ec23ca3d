// The map file sets the process has open, one per file: a keypad search
// takes its map data from here at its start and keeps it until its next
// start, so that a map update installed meanwhile cannot change what its
// name ids read (the new file is another entry, seen at the next start).
//
// AcquireMapFiles(path): the open set of the file now at `path`, shared
// with every holder of the same file (the same path naming the same
// device, inode, size and modification time), else a set opened now. Null
// for a null or empty path, a file that does not open (or has no feature
// reader) and when memory runs out. A file replaced while it was being
// opened is opened once more; when it is replaced again, the set is
// handed out unshared. A set no holder uses any more is closed (its last
// std::shared_ptr gone); the registry keeps only weak references.
//
// FileIdentityOf(path): device, inode, size and modification time (s, ns)
// of the file or directory at `path`; all zero when it cannot be read.
//
// Threads: any thread. The registry's mutex is held for a lookup and the
// open of a missing set; a set serialises its own use (map_file_set.h).
#ifndef VN_MAPDATA_SHARED_MAP_FILES_H_
#define VN_MAPDATA_SHARED_MAP_FILES_H_

#include <array>
#include <cstdint>
#include <memory>

#include "mapdata/map_file_set.h"

namespace Query {

using FileIdentity = std::array<int64_t, 5>;

FileIdentity FileIdentityOf(const char* path);

std::shared_ptr<MapFileSet> AcquireMapFiles(const char* path);

}  // namespace Query

#endif  // VN_MAPDATA_SHARED_MAP_FILES_H_
