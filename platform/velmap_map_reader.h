// Map data library stand-in, feature attributes: Velmap::CMapReader, the
// attributes of features by number or by code.
//
// Contract:
// - Create(files): reads from the map data that `files` has open (kept
//   even if `files` is reopened or destroyed). Non-zero on success; 0 for a
//   null handle, a handle with nothing open, or no memory, leaving the
//   object not created. Create on a created object replaces its map data.
// - Destroy(): undoes Create; does nothing on an object never created or
//   already destroyed. The destructor destroys.
// - FeatureOneAttr(id, n, kind, code, value): attribute number n of the
//   feature into buffers of at least 6, 21 and 301 bytes (null buffers are
//   skipped), as QdxFeatureOneAttr (platform/qdx_reader.h). Answers 1 on
//   success; -1, writing nothing, when the object is not created, the ID
//   names no feature or the feature has no attribute n (or it cannot be
//   read, as QdxFeatureOneAttr).
// - FeatureOneAttr(id, name, buffer, size): the value of the feature's
//   first attribute whose code equals `name` (ASCII letter case ignored).
//   `size` is the capacity of `buffer` in bytes, terminator included; 0
//   stands for 301, the largest value and its terminator. A longer value
//   is cut to size - 1 bytes. Answers the number of bytes copied (before
//   the terminator); -1, leaving `buffer` untouched, when the object is not
//   created, an argument is null, the ID names no feature or no attribute
//   has that code, or the feature's record or an attribute before the
//   match cannot be read (damaged, or no longer in the file).
// An object is used by one thread at a time.
#ifndef VN_PLATFORM_VELMAP_MAP_READER_H_
#define VN_PLATFORM_VELMAP_MAP_READER_H_

#include "platform/platform_api.h"
#include "platform/qdx_types.h"

namespace Velmap {

class VN_PLATFORM_API CMapReader {
 public:
  CMapReader();
  ~CMapReader();
  CMapReader(const CMapReader&) = delete;
  CMapReader& operator=(const CMapReader&) = delete;

  int Create(QDX_FILES* files);
  void Destroy();
  bool IsCreated() const { return reader_ != nullptr; }

  int FeatureOneAttr(_QDX_FEATURE_ID featureId, int attributeNumber, char* kind, char* code,
                     char* value);
  int FeatureOneAttr(_QDX_FEATURE_ID featureId, const char* attributeName, char* buffer, int size);

 private:
  QDX_READER* reader_;  // own reader; null while not created
};

}  // namespace Velmap

#endif  // VN_PLATFORM_VELMAP_MAP_READER_H_
