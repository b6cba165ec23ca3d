// Map data library stand-in, searches in a box: Velmap::CGeocoder, name
// searches and object listings in a box, and the type names that select
// objects.
//
// Type names. Group '0' lists the point-of-interest categories: type name
// number c names category c (0 to 36), the numbering of the category masks
// of the feature index files. Group '1' lists the road classes: its first
// name selects every road, name number k (k >= 1) the roads of class k.
// With type '0' a category name selects that category's points of
// interest; with type '1' a road class name selects those roads; an empty
// (or null) type name selects every object, whatever the type. A non-empty
// name unknown in the group of the type, or a non-empty name with a type
// other than '0' and '1', starts no search.
//
// Contract:
// - Create(reader, path, roam): searches the map data of `reader` (kept
//   even if the reader is destroyed). `path` (the map data path) and
//   `roam` are not read and may be null. Non-zero on success; 0 for a null
//   reader, leaving the object not created.
// - Destroy(): ends any search and undoes Create; nothing on an object
//   never created or already destroyed. The destructor destroys.
// - StartListObject(type, typeName, southWest, northEast, second): starts a
//   listing of the objects selected by type and type name whose position
//   (first point) lies in the box, borders included. A box whose south-west
//   longitude is greater than its north-east one crosses the 180th
//   meridian and covers both sides; one whose south-west latitude is
//   greater than its north-east one is empty. `second` is not read.
//   Non-zero when the search started; 0 when not created, a corner is not
//   finite, the type name is refused (above), memory runs out, or a grid
//   cell of the box, a feature listed there or (with a keyword) its name
//   breaks the format or is no longer in the file (each is checked as it
//   is read). Objects without points are never listed.
// - StartFuzzySearch(type, typeName, southWest, northEast, keyword, second):
//   the same, keeping only objects whose name contains `keyword` (a text
//   in the map data's code page) as a run of bytes, ASCII letters compared
//   without regard to case; a null or empty keyword keeps every object. In
//   a multibyte code page this may keep a name in which the run straddles
//   characters; callers that need characters confirm the match.
// - NextListObject / NextFuzzyName(name, size, position, featureId): the
//   next object of the search that the matching Start began: its name
//   (NUL-terminated, cut to size - 1 bytes), position and feature ID.
//   Non-zero while they deliver; 0, writing nothing, when the search has
//   ended, none of that kind is running, `name` is null or size < 1, or
//   the object can no longer be read (the file changed since the start:
//   the search ends).
//   The order of delivery is not specified.
// - GetTypeName(group): starts listing the type names of group '0' or '1';
//   non-zero then, 0 for another group or when not created.
//   NextTypeName(buffer, size): the next name (NUL-terminated, cut to
//   size - 1 bytes); 0 at the end, before a GetTypeName, for a null buffer
//   or size < 1. The type name listing is independent of the searches.
// - Clear(): ends the current search (a later Next answers 0).
// The type arguments are characters; the overloads taking a text read only
// its first character (a null text is refused).
// An object holds the state of one search and is used by one thread at a
// time.
#ifndef VN_PLATFORM_VELMAP_GEOCODER_H_
#define VN_PLATFORM_VELMAP_GEOCODER_H_

#include "platform/platform_api.h"
#include "platform/qdx_types.h"

namespace Velmap {

class VN_PLATFORM_API CGeocoder {
 public:
  CGeocoder();
  ~CGeocoder();
  CGeocoder(const CGeocoder&) = delete;
  CGeocoder& operator=(const CGeocoder&) = delete;

  int Create(QDX_READER* reader, const char* path, QDX_ROAM* roam);
  void Destroy();
  bool IsCreated() const { return state_ != nullptr; }

  int StartFuzzySearch(char type, const char* typeName, const tagLonLat& southWest,
                       const tagLonLat& northEast, const char* keyword, const char* second);
  int StartFuzzySearch(const char* type, const char* typeName, const tagLonLat& southWest,
                       const tagLonLat& northEast, const char* keyword, const char* second);
  int NextFuzzyName(char* name, int size, tagLonLat& position, _QDX_FEATURE_ID& featureId);

  int StartListObject(char type, const char* typeName, const tagLonLat& southWest,
                      const tagLonLat& northEast, const char* second);
  int StartListObject(const char* type, const char* typeName, const tagLonLat& southWest,
                      const tagLonLat& northEast, const char* second);
  int NextListObject(char* name, int size, tagLonLat& position, _QDX_FEATURE_ID& featureId);

  int GetTypeName(char group);
  int GetTypeName(const char* group);
  int NextTypeName(char* buffer, int size);

  void Clear();

 private:
  struct State;
  int Start(int kind, char type, const char* typeName, const tagLonLat& southWest,
            const tagLonLat& northEast, const char* keyword);
  int Next(int kind, char* name, int size, tagLonLat& position, _QDX_FEATURE_ID& featureId);

  State* state_;  // null while not created
};

}  // namespace Velmap

#endif  // VN_PLATFORM_VELMAP_GEOCODER_H_
