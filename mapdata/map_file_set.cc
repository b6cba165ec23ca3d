/*
 * Keeps one map data file open behind a mutex and answers attribute and first-point reads from it.
 * Calls that use the handles take the mutex themselves, while the functions ending in Locked
 * expect it held already. Opening begins by letting go of whatever was open, so a failed open
 * leaves nothing open rather than the previous map data. The generation counter is atomic and can
 * be read without the mutex.
 */
#include "mapdata/map_file_set.h"

#include <sys/stat.h>

#include "platform/qdx_files.h"
#include "platform/qdx_reader.h"

namespace Query {

namespace {

// The map file library's buffer size for the shared map data.
constexpr int kMapBufferSize = 2048;

GlobalMapFileSet global;

}  // namespace

GlobalMapFileSet& GlobalMapFiles() { return global; }

MapFileSet::~MapFileSet() {
  VnThread::ScopedLock lock(mutex);
  ReleaseLocked();
}

void MapFileSet::ReleaseLocked() {
  // Counts up even when nothing is open, so a failed open changes the generation too.
  generation.fetch_add(1, std::memory_order_acq_rel);
  // The reader goes before the files because it was created from them.
  if (reader != nullptr) QdxReaderDestroy(reader);
  reader = nullptr;
  if (files != nullptr) {
    QdxFilesClearBuffer(files);
    QdxFilesDestroy(files);
  }
  files = nullptr;
}

bool MapFileSet::ReadOneAttribute(const _QDX_FEATURE_ID& featureId, int32_t attributeNumber,
                                  char* kind, char* code, char* value) {
  VnThread::ScopedLock lock(mutex);
  if (reader == nullptr) return false;
  return QdxFeatureOneAttr(reader, featureId, attributeNumber, kind, code, value) != 0;
}

bool MapFileSet::FirstPoint(const _QDX_FEATURE_ID& featureId, tagLonLat& point) {
  VnThread::ScopedLock lock(mutex);
  if (reader == nullptr) return false;
  const tagLonLat* points = nullptr;
  if (QdxFeaturePoints(reader, featureId, points) <= 0 || points == nullptr) return false;
  // The library hands back a pointer, so the point is copied out while the mutex still keeps the
  // handles open.
  point.lon = points[0].lon;
  point.lat = points[0].lat;
  return true;
}

bool MapFileSet::HasReader() {
  VnThread::ScopedLock lock(mutex);
  return reader != nullptr;
}

GlobalMapFileSet::~GlobalMapFileSet() {
  currentPath.clear();
  currentPath.shrink_to_fit();
  // The base destructor releases the handles under the mutex.
}

bool GlobalMapFileSet::OpenLocked(const char* path) {
  ReleaseLocked();
  files = QdxFilesCreate();
  if (files == nullptr) return false;
  if (QdxFilesOpen(files, path, 1) < 0) {
    ReleaseLocked();
    return false;
  }
  QdxFilesSetBufferSize(files, kMapBufferSize, 0);
  reader = QdxReaderCreate(files);
  if (reader == nullptr) {
    ReleaseLocked();
    return false;
  }
  // Second step of a successful open: from 0, the release above made it 1 and this makes it 2.
  generation.fetch_add(1, std::memory_order_acq_rel);
  return true;
}

bool GlobalMapFileSet::OpenMapFiles(const char* path) {
  VnThread::ScopedLock lock(mutex);
  return OpenLocked(path);
}

bool GlobalMapFileSet::UseMapFiles(const char* path) {
  VnThread::ScopedLock lock(mutex);
  if (path == nullptr || *path == 0) {
    currentPath.clear();
    return false;
  }
  // Taken before the open: if the file is replaced in between, the older stamp differs on the next
  // call and the file is opened again.
  const Stamp stamp = StampOf(path);
  // A failed stat gives inode 0, which never counts as the same file.
  if (currentPath == path && stamp == currentStamp && stamp[1] != 0) return true;
  bool opened = false;
  try {
    opened = OpenLocked(path);
    if (opened) {
      currentPath = path;
      currentStamp = stamp;
    }
  } catch (...) {  // no memory for the path: treat as not open
    opened = false;
  }
  if (!opened) {
    ReleaseLocked();
    currentPath.clear();
  }
  return opened;
}

GlobalMapFileSet::Stamp GlobalMapFileSet::StampOf(const char* path) {
  struct stat st;
  if (::stat(path, &st) != 0) return Stamp{};
  return Stamp{static_cast<int64_t>(st.st_dev), static_cast<int64_t>(st.st_ino),
               static_cast<int64_t>(st.st_size), static_cast<int64_t>(st.st_mtim.tv_sec),
               static_cast<int64_t>(st.st_mtim.tv_nsec)};
}

std::string GlobalMapFileSet::CurrentPath() {
  VnThread::ScopedLock lock(mutex);
  return currentPath;
}

}  // namespace Query
