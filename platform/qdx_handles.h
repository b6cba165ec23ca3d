// The insides of the opaque handles, shared by the stand-in libraries.
// Internal to libvnplatform.so.
#ifndef VN_PLATFORM_QDX_HANDLES_H_
#define VN_PLATFORM_QDX_HANDLES_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/qdx_map_data.h"

// A map file set: at most one open map data file.
struct QDX_FILES {
  std::shared_ptr<const QdxMapData> data;  // null until opened
  uint32_t bufferSize = 0;                 // recorded, not used
};

// A feature reader on the map data its files had open when it was created.
struct QDX_READER {
  std::shared_ptr<const QdxMapData> data;
  std::vector<tagLonLat> points;  // the array QdxFeaturePoints hands out
  // The last feature record read: callers read a feature's attributes one
  // number at a time.
  uint32_t lastIndex = UINT32_MAX;
  QdxMapData::Feature last;
};

// A roam handle: the map data the roam answers from.
struct QDX_ROAM {
  std::shared_ptr<const QdxMapData> data;
};

#endif  // VN_PLATFORM_QDX_HANDLES_H_
