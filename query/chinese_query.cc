// ChineseQuery: construction, the simple setters, the keyword and the
// dispatch of Step, GetResult and GetSingleResult by search type.
#include "query/chinese_query.h"

#include <cstring>

namespace Velnar {
namespace {

bool IsKeypadType(int32_t type) {
  return type == VN_SEARCH_ADA || type == VN_SEARCH_ROAD || type == VN_SEARCH_POI ||
         type == VN_SEARCH_TELEPHONE || type == VN_SEARCH_CROSSROAD;
}

bool IsPositionType(int32_t type) { return type == VN_SEARCH_NEARBY || type == VN_SEARCH_NEAREST; }

// Reads no further than limit units, so a text without a terminator is allowed; the answer is then
// limit itself.
size_t WideLength(const char16_t* s, size_t limit) {
  size_t n = 0;
  while (n < limit && s[n] != 0) ++n;
  return n;
}

}  // namespace

ChineseQuery::ChineseQuery(const char* map, const char* roam, const char* config, const char* index)
    : mapPath(map), roamPath(roam), configPath(config), indexPath(index) {
  std::memset(&adaInfo, 0, sizeof adaInfo);
  std::memset(&roadInfo, 0, sizeof roadInfo);
  // The connection reads each path at most up to the end of its field.
  antennaDirectory = DirectoryIdentity();
  antennaOpened = antenna.Open(mapPath, roamPath, configPath);
}

short ChineseQuery::StatusWord() const {
  // The position searches read the map data of the settings' map path
  // through the connection; the keypad searches that of their index set.
  if (searchType == VN_SEARCH_NEARBY || searchType == VN_SEARCH_NEAREST)
    return antennaOpened ? VN_STATUS_OK : VN_STATUS_MAP_UNREADABLE;
  return statusWord;
}

ChineseQuery::~ChineseQuery() {
  // The keypad queries go first (each closed), then the position results.
  adaQuery.reset();
  resultQuery.reset();
  positionResults.reset();
}

int ChineseQuery::Reserved1(int32_t) { return 1; }
bool ChineseQuery::Reset() { return true; }

// Only raises the flag and returns at once; it waits for nothing.
bool ChineseQuery::Stop() {
  stopRequested = true;
  return true;
}

// Clears an earlier stop request, so a Stop made before this call is forgotten.
void ChineseQuery::PrepareBackground() {
  stopRequested = false;
  backgroundDone = false;
  backgroundPending = true;
}

bool ChineseQuery::PrepareNearby() { return true; }

// Drops the level set by SetAdaInfo but leaves adaInfo as it was, so SetAdaInfo has to come after
// this call.
bool ChineseQuery::SetCountryID(unsigned long id) {
  countryID = id;
  adaLevel = -1;
  return true;
}

// The info and level are stored even when the answer is false, which only tells that adminCode is
// 0.
bool ChineseQuery::SetAdaInfo(VN_AdaLevel level, AdaInfo info) {
  adaInfo = info;
  adaLevel = level;
  return info.adminCode != 0;
}

bool ChineseQuery::SetPOICategory(short c) {
  poiCategory = c;
  return true;
}
bool ChineseQuery::SetRoadInfo(RoadInfo r) {
  roadInfo = r;
  return true;
}
bool ChineseQuery::SetType(VN_SearchStatusType t) {
  searchType = t;
  return true;
}
bool ChineseQuery::SetInputMethod(int m) {
  inputMethod = m;
  return true;
}
bool ChineseQuery::SetPos(tagLonLat p) {
  position = p;
  return true;
}

// An unchanged limit keeps the position results; a new one drops them and sets their capacity to
// 0. Values outside 1 to 200 become 200, so both 0 and 500 store 200.
bool ChineseQuery::SetMaxResults(int n) {
  if (n == maxResults.load()) return true;
  positionResults.reset();
  positionCapacity = 0;
  maxResults = (n >= 1 && n <= 200) ? n : 200;
  return true;
}

// The choice follows the current searchType, so SetType must come before SetKey for the keyword to
// reach the right query. Null while that query does not exist.
Query::Internal::KeypadSearch* ChineseQuery::KeypadOfType() {
  if (searchType == VN_SEARCH_ADA) return adaQuery != nullptr ? &adaQuery->query : nullptr;
  return resultQuery != nullptr ? &resultQuery->query : nullptr;
}

// A null text only marks the keyword absent; the stored keyword and the query keep theirs.
bool ChineseQuery::SetKey(const char16_t* text) {
  if (text == nullptr) {
    keywordAbsent = true;
    return true;
  }
  keywordAbsent = false;
  // Looking one unit past the maximum tells a text that just fits from one too long, without
  // reading the rest. A refused text leaves the stored keyword unchanged.
  const size_t n = WideLength(text, kKeywordUnits + 1);
  if (n > kKeywordUnits) return false;
  if (searchType != VN_SEARCH_NEARBY) {
    if (Query::Internal::KeypadSearch* q = KeypadOfType()) {
      // The old keyword is taken out of the query first, so an empty new text leaves the query
      // without one, marked dirty.
      if (keyword[0] != 0 && q->keywordLength > 0) {
        q->keywordLength = 0;
        q->dirty = true;
      }
      if (n > 0) q->SetKeyword(text, static_cast<uint32_t>(n));
    }
  }
  // Zeroing the whole field removes the tail of a longer earlier keyword.
  std::memset(keyword, 0, sizeof keyword);
  std::memcpy(keyword, text, n * sizeof(char16_t));
  return true;
}

const char16_t* ChineseQuery::Step(unsigned& resultCount, unsigned& nextCount) {
  if (IsKeypadType(searchType)) return KeypadStep(resultCount, nextCount);
  if (searchType == VN_SEARCH_NEARBY) {
    NearbySearch(resultCount);
    return nullptr;
  }
  // VN_SEARCH_NEAREST also ends here: it gets zero counts from Step, though its results are
  // fetched through the position methods below.
  resultCount = 0;
  nextCount = 0;
  return nullptr;
}

short ChineseQuery::GetResult(SearchResult* results) {
  if (IsKeypadType(searchType)) return KeypadGetResult(results);
  if (IsPositionType(searchType)) return PositionGetResult(results);
  return 1;  // any other type delivers nothing
}

// For a type of neither kind, out is left untouched.
short ChineseQuery::GetSingleResult(SearchResult& out, short index) {
  if (IsKeypadType(searchType)) return KeypadGetSingleResult(out, index);
  if (IsPositionType(searchType)) return PositionGetSingleResult(out, index);
  return 0;
}

}  // namespace Velnar
