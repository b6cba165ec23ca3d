// Position searches of the Chinese engine: the nearby search (type 3: name
// passes in six growing boxes, or rings of growing radius without a
// keyword), the nearest search (type 9: one box of a radius), and their
// delivery. The searches run on the worker thread.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "mapdata/poi_code_allowed.h"
#include "platform/code_page.h"
#include "platform/geometry.h"
#include "platform/thread.h"
#include "query/chinese_query.h"
#include "query/nearest_candidates.h"

namespace Velnar {
namespace {

constexpr double kNameHalfSizes[6] = {0.001, 0.025, 0.05, 0.15, 0.3, 0.5};
constexpr int32_t kNameDistanceLimit = 200000;
constexpr int kRingFirst = 200;
constexpr int kRingWidth = 500;
// An upper bound, not a radius that is reached: from 200 in steps of 500 the last ring ends at
// 19700, as 20200 is past the limit.
constexpr int kRingLast = 20000;
constexpr unsigned long kWaitStepMs = 20;
// Times kWaitStepMs this bounds a delivery's wait: 3000 steps of 20 ms are about 60 seconds.
constexpr int kWaitSteps = 3000;
constexpr int kMaxCategory = 36;
constexpr size_t kNameOwnTelBytes = 32;
constexpr size_t kListOwnTelBytes = 128;
constexpr size_t kAddressBytes = 256;
constexpr int kAttrValueSize = 301;
constexpr int kNameSize = 256;

// The limits themselves are refused, and so is NaN, because an ordered comparison with it is
// false.
bool IsValidPosition(const tagLonLat& p) {
  return p.lon > -180.0 && p.lon < 180.0 && p.lat > -90.0 && p.lat < 90.0;
}

// Copies at most `limit` bytes of `src` into `dst` of `width` bytes, cut to
// width - 1 and terminated.
void CopyText(char* dst, size_t width, const char* src, size_t limit) {
  size_t n = std::min(std::strlen(src), std::min(limit, width - 1));
  std::memcpy(dst, src, n);
  dst[n] = 0;
}

// Distance in whole metres (truncated), or -1 when it is not a number that
// fits an int32.
int32_t Distance(const tagLonLat& a, const tagLonLat& b) {
  const double d = SegmentLength(a, b);
  // The negated test also catches NaN, which fails d >= 0.0. Both searches drop a hit whose
  // distance is negative, so -1 means "skip this one".
  if (!(d >= 0.0) || d >= 2147483647.0) return -1;
  return static_cast<int32_t>(d);
}

// Brings a box edge that crossed the 180 degree line back into range: 180.2 becomes -179.8. One
// turn is corrected, which is enough for an edge near a valid position.
double WrapLongitude(double lon) {
  if (lon > 180.0) return lon - 360.0;
  if (lon < -180.0) return lon + 360.0;
  return lon;
}

}  // namespace

// The array is allocated once and kept, its size fixed by the maximum of that moment; later
// searches clear and reuse it. A higher maximum set afterwards does not enlarge it, which is why
// positionCapacity is remembered.
bool ChineseQuery::EnsurePositionResults() {
  const int32_t n = maxResults.load();
  if (!positionResults) {
    positionResults.reset(new (std::nothrow) SearchResult[static_cast<size_t>(n)]);
    if (!positionResults) return false;
    positionCapacity = n;
  }
  std::memset(positionResults.get(), 0,
              sizeof(SearchResult) * static_cast<size_t>(positionCapacity));
  return true;
}

size_t ChineseQuery::PositionLimit() const {
  return static_cast<size_t>(std::max(0, std::min(maxResults.load(), positionCapacity)));
}

bool ChineseQuery::PositionReachedLimit() const {
  return static_cast<size_t>(positionCount.load()) >= PositionLimit();
}

// Takes the last character of the feature's code as a number: "P921" gives 1. An empty code, or
// one not ending in a digit, gives 0; -1 stands for an id whose first word is -1 or a lookup that
// returned 0.
int32_t ChineseQuery::ClassDigit(const _QDX_FEATURE_ID& id) {
  if (id.word[0] == -1) return -1;
  char kind[6] = {}, code[21] = {}, value[kAttrValueSize] = {};
  if (antenna.mapReader.FeatureOneAttr(id, 0, kind, code, value) == 0) return -1;
  const size_t n = std::strlen(code);
  if (n == 0) return 0;
  const char last = code[n - 1];
  return last >= '0' && last <= '9' ? last - '0' : 0;
}

bool ChineseQuery::CategoryAccepted(const _QDX_FEATURE_ID& id) {
  char kind[6] = {}, code[21] = {}, value[kAttrValueSize] = {};
  if (antenna.mapReader.FeatureOneAttr(id, 0, kind, code, value) < 0) return false;
  // This code is refused here, before the shared check of allowed codes is asked.
  if (std::strcmp(code, "P921") == 0) return false;
  return Query::PoiCodeAllowed(code);
}

void ChineseQuery::CollectHit(const char* name, const tagLonLat& p, const _QDX_FEATURE_ID& id,
                              int32_t distance, size_t ownTelBytes) {
  // The count is the index of the next record, so this test keeps the write below inside the
  // array. The count is raised last, once the record is filled.
  if (PositionReachedLimit()) return;
  char own[kAttrValueSize] = {}, tel[kAttrValueSize] = {}, add[kAttrValueSize] = {};
  char kind[6] = {}, code[21] = {}, value[kAttrValueSize] = {};
  antenna.mapReader.FeatureOneAttr(id, "OWN", own, 0);
  antenna.mapReader.FeatureOneAttr(id, "TEL", tel, 0);
  antenna.mapReader.FeatureOneAttr(id, 0, kind, code, value);
  SearchResult& r = positionResults[static_cast<size_t>(positionCount.load())];
  r.distance = distance;
  r.classDigit = ClassDigit(id);
  r.lon = p.lon;
  r.lat = p.lat;
  CopyText(r.code, sizeof r.code, code, sizeof r.code);
  CopyText(r.name, sizeof r.name, name, sizeof r.name);
  // The caller picks the cut for these two texts: 32 bytes from a name pass, 128 from a listing,
  // or less where the field is narrower.
  CopyText(r.phone, sizeof r.phone, tel, ownTelBytes);
  CopyText(r.own, sizeof r.own, own, ownTelBytes);
  antenna.mapReader.FeatureOneAttr(id, "ADD", add, 0);
  CopyText(r.address, sizeof r.address, add, kAddressBytes);
  positionCount.fetch_add(1);
}

// Looks for the keyword anywhere in the name, ignoring case for A to Z alone. An empty keyword
// matches every name; a name that cannot be converted matches none when there is a keyword.
bool ChineseQuery::KeywordMatches(const char* name) {
  if (keyword[0] == 0) return true;
  char16_t wideName[256];
  if (!MbyteToWchar(GetCodePage(), name, wideName, sizeof wideName)) return false;
  auto lower = [](char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
  };
  const size_t n = std::char_traits<char16_t>::length(wideName);
  const size_t k = std::char_traits<char16_t>::length(keyword);
  if (k > n) return false;
  // Tries each start where the keyword still fits: with 5 characters in the name and 3 in the
  // keyword, i runs from 0 to 2.
  for (size_t i = 0; i + k <= n; ++i) {
    size_t j = 0;
    while (j < k && lower(wideName[i + j]) == lower(keyword[j])) ++j;
    if (j == k) return true;
  }
  return false;
}

// Finds a type name by its place in the geocoder's list. On failure typeName stays empty; the
// searches ignore the result and go on with the empty name.
bool ChineseQuery::TypeNameOfCategory(int category, char* typeName, int size) {
  typeName[0] = 0;
  if (category < 0 || category > kMaxCategory) return false;
  if (antenna.geocoder.GetTypeName("0") == 0) return false;
  char buffer[64];
  // The list can only be read forwards, so category 0 takes one read and category 3 takes four,
  // keeping the last name.
  for (int i = 0; i <= category; ++i) {
    if (antenna.geocoder.NextTypeName(buffer, sizeof buffer) == 0) return false;
  }
  CopyText(typeName, static_cast<size_t>(size), buffer, static_cast<size_t>(size));
  return true;
}

bool ChineseQuery::ListBox(int radius, tagLonLat southWest, tagLonLat northEast,
                           NearestCandidates& kept) {
  southWest.lon = WrapLongitude(southWest.lon);
  northEast.lon = WrapLongitude(northEast.lon);
  char typeName[64] = {};
  if (listMode == '1') {
    if (antenna.geocoder.GetTypeName("1") == 0) return false;
    if (antenna.geocoder.NextTypeName(typeName, sizeof typeName) == 0) typeName[0] = 0;
  } else if (listMode == '0') {
    TypeNameOfCategory(poiCategory, typeName, sizeof typeName);
  }
  if (antenna.geocoder.StartListObject(listMode, typeName, southWest, northEast, nullptr) == 0)
    return false;
  char name[kNameSize];
  tagLonLat p;
  _QDX_FEATURE_ID id;
  // Every object of the box is looked at: the listing comes in no order of
  // distance, so stopping at the limit would keep arbitrary ones.
  while (!stopRequested.load() && antenna.geocoder.NextListObject(name, sizeof name, p, id) != 0) {
    if (name[0] == 0) continue;
    // The cheap tests first: most objects of a box cannot be kept.
    const int32_t d = Distance(position, p);
    if (d < 0 || d > radius || !kept.Admits(d, id)) continue;
    if (keyword[0] != 0 && !KeywordMatches(name)) continue;
    if (!CategoryAccepted(id)) continue;
    kept.Offer({d, name, p, id, kListOwnTelBytes});
  }
  antenna.geocoder.Clear();
  return true;
}

void ChineseQuery::DeliverNearest(NearestCandidates& kept) {
  positionCount = 0;
  for (const NearestCandidates::Candidate& c : kept.Sorted()) {
    CollectHit(c.name.c_str(), c.position, c.id, c.distance, c.ownTelBytes);
  }
}

bool ChineseQuery::NamePass(int pass, NearestCandidates& kept) {
  const double h = kNameHalfSizes[pass];
  const tagLonLat southWest{position.lon - h, position.lat - h};
  const tagLonLat northEast{position.lon + h, position.lat + h};
  char typeName[64] = {};
  TypeNameOfCategory(poiCategory, typeName, sizeof typeName);
  char narrowKeyword[128] = {};
  WcharToMbyte(GetCodePage(), keyword, narrowKeyword, 127);
  if (antenna.geocoder.StartFuzzySearch("0", typeName, southWest, northEast, narrowKeyword,
                                        nullptr) == 0)
    return false;
  // Each pass lists its whole box, which holds the boxes of the passes
  // before it: what they kept is listed again.
  kept.Clear();
  char name[kNameSize];
  tagLonLat p;
  _QDX_FEATURE_ID id;
  while (!stopRequested.load() && antenna.geocoder.NextFuzzyName(name, sizeof name, p, id) != 0) {
    if (name[0] == 0) continue;
    // The cheap tests first: most objects of a box cannot be kept.
    if (p.lon < southWest.lon || p.lon > northEast.lon || p.lat < southWest.lat ||
        p.lat > northEast.lat)
      continue;
    const int32_t d = Distance(position, p);
    if (d < 0 || d > kNameDistanceLimit || !kept.Admits(d, id)) continue;
    char16_t wide[256];
    if (!MbyteToWchar(GetCodePage(), name, wide, sizeof wide) || wide[0] == 0) continue;
    if (!KeywordMatches(name)) continue;
    if (!CategoryAccepted(id)) continue;
    kept.Offer({d, name, p, id, kNameOwnTelBytes});
  }
  antenna.geocoder.Clear();
  return !stopRequested.load();
}

// The distance within which every object lies in the box of half-size `h`
// degrees around the position.
int32_t ChineseQuery::BoxReach(double h) {
  return NearestCandidates::ReachOfBox(position, tagLonLat{position.lon - h, position.lat - h},
                                       tagLonLat{position.lon + h, position.lat + h});
}

void ChineseQuery::RingListing(NearestCandidates& kept) {
  double uLon = 0, uLat = 0;
  GetUnitDegree(position, uLon, uLat);
  if (!IsValidPosition(position)) return;
  const double lon = position.lon, lat = position.lat;
  auto corner = [&](double east, double north) {
    return tagLonLat{lon + east * uLon, lat + north * uLat};
  };
  // An object in a corner of a ring's strips lies farther than the ring's
  // radius and in no later ring: every strip keeps what the last ring
  // reaches. The listing stops once the nearest are all nearer than what
  // the rings listed so far hold for certain, so that an object beyond them
  // at the same distance is still seen (it may come first by its ID).
  auto box = [&](double w, double e, double s, double n) {
    ListBox(kRingLast, corner(w, s), corner(e, n), kept);
    return stopRequested.load();
  };
  auto full = [&](int R) {
    return kept.FullWithin(NearestCandidates::ReachOfBox(position, corner(-R, -R), corner(R, R)));
  };
  if (box(-kRingFirst, kRingFirst, -kRingFirst, kRingFirst) || full(kRingFirst)) return;
  // The last ring goes past kRingLast: its box then holds every object
  // within kRingLast metres.
  for (int r = kRingFirst; r < kRingLast; r += kRingWidth) {
    const int R = r + kRingWidth;
    if (box(-R, R, r, R) ||    // north strip
        box(-R, -r, -r, r) ||  // west strip
        box(r, R, -r, r) ||    // east strip
        box(-R, R, -R, -r))    // south strip
      return;
    if (full(R)) return;
  }
}

void ChineseQuery::NearbySearch(unsigned& resultCount) {
  // The stop request was cleared by PrepareBackground before the worker
  // started; clearing it again here would lose a Stop that came first.
  backgroundDone = false;
  if (EnsurePositionResults()) {
    antenna.geocoder.Clear();
    positionCount = 0;
    NearestCandidates kept(PositionLimit());
    if (keywordAbsent) {
      RingListing(kept);
    } else {
      for (int pass = 0; pass < 6; ++pass) {
        const bool listed = NamePass(pass, kept);
        if (stopRequested.load()) break;
        if (listed && kept.FullWithin(BoxReach(kNameHalfSizes[pass]))) break;
      }
    }
    DeliverNearest(kept);
  } else {
    positionCount = 0;
  }
  backgroundDone = true;
  backgroundPending = false;  // after done: a waiting caller then sees both
  resultCount = static_cast<unsigned>(positionCount.load());
}

bool ChineseQuery::LonlatNearestInfo(char mode, int radius, int maxCount) {
  backgroundDone = false;
  const bool ran = NearestSearch(mode, radius, maxCount);
  if (ran) backgroundDone = true;
  // Ended either way: a search that could not run (no position, no memory)
  // leaves backgroundDone clear, and delivery answers at once.
  backgroundPending = false;
  return ran;
}

bool ChineseQuery::NearestSearch(char mode, int radius, int maxCount) {
  if (maxCount > 0 && maxCount < maxResults.load()) maxResults = maxCount;
  if (!EnsurePositionResults()) return false;
  antenna.geocoder.Clear();
  positionCount = 0;
  listMode = mode;
  double uLon = 0, uLat = 0;
  GetUnitDegree(position, uLon, uLat);
  if (!IsValidPosition(position)) return false;
  NearestCandidates kept(PositionLimit());
  ListBox(radius, tagLonLat{position.lon - radius * uLon, position.lat - radius * uLat},
          tagLonLat{position.lon + radius * uLon, position.lat + radius * uLat}, kept);
  DeliverNearest(kept);
  return true;
}

bool ChineseQuery::WaitForBackground(int steps) {
  // Waits only while a started search has not ended: after a search that
  // never ran, or with none started, delivery answers at once.
  for (int i = 0; !backgroundDone.load(); ++i) {
    // The done flag is read again because the search may have ended between the two tests. It is
    // set before pending is cleared, so a finished search is not mistaken for one that never ran.
    if (!backgroundPending.load()) return backgroundDone.load();
    if (i >= steps) return false;
    VnThread::Thread::sleep(kWaitStepMs);
  }
  return true;
}

// A null array asks for the count alone. Otherwise the caller's array must hold as many records as
// the current maximum allows.
short ChineseQuery::PositionGetResult(SearchResult* results) {
  if (!WaitForBackground(kWaitSteps)) return 0;
  const int32_t count = positionCount.load();
  const int32_t n = std::min(count, maxResults.load());
  if (results != nullptr && positionResults) {
    for (int32_t i = 0; i < n; ++i) results[i] = positionResults[static_cast<size_t>(i)];
  }
  return static_cast<short>(count);
}

short ChineseQuery::PositionGetSingleResult(SearchResult& out, short index) {
  const int32_t count = positionCount.load();
  // A wrong index is answered with 0; success returns the total count, not the index.
  if (index < 0 || index >= count || index >= maxResults.load()) return 0;
  // Bounded like GetResult: a worker that never finishes must not hang the
  // caller.
  if (!WaitForBackground(kWaitSteps) || !positionResults) return 0;
  out = positionResults[static_cast<size_t>(index)];
  return static_cast<short>(count);
}

}  // namespace Velnar
