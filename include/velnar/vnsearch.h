// vnsearch: the search library of the navigation framework.
//
// Everything a caller compiles against. A caller creates a search instance
// with VNSearchCreate, hands it settings, area, category and search type
// with the setters, starts a search with VNSearchStartAdvanced (keypad
// searches) or VNSearchLonlatNearestInfo (nearest search), reports keys with
// VNSearchStep and reads the hits with VNSearchGetResult or
// VNSearchGetSingleResult.
//
// Threads and waiting:
// - Call every function of an instance from the caller's thread; keypad
//   searches (types 0, 1, 2, 4, 5) run there, inside the call.
// - Position searches (types 3 and 9) run on a worker thread of the
//   instance, one at a time (inside the starting call when no thread can
//   be started), and end by posting VN_SEARCH_DONE_EVENT (2050) through the
//   framework's event library, on the thread that ran them, with the
//   instance's handle (the pointer VNSearchCreate returned) as the event's
//   data, so that with several instances the caller can tell which ended.
//   Wait for it before reading the results and before the next start.
// - VNSearchStartAdvanced, VNSearchStep, VNSearchLonlatNearestInfo,
//   VNSearchReset and VNSearchDestroy first ask a running position search
//   to stop and wait for its worker to end (its event has then been
//   posted). VNSearchGetResult and VNSearchGetSingleResult wait for a
//   started position search at most about 60 s. VNSearchStop only asks;
//   the other functions never wait.
// - Instances are independent: each keypad search reads the files of the
//   index directory as they were at its start (the map data and area data
//   included), and keeps them until its next start, whatever other
//   instances start or a build installs in the directory meanwhile; a new
//   build is seen at the next start. A directory swapped while a start
//   opens its files is opened once more, so they come from one build.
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

// The status word VNSearchGetStatus writes: what the last start or step of
// the instance found when it opened its search's files. 0 when they opened
// (or the search needs none); otherwise the first failure. An optional file
// that is absent or refused gives 0: the search answers without it.
constexpr short VN_STATUS_OK = 0;
// The index directory (SEARCH_SETTING::indexPath) does not exist or cannot
// be read.
constexpr short VN_STATUS_NO_INDEX_DIRECTORY = 1;
// A file the search needs is not in the index directory.
constexpr short VN_STATUS_FILE_MISSING = 2;
// A file the search needs was refused as damaged or of an unknown format.
constexpr short VN_STATUS_FILE_DAMAGED = 3;
// The map data cannot be opened or read: the index directory's for a
// keypad search, that of SEARCH_SETTING::mapPath for a position search.
constexpr short VN_STATUS_MAP_UNREADABLE = 4;
// A position search was started with an invalid position (see tagLonLat).
constexpr short VN_STATUS_INVALID_POSITION = 5;

// Search type of an instance; also what VNSearchGetStatus returns.
enum VN_SearchStatusType : int32_t {
  VN_SEARCH_NONE = -1,      // none set: a start refuses it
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

// Code of the event that ends every position search (types 3 and 9). Its
// data pointer is the handle of the instance whose search ended.
constexpr unsigned short VN_SEARCH_DONE_EVENT = 2050;

// Configuration of a search instance.
struct alignas(8) SEARCH_SETTING {
  uint8_t reserved[168];  // caller data, never read
  char mapPath[200];      // map data file (NUL-terminated)
  char roamPath[200];     // handed to the map libraries with mapPath
  char configPath[200];   // handed to the map libraries with mapPath
  char indexPath[200];    // directory of the index files
  // What the keys of a road and point-of-interest search spell:
  //   1  pinyin initials ("WHJ" for Wenhua Jie, also "HJ");
  //   2  English names, from the start of any word;
  //   3  full pinyin ("WENHUAJIE", also "HUAJIE"), from the start of any
  //      syllable; an index directory without its files finds nothing;
  //   otherwise Chinese characters.
  // Areas are typed by the initials of their pinyin from the start for 1,
  // in full pinyin for 3, by English names from the start of any word for
  // 2 and in Chinese characters otherwise; an index directory built before
  // the areas' English and Chinese-character files finds nothing for those.
  // Telephone searches ignore it; crossroads read English names for 2,
  // Chinese otherwise.
  // For 1, 2 and 3, keys typed in lower case (a-z) are matched as their
  // upper-case letters in area, road and point-of-interest searches.
  int32_t inputMethod;
  int32_t maxResults;  // 1..200; any other value means 200
};

// An administrative area chosen by the caller.
struct alignas(8) AdaInfo {
  uint8_t reserved[256];   // caller data, never read
  int32_t adminCode;       // -1 no area, 0 the whole map data
  uint8_t reserved2[276];  // caller data, never read
};

// A road whose crossroads a crossroad search lists.
struct alignas(8) RoadInfo {
  uint8_t reserved[16];    // caller data, never read
  char16_t roadName[128];  // NUL-terminated
};

// Never filled in: GetInfo yields 258 zero bytes.
struct SearchInfo {
  uint8_t data[258];  // always zero
};

// House number information; its layout belongs to the caller and this
// library never reads or writes it.
struct HouseIDInfo;

// One search hit. Text fields are NUL-terminated and cut to their width; a
// field a search does not fill keeps what the caller's record held (keypad
// searches) or is zero (position searches).
struct alignas(8) SearchResult {
  int32_t distance;    // metres from the position (position searches)
  int32_t classDigit;  // last digit of the category code (position searches)
  double lon;          // where the hit lies, degrees (see tagLonLat)
  double lat;
  int32_t adminCode;      // administrative-area searches
  char code[8];           // category code, "P" and three digits
  char name[128];         // the name (an English search: the English name)
  char englishName[128];  // administrative-area searches
  char phone[128];        // the feature's telephone number, if any
  char own[256];          // the feature's owner text (English names: address)
  char address[256];      // the feature's address, if any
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
// Entry points. `handle` is what VNSearchCreate returned; every function
// gives its failure value for a null handle. Unless said otherwise, call
// them on the instance's caller thread (see the top of this file); they
// return without waiting for a position search.

// A new instance with no search type, no area, category -1, an invalid
// position (180, 90) and zeroed settings; null when it cannot be allocated.
VN_SEARCH_API void* VNSearchCreate();
// Asks a running position search to stop, waits for its worker to end (its
// event has then been posted), frees the instance. The handle is invalid
// afterwards.
VN_SEARCH_API void VNSearchDestroy(void* handle);

// Keeps the position of the next position search; any value is taken (it is
// checked when the search starts). False only for a null handle.
VN_SEARCH_API bool VNSearchSetPos(void* handle, tagLonLat position);
// Writes the kept position. False only for a null handle.
VN_SEARCH_API bool VNSearchGetPos(void* handle, tagLonLat& position);
// Keeps a copy of `setting`; it is read at the next start (paths, input
// method, most results) and at each step (input method, most results).
// False only for a null handle.
VN_SEARCH_API bool VNSearchSetSetting(void* handle, SEARCH_SETTING setting);
// Writes the kept settings. False only for a null handle.
VN_SEARCH_API bool VNSearchGetSetting(void* handle, SEARCH_SETTING& setting);
// Does nothing: results already come ordered. False only for a null handle.
VN_SEARCH_API bool VNSearchResultSort(void* handle);
// Keeps the country for the next start and drops the area (level becomes
// VN_ADA_NONE): area, road and point-of-interest searches then cover the
// whole country. False only for a null handle.
VN_SEARCH_API bool VNSearchSetCountryID(void* handle, unsigned long countryID);
// Writes the kept country (0 until set or after a reset). False only for a
// null handle.
VN_SEARCH_API bool VNSearchGetCountryID(void* handle, unsigned long& countryID);
// Keeps the area for the next start: `level`, and `info` when `level` is
// VN_ADA_LEVEL0 or above (VN_ADA_NONE keeps the previous info). False only
// for a null handle.
VN_SEARCH_API bool VNSearchSetAdaInfo(void* handle, VN_AdaLevel level, AdaInfo info);
// Writes the kept level and area; false, writing nothing, when no area level
// (0..2) is set, or for a null handle.
VN_SEARCH_API bool VNSearchGetAdaInfo(void* handle, VN_AdaLevel& level, AdaInfo& info);
// Keeps the category of the next point-of-interest or position search.
// False only for a null handle.
VN_SEARCH_API bool VNSearchSetPOICategory(void* handle, short category);
// Writes the kept category (-1 until set or after a reset). False only for a
// null handle.
VN_SEARCH_API bool VNSearchGetPOICategory(void* handle, short& category);
// Keeps the road of the next crossroad search. False only for a null handle.
VN_SEARCH_API bool VNSearchSetRoadInfo(void* handle, RoadInfo road);
// Writes the kept road. False only for a null handle.
VN_SEARCH_API bool VNSearchGetRoadInfo(void* handle, RoadInfo& road);
// Keeps the search type; any value is taken (a start refuses one it does
// not know). Read at each start and step. False only for a null handle.
VN_SEARCH_API bool VNSearchSetType(void* handle, VN_SearchStatusType type);
// Writes 258 zero bytes. False only for a null handle.
VN_SEARCH_API bool VNSearchGetInfo(void* handle, SearchInfo& info);
// Returns the search type (-1 for a null handle) and writes the status word
// (VN_STATUS_*) of the last start or step to `status`: 0 before the first
// start and after VNSearchReset.
// It does not tell whether a position search has ended: the event does.
VN_SEARCH_API VN_SearchStatusType VNSearchGetStatus(void* handle, short& status);
// Asks a running position search to stop early and returns at once; its
// event still comes. True once a start has made the instance's search
// engine; false before the first start or for a null handle. A keypad
// search never runs between calls, so there is nothing to stop.
VN_SEARCH_API bool VNSearchStop(void* handle);
// Waits for a running position search to end, then clears the area (level
// VN_ADA_NONE), road, category (-1), search type (-1) and country (0);
// settings and position stay. False, changing nothing, before the first
// start or for a null handle.
VN_SEARCH_API bool VNSearchReset(void* handle);
// Writes the results of the current search into `results` (room for
// maxResults records; null writes none) and returns their number. A keypad search gathers its page
// here, for the keyword of the last step; a position search not yet ended is waited for (at most
// about 60 s, then 0). Keypad results leave the fields they do not fill as
// the caller had them. 0 before the first start or when nothing matched,
// 1 (writing nothing) for type 6, -1 for a null handle.
// The keypad page is the first maxResults of ALL names that match (also
// when the count says 4095), allowed by the area and category, in this
// order: (1) how the name matches: (a) its search text is the keyword,
// (b) the keyword begins it, (c) the keyword stands whole at a later
// position where a keyword may begin, (d) Chinese characters only: the
// keyword's terms stand in order but apart; a name matching several ways
// takes its best; (2) rank, smaller first (the index set's rank file; none
// for telephone and area searches); (3) name id. Crossroads are listed by
// rank alone (there is no keyword).
VN_SEARCH_API short VNSearchGetResult(void* handle, SearchResult* results);
// Writes result number `index` (from 0) of the page the last
// VNSearchGetResult gathered (keypad) or of the position search (waited
// for like VNSearchGetResult) and returns the number of results; 0 when
// there is no such result, -1 before the first start or for a null handle.
VN_SEARCH_API short VNSearchGetSingleResult(void* handle, SearchResult& result, short index);
// Does nothing; always false.
VN_SEARCH_API bool VNSearchStartNormal(void* handle, char16_t* keyword, tagLonLat position);
// Starts a search of the kept type with the kept settings, area, category,
// road and position, and answers the empty keyword like VNSearchStep. It
// first waits for a running position search, then replaces the search
// engine, which opens the map data and index files anew. Returns the characters that may follow the
// keyword (at most 256 units, NUL-terminated, owned by the instance until its next start, step or
// destruction) or null; writes the number of matches and of characters. Keypad searches answer
// exactly at every keyword length: the characters are those that follow the keyword in some name
// the area, category and road allow, in the order of the index's alphabet; `resultCount` is the
// number of distinct matching names, or 4095 when more names match. A Chinese-character keyword
// (input method 0 of roads and points of interest, and of any search whose keyword is matched as
// ordered terms) matches a name holding its terms in order, possibly apart; its characters are
// those that directly follow an occurrence of the last term completing such a match in an allowed
// name (a name counts once per character; an occurrence at the name's end offers none), as the
// index holds them (an index that folds traditional characters offers the folded ones), ordered by
// the number of names they follow, most first, equal numbers by code (char16_t value), the first
// 256. Null with both counts 0: a type other than 0..6, no engine (out of memory), a set-up that
// fails (an area or index it cannot read; a crossroad search also needs an area level), type 6
// (nothing starts), or a null handle. Type 3 (nearby) also returns null with counts 0 when it has
// started: it needs a valid position, runs in the background and ends with VN_SEARCH_DONE_EVENT.
// Type 5 (crossroads) returns null and leaves the counts unchanged when set up; the steps answer.
VN_SEARCH_API const char16_t* VNSearchStartAdvanced(void* handle, unsigned& resultCount,
                                                    unsigned& nextCount);
// Reports the keyword typed so far (NUL-terminated, at most 128 units; null
// is the empty keyword) to the search the last start set up and answers
// like VNSearchStartAdvanced: the characters that may follow (for Chinese
// characters the association list, most names first, as described there)
// and the counts. For input methods 1, 2 and 3, letters a-z of
// an area, road or point-of-interest keyword are taken as A-Z (the caller's
// text is not changed); Chinese-character and telephone keys are taken as
// typed. Waits first for a running position search. Under type 3 or 9 it
// starts that position search again in the background with this keyword
// (it ends with VN_SEARCH_DONE_EVENT) and returns null with counts 0. Null
// with counts 0 before the first start, after a start that had no engine,
// or for a null handle.
VN_SEARCH_API const char16_t* VNSearchStep(void* handle, char16_t* keyword, unsigned& resultCount,
                                           unsigned& nextCount);
// Does nothing and returns 0; `info` is never read or written.
VN_SEARCH_API int VNSearchGetHouseIDInfo(void* handle, HouseIDInfo* info);
// Starts a nearest search of `mode` objects within `radius` metres in the
// background; false for an invalid position. It delivers the `maxCount`
// (at most maxResults) objects nearest to the position of all that qualify
// within the radius, by distance in whole metres, equal distances by the
// object's feature number in the map data (its name id in the index),
// smaller first. The nearby search (type 3) delivers its maxResults nearest
// in the same order of everything it reaches: without a keyword every
// qualifying object within 20 km (rings), with one those whose names
// hold the keyword in a box of half a degree around the position.
// Like a start, it waits for a running position search and replaces the
// search engine. Under type 9 (or 3) it returns true and the search ends
// with VN_SEARCH_DONE_EVENT, even when it finds nothing; under any other
// type it returns true and starts nothing (no event). False, with no search
// and no event, for an invalid position, no engine (out of memory) or a
// null handle.
VN_SEARCH_API bool VNSearchLonlatNearestInfo(void* handle, char mode, int radius, int maxCount);

}  // namespace Velnar

#endif  // VELNAR_VNSEARCH_H_
