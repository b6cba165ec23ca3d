// The map file set: one open map data file (a handle of the map file
// library and one of the feature reader library) behind a mutex, through
// which feature attribute readers read attributes and first points.
//
// MapFileSet
// - ReadOneAttribute(id, n, kind, code, value): attribute number n of the
//   feature into buffers of 6, 21 and 301 bytes (QdxFeatureOneAttr). True
//   when it exists; false without a reader handle or when it does not.
// - FirstPoint(id, point): the feature's first point. False, `point`
//   untouched, without a reader handle or when the feature has no points.
// - HasReader(): whether a reader handle is open.
// - Generation(): a number that changes whenever the handles are let go
//   of or opened, so that a caller keeping what it read of a feature can
//   tell that the map data may be another file now.
// Every call holds the set's mutex from before its first handle access to
// after its last, so any thread may call; each call is one attribute.
//
// GlobalMapFileSet adds the path it has open (`currentPath`):
// - OpenMapFiles(path): under the mutex, lets go of the open handles (the
//   reader first, then the files' buffers and the files), creates a files
//   handle, opens `path` (mode 1), sets a buffer size of 2048 and creates
//   the reader. On any failure both handles are released and left null.
//   Does not change currentPath.
// - UseMapFiles(path): null or empty path: forget currentPath and fail.
//   The same path as currentPath: keep the open map data, succeed. Another
//   path: OpenMapFiles; on failure forget currentPath and fail; on success
//   currentPath = path. The whole call holds the mutex.
// GlobalMapFiles() is the process's one global map file set, constructed
// when the library is loaded (nothing open) and destroyed at unload (path
// released, then the handles under the mutex, then the mutex).
// The searches do not use it: each keypad search holds a set of its own
// file (mapdata/shared_map_files.h); the index check and the fuzz targets
// do.
#ifndef VN_MAPDATA_MAP_FILE_SET_H_
#define VN_MAPDATA_MAP_FILE_SET_H_

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/qdx_types.h"
#include "platform/thread.h"

namespace Query {

// Buffer sizes of one attribute: kind, code and value with terminators.
constexpr uint32_t kAttributeKindSize = 6;
constexpr uint32_t kAttributeCodeSize = 21;
constexpr uint32_t kAttributeValueSize = 301;

class MapFileSet {
 public:
  MapFileSet() = default;
  ~MapFileSet();
  MapFileSet(const MapFileSet&) = delete;
  MapFileSet& operator=(const MapFileSet&) = delete;

  bool ReadOneAttribute(const _QDX_FEATURE_ID& featureId, int32_t attributeNumber, char* kind,
                        char* code, char* value);
  bool FirstPoint(const _QDX_FEATURE_ID& featureId, tagLonLat& point);
  bool HasReader();
  uint64_t Generation() const { return generation.load(std::memory_order_acquire); }

 protected:
  // Releases both handles; the caller holds the mutex.
  void ReleaseLocked();

  QDX_FILES* files = nullptr;           // owned; null while closed
  QDX_READER* reader = nullptr;         // owned; null while closed
  std::atomic<uint64_t> generation{0};  // counted up by ReleaseLocked and OpenLocked
  VnThread::FastMutex mutex;
};

class GlobalMapFileSet : public MapFileSet {
 public:
  GlobalMapFileSet() = default;
  ~GlobalMapFileSet();

  bool OpenMapFiles(const char* path);
  // Opens `path` unless it is the file already open: the same path naming
  // the same file (device, inode, size and modification time unchanged), so
  // that map data replaced on disk is opened anew.
  bool UseMapFiles(const char* path);
  // A copy of currentPath, taken under the mutex.
  std::string CurrentPath();

 private:
  bool OpenLocked(const char* path);

  // Device, inode, size, modification time (s, ns) of a file; all 0 when
  // it cannot be read.
  using Stamp = std::array<int64_t, 5>;
  static Stamp StampOf(const char* path);

  std::string currentPath;
  Stamp currentStamp{};
};

GlobalMapFileSet& GlobalMapFiles();

}  // namespace Query

#endif  // VN_MAPDATA_MAP_FILE_SET_H_
