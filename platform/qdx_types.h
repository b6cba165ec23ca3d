// Types shared by the map file, feature reader and map data library
// stand-ins: the opaque handles and the feature identifier.
//
// - QDX_FILES, QDX_READER, QDX_ROAM: opaque handles, created and destroyed
//   only by their libraries (qdx_files.h, qdx_reader.h, velmap_roam.h).
// - _QDX_FEATURE_ID: 16 bytes, copied as a value. A first word of -1 means
//   "no feature". The stand-in fills word 0 with the feature's number in
//   its map data file, word 1 with that file's data stamp and words 2 and 3
//   with 0 (QdxFormat::MakeFeatureId); any other content names no feature
//   and every call given it answers its failure value.
// - Points are tagLonLat (degrees, east and north positive).
#ifndef VN_PLATFORM_QDX_TYPES_H_
#define VN_PLATFORM_QDX_TYPES_H_

#include <cstdint>

#include "platform/lon_lat.h"

struct QDX_FILES;
struct QDX_READER;
struct QDX_ROAM;

struct _QDX_FEATURE_ID {
  int32_t word[4];
};
static_assert(sizeof(_QDX_FEATURE_ID) == 16, "_QDX_FEATURE_ID is 16 bytes");

// True when `id` is the "no feature" value (first word -1).
inline bool QdxIsNoFeature(const _QDX_FEATURE_ID& id) { return id.word[0] == -1; }

#endif  // VN_PLATFORM_QDX_TYPES_H_
