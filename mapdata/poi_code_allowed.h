// PoiCodeAllowed: whether a point-of-interest category code may appear in
// the results of the geocoder's position searches. Codes of the excluded
// categories ("P901", "P920", "P922", "P902", "P903", "P904", "P500",
// "P999") answer false; every other code, the empty one and null included,
// true. A code matches only when it is exactly those four characters
// followed by its terminator.
// A plain function: any thread.
#ifndef VN_MAPDATA_POI_CODE_ALLOWED_H_
#define VN_MAPDATA_POI_CODE_ALLOWED_H_

namespace Query {

bool PoiCodeAllowed(const char* code);

}  // namespace Query

#endif  // VN_MAPDATA_POI_CODE_ALLOWED_H_
