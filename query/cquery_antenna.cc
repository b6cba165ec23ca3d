#include "query/cquery_antenna.h"

#include <cstring>

#include "platform/qdx_files.h"
#include "platform/qdx_reader.h"

namespace {

// Copies at most `field` bytes of `path` (up to its terminator) into
// `buffer` and terminates it; `buffer` holds at least field + 1 bytes.
void CopyPath(const char* path, size_t field, char* buffer) {
  size_t n = 0;
  if (path != nullptr) {
    const void* end = std::memchr(path, 0, field);
    n = end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - path) : field;
    std::memcpy(buffer, path, n);
  }
  buffer[n] = 0;
}

}  // namespace

CQueryAntenna::~CQueryAntenna() {
  Close();
  Release();
}

void CQueryAntenna::Release() {
  geocoder.Destroy();
  roam.Destroy();
  mapReader.Destroy();
  if (reader != nullptr) QdxReaderDestroy(reader);
  if (files != nullptr) QdxFilesDestroy(files);
  reader = nullptr;
  files = nullptr;
}

void CQueryAntenna::Close() { Release(); }

bool CQueryAntenna::Open(const char* mapPath, const char* roamPath, const char* configPath) {
  static_assert(kMapPathBuffer > kPathField, "the map path buffer holds a whole field");
  Close();
  files = QdxFilesCreate();
  if (files == nullptr) return false;

  char mapCopy[kMapPathBuffer];
  char roamCopy[kPathField + 1];
  char configCopy[kPathField + 1];
  CopyPath(mapPath, kPathField, mapCopy);
  CopyPath(roamPath, kPathField, roamCopy);
  CopyPath(configPath, kPathField, configCopy);

  if (QdxCfgConfigFilesHandle(mapCopy, files, configCopy) == 0) {
    Close();
    return false;
  }
  reader = QdxReaderCreate(files);
  if (reader == nullptr) {
    Close();
    return false;
  }
  // The map file set and the feature reader stay held until the next
  // Close, Open or the destructor.
  if (mapReader.Create(files) == 0) return false;
  if (roam.Create(files, mapCopy, roamCopy) == 0) {
    Close();
    return false;
  }
  if (geocoder.Create(reader, mapCopy, roam.Handle()) == 0) {
    Close();
    return false;
  }
  return true;
}
