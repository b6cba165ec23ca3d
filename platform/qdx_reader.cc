#include "platform/qdx_reader.h"

#include <cstring>
#include <new>

#include "platform/qdx_handles.h"
#include "platform/qdx_test_hooks.h"

namespace {

// Copies a text whose length the map data guarantees to fit.
void CopyText(char* to, const char* from) {
  if (to != nullptr) std::memcpy(to, from, std::strlen(from) + 1);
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
  uint32_t f;
  if (!reader->data->FeatureIndex(featureId, f)) return 0;
  const char *k, *c, *v;
  if (!reader->data->Attribute(f, static_cast<uint32_t>(attributeNumber), k, c, v)) return 0;
  CopyText(kind, k);
  CopyText(code, c);
  CopyText(value, v);
  return 1;
}

int QdxFeaturePoints(QDX_READER* reader, _QDX_FEATURE_ID featureId, const tagLonLat*& points) {
  points = nullptr;
  if (reader == nullptr || reader->data == nullptr) return 0;
  uint32_t f;
  if (!reader->data->FeatureIndex(featureId, f)) return 0;
  const uint32_t n = reader->data->PointCount(f);
  if (n == 0) return 0;
  try {
    reader->points.resize(n);
  } catch (...) {
    return 0;
  }
  for (uint32_t i = 0; i < n; ++i) reader->points[i] = reader->data->Point(f, i);
  points = reader->points.data();
  return static_cast<int>(n);
}
