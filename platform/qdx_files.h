// Map file library stand-in: a map file set handle opens one map data file
// (FileFormat::kMapData, docs/formats/map_data.md).
//
// Contract:
// - QdxFilesCreate(): a new handle with nothing open; null when it cannot
//   be made. The caller destroys it with QdxFilesDestroy.
// - QdxFilesOpen(files, path, mode): opens the map data file `path`; mode 1
//   (read) is the only mode. Whatever the handle had open is let go first.
//   0 on success; -1 for a null handle or path or another mode; -2 when the
//   file cannot be opened or its header, table bounds, grid ends or type
//   names break the format (the other records are checked as they are
//   read; QdxCheckMapData checks a whole file). After a
//   failure the handle has nothing open. On success the file's code page
//   becomes the current one of the code page library (SetCurrentCodePage),
//   so GetCodePage() reports the code page of the most recently opened map
//   data file.
// - QdxFilesSetBufferSize(files, size, flags): recorded only (the map data
//   is read through the process's one block cache, of a fixed size). 0, or -1 for a null handle.
// - QdxCfgConfigFilesHandle(path, files, configPath): configures the set on
//   the map data path `path`: the same as QdxFilesOpen(files, path, 1).
//   `configPath` (the settings' configPath) is not read and may be null or
//   empty. 1 on success, 0 on failure.
// - QdxFilesClearBuffer(files): nothing to clear; accepts null.
// - QdxFilesDestroy(files): frees the handle; accepts null. Readers and roam
//   objects made from it keep their map data until they are destroyed.
// A handle is used by one thread at a time; different handles (even on the
// same file) may be used by different threads at the same time.
#ifndef VN_PLATFORM_QDX_FILES_H_
#define VN_PLATFORM_QDX_FILES_H_

#include "platform/platform_api.h"
#include "platform/qdx_types.h"

VN_PLATFORM_API QDX_FILES* QdxFilesCreate();
VN_PLATFORM_API int QdxFilesOpen(QDX_FILES* files, const char* path, int mode);
VN_PLATFORM_API int QdxFilesSetBufferSize(QDX_FILES* files, int size, int flags);
VN_PLATFORM_API int QdxCfgConfigFilesHandle(const char* path, QDX_FILES* files,
                                            const char* configPath);
VN_PLATFORM_API void QdxFilesClearBuffer(QDX_FILES* files);
VN_PLATFORM_API void QdxFilesDestroy(QDX_FILES* files);

#endif  // VN_PLATFORM_QDX_FILES_H_
