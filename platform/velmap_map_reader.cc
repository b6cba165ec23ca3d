/*
 * Attributes are looked up through a reader handle of this object's own, which takes its map data
 * from the files handle given to Create. Lookup by number is passed on to QdxFeatureOneAttr;
 * lookup by code resolves the ID, then scans the feature's attributes in order until a code
 * matches.
 */
#include "platform/velmap_map_reader.h"

#include <cstring>
#include <new>

#include "platform/qdx_handles.h"
#include "platform/qdx_reader.h"
#include "platform/qdx_test_hooks.h"

namespace Velmap {

namespace {

// Attribute values and their terminator.
constexpr int kValueBufferSize = QdxFormat::kMaxValueLength + 1;

bool SameCodeIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
    // Here x equals y, so a zero means both texts ended together; "AB" does not match "ABC",
    // because at the third step 0 differs from 'C'.
    if (x == 0) return true;
  }
}

}  // namespace

CMapReader::CMapReader() : reader_(nullptr) {}

CMapReader::~CMapReader() {
  delete reader_;
  reader_ = nullptr;
}

int CMapReader::Create(QDX_FILES* files) {
  if (QdxHookCall(QdxCall::kMapReaderCreate)) return 0;
  if (files == nullptr || files->data == nullptr) return 0;
  QDX_READER* made = new (std::nothrow) QDX_READER;
  if (made == nullptr) return 0;
  made->data = files->data;
  // As the old reader is deleted only now, a failed Create leaves it usable.
  delete reader_;
  reader_ = made;
  return 1;
}

void CMapReader::Destroy() {
  QdxHookCall(QdxCall::kMapReaderDestroy);
  delete reader_;
  reader_ = nullptr;
}

int CMapReader::FeatureOneAttr(_QDX_FEATURE_ID featureId, int attributeNumber, char* kind,
                               char* code, char* value) {
  if (reader_ == nullptr) return -1;
  return QdxFeatureOneAttr(reader_, featureId, attributeNumber, kind, code, value) != 0 ? 1 : -1;
}

int CMapReader::FeatureOneAttr(_QDX_FEATURE_ID featureId, const char* attributeName, char* buffer,
                               int size) {
  if (reader_ == nullptr || attributeName == nullptr || buffer == nullptr || size < 0) return -1;
  if (size == 0) size = kValueBufferSize;
  uint32_t f;
  QdxMapData::Feature feature;
  if (!reader_->data->FeatureIndex(featureId, f) || !reader_->data->ReadFeature(f, feature)) {
    return -1;
  }
  for (uint32_t i = 0; i < feature.attributeCount; ++i) {
    char code[QdxMapData::kCodeSize], value[QdxMapData::kValueSize];
    if (!reader_->data->ReadAttribute(feature, i, nullptr, code, value)) return -1;
    if (!SameCodeIgnoringCase(code, attributeName)) continue;
    size_t length = std::strlen(value);
    // size is at least 1 here, since 0 was replaced above, so size - 1 cannot wrap. With size 4 a
    // value of 10 bytes is cut to 3, and 3 is returned.
    if (length > size_t(size) - 1) length = size_t(size) - 1;
    std::memcpy(buffer, value, length);
    buffer[length] = 0;
    return static_cast<int>(length);
  }
  return -1;
}

}  // namespace Velmap
