// Map data library stand-in, map extent and areas: Velmap::CRoam, the map's
// extent and the administrative areas stored in the map data file.
//
// Contract:
// - Create(files, path, otherPath): answers from the map data that `files`
//   has open. `path` (the map data path) and `otherPath` (the settings'
//   roamPath) are not read and may be null or empty: the map data comes
//   from `files`. Non-zero on success, with a new roam handle kept as the
//   object's first data member (Handle()); 0 for a null handle or one with
//   nothing open, leaving the object not created. Create on a created
//   object replaces its handle.
// - Destroy(): frees the handle; nothing on an object never created or
//   already destroyed. The destructor destroys. A geocoder made with the
//   handle must be destroyed before it.
// - Bound(southWest, northEast): the map extent (the smallest box holding
//   every point and every area of the map data; all zero for an empty map).
//   1 on success; 0, corners untouched, when not created.
// - MatchAda(corner1, corner2): the code of the smallest area (by the
//   product of its longitude and latitude spans) whose bounds contain the
//   rectangle of the two corners, borders included, in any corner order.
//   The root, code 0, stands for the map extent and wins over a stored area
//   of the same size; among stored areas of one size the first stored wins.
//   -1 when no area and not the extent contains it, when a corner is not
//   finite, when not created, or when an area record breaks the format or
//   is no longer in the file (each is checked as it is read).
// An object is used by one thread at a time.
#ifndef VN_PLATFORM_VELMAP_ROAM_H_
#define VN_PLATFORM_VELMAP_ROAM_H_

#include "platform/platform_api.h"
#include "platform/qdx_types.h"

namespace Velmap {

class VN_PLATFORM_API CRoam {
 public:
  CRoam();
  ~CRoam();
  CRoam(const CRoam&) = delete;
  CRoam& operator=(const CRoam&) = delete;

  int Create(QDX_FILES* files, const char* path, const char* otherPath);
  void Destroy();
  bool IsCreated() const { return handle_ != nullptr; }
  // The roam handle for CGeocoder::Create; null while not created.
  QDX_ROAM* Handle() const { return handle_; }

  int Bound(tagLonLat& southWest, tagLonLat& northEast);
  int MatchAda(const tagLonLat& corner1, const tagLonLat& corner2);

 private:
  QDX_ROAM* handle_;  // first data member
};

}  // namespace Velmap

#endif  // VN_PLATFORM_VELMAP_ROAM_H_
