/*
 * Answers attribute and point queries on a map data file by feature ID. Each query turns the ID
 * into a decoded record through FeatureOf, then reads the attribute or points from the shared map
 * data. The reader keeps the last record and the point array between calls, so calls on one reader
 * change its state.
 */
#include "platform/qdx_reader.h"

#include <cstring>
#include <new>

#include "platform/qdx_handles.h"
#include "platform/qdx_test_hooks.h"

namespace {

// The record of the feature `id` names, from the reader's last one when it
// is the same feature.
bool FeatureOf(QDX_READER* reader, const _QDX_FEATURE_ID& id, QdxMapData::Feature& feature) {
  uint32_t f;
  if (!reader->data->FeatureIndex(id, f)) return false;
  // Counting through a feature's attributes reads its record once. UINT32_MAX means that nothing
  // is kept; it cannot equal `f`, which is below the feature count.
  if (f != reader->lastIndex) {
    if (!reader->data->ReadFeature(f, reader->last)) {
      reader->lastIndex = UINT32_MAX;
      return false;
    }
    reader->lastIndex = f;
  }
  feature = reader->last;
  return true;
}

}  // namespace

QDX_READER* QdxReaderCreate(QDX_FILES* files) {
  if (QdxHookCall(QdxCall::kReaderCreate)) return nullptr;
  if (files == nullptr || files->data == nullptr) return nullptr;
  QDX_READER* reader = new (std::nothrow) QDX_READER;
  if (reader != nullptr) reader->data = files->data;
  return reader;
}

void QdxReaderDestroy(QDX_READER* reader) {
  QdxHookCall(QdxCall::kReaderDestroy);
  delete reader;
}

int QdxFeatureOneAttr(QDX_READER* reader, _QDX_FEATURE_ID featureId, int attributeNumber,
                      char* kind, char* code, char* value) {
  if (reader == nullptr || reader->data == nullptr || attributeNumber < 0) return 0;
  QdxMapData::Feature feature;
  if (!FeatureOf(reader, featureId, feature)) return 0;
  return reader->data->ReadAttribute(feature, static_cast<uint32_t>(attributeNumber), kind, code,
                                     value)
             ? 1
             : 0;
}

int QdxFeaturePoints(QDX_READER* reader, _QDX_FEATURE_ID featureId, const tagLonLat*& points) {
  points = nullptr;
  if (reader == nullptr || reader->data == nullptr) return 0;
  QdxMapData::Feature feature;
  if (!FeatureOf(reader, featureId, feature)) return 0;
  const uint32_t n = feature.pointCount;
  if (n == 0) return 0;
  try {
    reader->points.resize(n);
  } catch (...) {
    return 0;
  }
  // A failure may leave the array partly overwritten, so `points` is set only after every point
  // has been decoded.
  if (!reader->data->ReadPoints(feature, reader->points.data())) return 0;
  points = reader->points.data();
  return static_cast<int>(n);
}
