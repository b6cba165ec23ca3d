// The map data stand-in (IndexFile::kPoiMapData): the whole-file check, opening
// the file (which checks its header; a file the whole check accepts must open),
// the attributes and points of the first features, listing and name searches
// over the whole map and the type names. Input: the file.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/qdx_files.h"
#include "platform/qdx_map_data_check.h"
#include "platform/qdx_reader.h"
#include "platform/velmap_geocoder.h"
#include "platform/velmap_map_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path =
      vnfuzz::PathIn(vnfuzz::ScratchDir(), Query::IndexFile::kPoiMapData);
  if (!vnfuzz::WriteFileAtomically(path, data, size)) return 0;
  const bool whole = QdxCheckMapData(data, size);
  QDX_FILES* files = QdxFilesCreate();
  if (QdxFilesOpen(files, path.c_str(), 1) != 0) {
    if (whole) __builtin_trap();  // the open refuses only what the check refuses
    QdxFilesDestroy(files);
    return 0;
  }
  int32_t stamp = 0;
  if (size >= 16) std::memcpy(&stamp, data + 12, 4);
  QDX_READER* reader = QdxReaderCreate(files);
  char kind[6], code[21], value[301];
  for (int32_t f = -1; f < 64; ++f) {
    const _QDX_FEATURE_ID id{{f, stamp, 0, 0}};
    for (int n = 0; n < 100 && QdxFeatureOneAttr(reader, id, n, kind, code, value) == 1; ++n) {
      if (std::memchr(value, 0, sizeof value) == nullptr) __builtin_trap();
    }
    const tagLonLat* points = nullptr;
    const int count = QdxFeaturePoints(reader, id, points);
    for (int i = 0; i < count; ++i)
      if (!(points[i].lon > -180 && points[i].lon < 180 && points[i].lat > -90 &&
            points[i].lat < 90))
        __builtin_trap();
  }
  Velmap::CMapReader mapReader;
  if (mapReader.Create(files)) {
    char buffer[32];
    mapReader.FeatureOneAttr(_QDX_FEATURE_ID{{0, stamp, 0, 0}}, "pnm", buffer, sizeof buffer);
  }
  Velmap::CGeocoder geocoder;
  if (geocoder.Create(reader, path.c_str(), nullptr)) {
    const tagLonLat sw{-179.9, -89.9}, ne{179.9, 89.9};
    char name[64];
    tagLonLat at{};
    _QDX_FEATURE_ID found{};
    if (geocoder.StartListObject('0', "", sw, ne, nullptr))
      for (int i = 0; i < 200 && geocoder.NextListObject(name, sizeof name, at, found); ++i) {
      }
    if (geocoder.StartFuzzySearch('2', "", sw, ne, "a", nullptr))
      for (int i = 0; i < 200 && geocoder.NextFuzzyName(name, sizeof name, at, found); ++i) {
      }
    for (char group : {'0', '1'}) {
      geocoder.GetTypeName(group);
      for (int i = 0; i < 100 && geocoder.NextTypeName(name, sizeof name); ++i) {
      }
    }
    geocoder.Destroy();
  }
  mapReader.Destroy();
  QdxReaderDestroy(reader);
  QdxFilesDestroy(files);
  return 0;
}
