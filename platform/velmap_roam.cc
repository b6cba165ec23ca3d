/*
 * Answers two questions about open map data: its extent, and the smallest area that holds a
 * rectangle. Create puts the file set's data pointer into a new handle, and Bound and MatchAda
 * read through that handle, so neither answers before Create or after Destroy. MatchAda starts
 * with the extent as its candidate, then lets smaller stored areas displace it.
 */
#include "platform/velmap_roam.h"

#include <cmath>
#include <new>

#include "platform/qdx_handles.h"
#include "platform/qdx_test_hooks.h"

namespace Velmap {

namespace {

// Needs lon0 <= lon1 and lat0 <= lat1. Equality passes, so a single point or a rectangle on the
// border is contained.
bool Contains(const tagLonLat& sw, const tagLonLat& ne, double lon0, double lat0, double lon1,
              double lat1) {
  return sw.lon <= lon0 && lon1 <= ne.lon && sw.lat <= lat0 && lat1 <= ne.lat;
}

double Size(const tagLonLat& sw, const tagLonLat& ne) {
  return (ne.lon - sw.lon) * (ne.lat - sw.lat);
}

}  // namespace

CRoam::CRoam() : handle_(nullptr) {}

CRoam::~CRoam() {
  delete handle_;
  handle_ = nullptr;
}

int CRoam::Create(QDX_FILES* files, const char* /*path*/, const char* /*otherPath*/) {
  if (QdxHookCall(QdxCall::kRoamCreate)) return 0;
  if (files == nullptr || files->data == nullptr) return 0;
  QDX_ROAM* made = new (std::nothrow) QDX_ROAM;
  if (made == nullptr) return 0;
  made->data = files->data;
  // Freed only after every failure return, so a failed call keeps the earlier handle. Pointers
  // taken from Handle() before a successful call dangle.
  delete handle_;
  handle_ = made;
  return 1;
}

void CRoam::Destroy() {
  QdxHookCall(QdxCall::kRoamDestroy);
  delete handle_;
  handle_ = nullptr;
}

int CRoam::Bound(tagLonLat& southWest, tagLonLat& northEast) {
  if (handle_ == nullptr) return 0;
  southWest = handle_->data->extentSouthWest();
  northEast = handle_->data->extentNorthEast();
  return 1;
}

int CRoam::MatchAda(const tagLonLat& corner1, const tagLonLat& corner2) {
  if (handle_ == nullptr) return -1;
  // fmin and fmax ignore a NaN operand, so without this check a NaN corner would shrink to the
  // other corner and could match.
  if (!std::isfinite(corner1.lon) || !std::isfinite(corner1.lat) || !std::isfinite(corner2.lon) ||
      !std::isfinite(corner2.lat)) {
    return -1;
  }
  const double lon0 = std::fmin(corner1.lon, corner2.lon);
  const double lon1 = std::fmax(corner1.lon, corner2.lon);
  const double lat0 = std::fmin(corner1.lat, corner2.lat);
  const double lat1 = std::fmax(corner1.lat, corner2.lat);
  const QdxMapData& data = *handle_->data;

  int32_t best = -1;
  double bestSize = 0;
  const tagLonLat sw = data.extentSouthWest(), ne = data.extentNorthEast();
  if (Contains(sw, ne, lon0, lat0, lon1, lat1)) {
    best = 0;
    bestSize = Size(sw, ne);
  }
  const bool read = data.ForEachArea([&](const QdxMapData::Area& a) {
    if (!Contains(a.southWest, a.northEast, lon0, lat0, lon1, lat1)) return;
    const double size = Size(a.southWest, a.northEast);
    // Strictly smaller, so ties keep the earlier find: with an extent of 100, a first area of 20
    // wins and a second of 20 is ignored.
    if (best == -1 || size < bestSize) {
      best = a.code;
      bestSize = size;
    }
  });
  return read ? best : -1;  // a damaged area: no answer rather than a wrong one
}

}  // namespace Velmap
