// The position record of the map libraries: a geographic position in
// degrees, east and north positive (points of features, corners of boxes).
//
// The framework owns this record; the public header velnar/vnsearch.h
// states it again for the library's callers, because it stands alone when
// installed. The two statements are token for token the same and whichever
// a file includes first defines the record (VN_TAG_LON_LAT_DEFINED); both
// check its layout: 16 bytes, aligned to 8, lat at offset 8, on every
// target.
#ifndef VN_PLATFORM_LON_LAT_H_
#define VN_PLATFORM_LON_LAT_H_

#include <cstddef>

#ifndef VN_TAG_LON_LAT_DEFINED
#define VN_TAG_LON_LAT_DEFINED
struct alignas(8) tagLonLat {
  double lon;
  double lat;
};
#endif

static_assert(sizeof(tagLonLat) == 16 && alignof(tagLonLat) == 8, "tagLonLat");
static_assert(offsetof(tagLonLat, lon) == 0 && offsetof(tagLonLat, lat) == 8, "tagLonLat fields");

#endif  // VN_PLATFORM_LON_LAT_H_
