// Feature reader library stand-in: attributes and points of the features
// of a map data file, named by their feature IDs (platform/qdx_types.h).
//
// Contract:
// - QdxReaderCreate(files): a reader on the map data that `files` has open
//   (it keeps that map data even if `files` is reopened or destroyed);
//   null when `files` is null or has nothing open, or the reader cannot be
//   made. Destroy it with QdxReaderDestroy, before its files handle.
// - QdxReaderDestroy(reader): frees it; accepts null.
// - QdxFeatureOneAttr(reader, id, n, kind, code, value): attribute number n
//   (0, 1, ... in stored order) of the feature. On success answers 1 and
//   copies kind (at most 5 bytes), code (at most 20) and value (at most
//   300), each NUL-terminated, into buffers of at least 6, 21 and 301 bytes;
//   a null buffer is skipped. Answers 0, writing nothing, for a null
//   reader, an ID that names no feature of the reader's file (the "no
//   feature" ID included), or n negative or not below the feature's
//   attribute count, or when the feature's record, the attribute record or
//   one of its texts breaks the format or is no longer in the file (each is
//   checked as it is read); callers count n up from 0 and stop at the
//   first 0.
// - QdxFeaturePoints(reader, id, points): the feature's point count; sets
//   `points` to an array of that many points owned by the reader, valid
//   until the next QdxFeaturePoints on the same reader or its destruction.
//   Every point delivered is valid (finite, -180 < lon < 180, -90 < lat <
//   90). 0 with `points` null when the reader or ID is bad, the feature has
//   no points, its record or a point breaks the format or is no longer in
//   the file, or memory runs out.
// A reader is used by one thread at a time.
#ifndef VN_PLATFORM_QDX_READER_H_
#define VN_PLATFORM_QDX_READER_H_

#include "platform/platform_api.h"
#include "platform/qdx_types.h"

VN_PLATFORM_API QDX_READER* QdxReaderCreate(QDX_FILES* files);
VN_PLATFORM_API void QdxReaderDestroy(QDX_READER* reader);
VN_PLATFORM_API int QdxFeatureOneAttr(QDX_READER* reader, _QDX_FEATURE_ID featureId,
                                      int attributeNumber, char* kind, char* code, char* value);
VN_PLATFORM_API int QdxFeaturePoints(QDX_READER* reader, _QDX_FEATURE_ID featureId,
                                     const tagLonLat*& points);

#endif  // VN_PLATFORM_QDX_READER_H_
