// The check of a whole map data file (FileFormat::kMapData): every record, text
// and grid cell, as docs/formats/map_data.md, "What a reader rejects", lists.
// Stand-in's own API: opening a map data file (QdxFilesOpen) checks its header
// only and each record as it is read, so the index check calls this to refuse a
// damaged file before a search meets it.
//
// Reads only the `size` bytes at `bytes`; thread-safe.
#ifndef VN_PLATFORM_QDX_MAP_DATA_CHECK_H_
#define VN_PLATFORM_QDX_MAP_DATA_CHECK_H_

#include <cstddef>

#include "platform/platform_api.h"

// True when the file content `bytes` (`size` bytes) is a map data file
// that breaks no rule of its format.
VN_PLATFORM_API bool QdxCheckMapData(const void* bytes, size_t size);

#endif  // VN_PLATFORM_QDX_MAP_DATA_CHECK_H_
