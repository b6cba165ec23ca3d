// vnsearch: the search library of the navigation framework.
//
// Everything a caller compiles against. A caller creates a search instance
// with VNSearchCreate, hands it settings, area, category and search type
// with the setters, starts a search with VNSearchStartAdvanced (keypad
// searches) or VNSearchLonlatNearestInfo (nearest search), reports keys with
// VNSearchStep and reads the hits with VNSearchGetResult or
// VNSearchGetSingleResult. Position searches (types 3 and 9) run on a worker
// thread and end by posting event 2050 through the framework's event
// library; wait for it before starting another search, resetting or
// destroying the instance.
//
// Records have fixed layouts for a 32-bit little-endian platform; the sizes
// and offsets are checked at compile time below. Wide texts are NUL-terminated
// 16-bit (UTF-16) units; 8-bit texts are NUL-terminated byte strings, result
// texts in the map data's code page.
//
// No function throws. A null handle gives the documented failure value.
#ifndef VELNAR_VNSEARCH_H_
#define VELNAR_VNSEARCH_H_

#include <cstddef>
#include <cstdint>

// The release this header belongs to. CMakeLists.txt reads these lines, so
// the CMake package, vnsearch.pc and the SONAME (libvnsearch.so.MAJOR)
// follow them; the major number changes only when the entry points or the
// records change incompatibly. The string is the three numbers joined by
// dots (the configure step refuses a header where it is not).
#define VNSEARCH_VERSION_MAJOR 1
#define VNSEARCH_VERSION_MINOR 0
#define VNSEARCH_VERSION_PATCH 0
#define VNSEARCH_VERSION_STRING "1.0.0"

#define VN_SEARCH_API __attribute__((visibility("default")))

// A geographic position in degrees, east and north positive. Valid only when
// -180 < lon < 180 and -90 < lat < 90 (strict). The framework's map
// libraries state the same record; whichever header comes first defines it.
#ifndef VN_TAG_LON_LAT_DEFINED
#define VN_TAG_LON_LAT_DEFINED
struct alignas(8) tagLonLat {
  double lon;
  double lat;
};
#endif

// Level of the area in AdaInfo.
enum VN_AdaLevel : int32_t {
  VN_ADA_NONE = -1,   // no area: the whole map data
  VN_ADA_LEVEL0 = 0,  // first level below the country
  VN_ADA_LEVEL1 = 1,
  VN_ADA_LEVEL2 = 2,
};

// Search type of an instance; also what VNSearchGetStatus returns.
enum VN_SearchStatusType : int32_t {
  VN_SEARCH_NONE = -1,
  VN_SEARCH_ADA = 0,        // keypad: administrative areas
  VN_SEARCH_ROAD = 1,       // keypad: roads
  VN_SEARCH_POI = 2,        // keypad: points of interest of one category
  VN_SEARCH_NEARBY = 3,     // around the position, in the background
  VN_SEARCH_TELEPHONE = 4,  // keypad: telephone numbers
  VN_SEARCH_CROSSROAD = 5,  // crossroads of the road in RoadInfo
  VN_SEARCH_EMPTY = 6,      // accepted, starts nothing
  VN_SEARCH_NEAREST = 9,    // within a radius, in the background
};

namespace Velnar {

// Configuration of a search instance.
struct alignas(8) SEARCH_SETTING {
  uint8_t reserved[168];  // caller data, never read
  char mapPath[200];      // map data file (NUL-terminated)
  char roamPath[200];
  char configPath[200];
  char indexPath[200];  // directory of the index files
  // What the keys of a road and point-of-interest search spell:
  //   1  pinyin initials ("WHJ" for Wenhua Jie, also "HJ");
  //   2  English names, from the start of any word;
  //   3  full pinyin ("WENHUAJIE", also "HUAJIE"), from the start of any
  //      syllable; an index directory without its files finds nothing;
  //   otherwise Chinese characters.
  // Areas are typed in full pinyin for 3 and by the initials of their
  // pinyin, from the start, for every other value. Telephone searches
  // ignore it; crossroads read English names for 2, Chinese otherwise.
  int32_t inputMethod;
  int32_t maxResults;  // 1..200; any other value means 200
};

// An administrative area chosen by the caller.
struct alignas(8) AdaInfo {
  uint8_t reserved[256];
  int32_t adminCode;  // -1 no area, 0 the whole map data
  uint8_t reserved2[276];
};

// A road whose crossroads a crossroad search lists.
struct alignas(8) RoadInfo {
  uint8_t reserved[16];
  char16_t roadName[128];  // NUL-terminated
};

// Never filled in: GetInfo yields 258 zero bytes.
struct SearchInfo {
  uint8_t data[258];
};

// House number information; its layout belongs to the caller and this
// library never reads or writes it.
struct HouseIDInfo;

// One search hit. Text fields are NUL-terminated and cut to their width.
struct alignas(8) SearchResult {
  int32_t distance;    // metres from the position (position searches)
  int32_t classDigit;  // last digit of the category code (position searches)
  double lon;
  double lat;
  int32_t adminCode;  // administrative-area searches
  char code[8];       // category code, "P" and three digits
  char name[128];
  char englishName[128];
  char phone[128];
  char own[256];
  char address[256];
};

static_assert(sizeof(char16_t) == 2, "16-bit text unit");
static_assert(sizeof(tagLonLat) == 16 && alignof(tagLonLat) == 8, "tagLonLat");
static_assert(offsetof(tagLonLat, lon) == 0 && offsetof(tagLonLat, lat) == 8, "tagLonLat fields");
static_assert(sizeof(VN_AdaLevel) == 4 && sizeof(VN_SearchStatusType) == 4, "enums");
static_assert(sizeof(SEARCH_SETTING) == 976 && alignof(SEARCH_SETTING) == 8, "SEARCH_SETTING");
static_assert(offsetof(SEARCH_SETTING, mapPath) == 168, "mapPath");
static_assert(offsetof(SEARCH_SETTING, roamPath) == 368, "roamPath");
static_assert(offsetof(SEARCH_SETTING, configPath) == 568, "configPath");
static_assert(offsetof(SEARCH_SETTING, indexPath) == 768, "indexPath");
static_assert(offsetof(SEARCH_SETTING, inputMethod) == 968, "inputMethod");
static_assert(offsetof(SEARCH_SETTING, maxResults) == 972, "maxResults");
static_assert(sizeof(AdaInfo) == 536 && alignof(AdaInfo) == 8, "AdaInfo");
static_assert(offsetof(AdaInfo, adminCode) == 256, "adminCode");
static_assert(offsetof(AdaInfo, reserved2) == 260, "reserved2");
static_assert(sizeof(RoadInfo) == 272 && alignof(RoadInfo) == 8, "RoadInfo");
static_assert(offsetof(RoadInfo, roadName) == 16, "roadName");
static_assert(sizeof(SearchInfo) == 258, "SearchInfo");
static_assert(sizeof(SearchResult) == 936 && alignof(SearchResult) == 8, "SearchResult");
static_assert(offsetof(SearchResult, classDigit) == 4, "classDigit");
static_assert(offsetof(SearchResult, lon) == 8, "lon");
static_assert(offsetof(SearchResult, lat) == 16, "lat");
static_assert(offsetof(SearchResult, adminCode) == 24, "adminCode");
static_assert(offsetof(SearchResult, code) == 28, "code");
static_assert(offsetof(SearchResult, name) == 36, "name");
static_assert(offsetof(SearchResult, englishName) == 164, "englishName");
static_assert(offsetof(SearchResult, phone) == 292, "phone");
static_assert(offsetof(SearchResult, own) == 420, "own");
static_assert(offsetof(SearchResult, address) == 676, "address");

// ---------------------------------------------------------------------------
// Entry points. `handle` is what VNSearchCreate returned.

// A new instance, or null when it cannot be allocated.
VN_SEARCH_API void* VNSearchCreate();
// Asks a running background search to stop, waits for it, frees the instance.
VN_SEARCH_API void VNSearchDestroy(void* handle);

VN_SEARCH_API bool VNSearchSetPos(void* handle, tagLonLat position);
VN_SEARCH_API bool VNSearchGetPos(void* handle, tagLonLat& position);
VN_SEARCH_API bool VNSearchSetSetting(void* handle, SEARCH_SETTING setting);
VN_SEARCH_API bool VNSearchGetSetting(void* handle, SEARCH_SETTING& setting);
VN_SEARCH_API bool VNSearchResultSort(void* handle);
VN_SEARCH_API bool VNSearchSetCountryID(void* handle, unsigned long countryID);
VN_SEARCH_API bool VNSearchGetCountryID(void* handle, unsigned long& countryID);
VN_SEARCH_API bool VNSearchSetAdaInfo(void* handle, VN_AdaLevel level, AdaInfo info);
VN_SEARCH_API bool VNSearchGetAdaInfo(void* handle, VN_AdaLevel& level, AdaInfo& info);
VN_SEARCH_API bool VNSearchSetPOICategory(void* handle, short category);
VN_SEARCH_API bool VNSearchGetPOICategory(void* handle, short& category);
VN_SEARCH_API bool VNSearchSetRoadInfo(void* handle, RoadInfo road);
VN_SEARCH_API bool VNSearchGetRoadInfo(void* handle, RoadInfo& road);
VN_SEARCH_API bool VNSearchSetType(void* handle, VN_SearchStatusType type);
VN_SEARCH_API bool VNSearchGetInfo(void* handle, SearchInfo& info);
// Returns the search type (-1 for a null handle) and writes 0 to `status`.
VN_SEARCH_API VN_SearchStatusType VNSearchGetStatus(void* handle, short& status);
VN_SEARCH_API bool VNSearchStop(void* handle);
VN_SEARCH_API bool VNSearchReset(void* handle);
// Writes every delivered result into `results` (room for maxResults records)
// and returns their number; -1 for a null handle.
VN_SEARCH_API short VNSearchGetResult(void* handle, SearchResult* results);
// Writes result number `index`; non-zero when it exists, -1 for a null handle.
VN_SEARCH_API short VNSearchGetSingleResult(void* handle, SearchResult& result, short index);
VN_SEARCH_API bool VNSearchStartNormal(void* handle, char16_t* keyword, tagLonLat position);
// Start or step a search: returns the characters that may follow the
// keyword (at most 256 units, NUL-terminated, owned by the instance until
// its next start, step or destruction) or null; writes the number of
// matches and of characters. Keypad searches answer exactly at every
// keyword length: the characters are those that follow the keyword in
// some name the area, category and road allow, in the order of the index's
// alphabet (the Chinese-character search offers none); `resultCount` is
// the number of distinct matching names, or 4095 when more names match.
VN_SEARCH_API const char16_t* VNSearchStartAdvanced(void* handle, unsigned& resultCount,
                                                    unsigned& nextCount);
VN_SEARCH_API const char16_t* VNSearchStep(void* handle, char16_t* keyword, unsigned& resultCount,
                                           unsigned& nextCount);
VN_SEARCH_API int VNSearchGetHouseIDInfo(void* handle, HouseIDInfo* info);
// Starts a nearest search of `mode` objects within `radius` metres in the
// background; false for an invalid position. It delivers the `maxCount`
// (at most maxResults) objects nearest to the position of all that qualify
// within the radius, by distance, then name, then feature. The nearby search
// (type 3) delivers the nearest in the same order of everything it reaches:
// rings of up to 20 km without a keyword, boxes of up to half a degree whose
// names hold the keyword with one.
VN_SEARCH_API bool VNSearchLonlatNearestInfo(void* handle, char mode, int radius, int maxCount);

}  // namespace Velnar

#endif  // VELNAR_VNSEARCH_H_
