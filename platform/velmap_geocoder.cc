/*
 * Searches run in two phases: Start resolves the type name to a selection and collects the numbers
 * of the matching features into the state, then Next reads one feature per call and hands out its
 * name, first point and ID. The fuzzy and list entry points pass their own kind, so a Next of one
 * kind cannot consume a search of the other. The type name listing keeps a separate cursor in the
 * same state and needs only Create and GetTypeName before it.
 */
#include "platform/velmap_geocoder.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "platform/qdx_handles.h"
#include "platform/qdx_test_hooks.h"

namespace Velmap {

namespace {

enum SearchKind { kNone = 0, kFuzzy = 1, kList = 2 };

// Which objects a type and type name select.
struct Selection {
  bool everything = true;
  uint8_t group = 0;
  // Set for the first name of group 1; cls is then not compared.
  bool wholeGroup = false;
  uint8_t cls = 0;
};

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// True when `needle` occurs in `text`, ASCII letters compared without case.
bool ContainsIgnoringCase(const char* text, const char* needle, size_t needleLength) {
  const size_t n = std::strlen(text);
  if (needleLength > n) return false;
  // The bound keeps text[i + j] inside the text: with text "Road" and needle "AD", i may run from
  // 0 to 2 and the match is found at 2.
  for (size_t i = 0; i + needleLength <= n; ++i) {
    size_t j = 0;
    while (j < needleLength && Upper(text[i + j]) == Upper(needle[j])) ++j;
    if (j == needleLength) return true;
  }
  return false;
}

// Needs size >= 1, which both callers check: with 0 the unsigned size - 1 would wrap and nothing
// would be cut. For size 4, "Harbor" becomes "Har"; the cut counts bytes, so it may split a
// multibyte character.
void CopyCut(char* to, int size, const char* from) {
  size_t length = std::strlen(from);
  if (length > size_t(size) - 1) length = size_t(size) - 1;
  std::memcpy(to, from, length);
  to[length] = 0;
}

}  // namespace

struct CGeocoder::State {
  std::shared_ptr<const QdxMapData> data;
  int kind = kNone;
  std::vector<uint32_t> hits;
  size_t next = 0;
  int typeGroup = -1;  // type name listing: group, or -1
  uint32_t typeNext = 0;
};

CGeocoder::CGeocoder() : state_(nullptr) {}

CGeocoder::~CGeocoder() {
  delete state_;
  state_ = nullptr;
}

int CGeocoder::Create(QDX_READER* reader, const char* /*path*/, QDX_ROAM* /*roam*/) {
  if (QdxHookCall(QdxCall::kGeocoderCreate)) return 0;
  if (reader == nullptr || reader->data == nullptr) return 0;
  State* made = new (std::nothrow) State;
  if (made == nullptr) return 0;
  made->data = reader->data;
  // The old state goes only once the new one exists, so a refused Create on a created object
  // leaves its data and running search in place.
  delete state_;
  state_ = made;
  return 1;
}

void CGeocoder::Destroy() {
  QdxHookCall(QdxCall::kGeocoderDestroy);
  delete state_;
  state_ = nullptr;
}

int CGeocoder::Start(int kind, char type, const char* typeName, const tagLonLat& southWest,
                     const tagLonLat& northEast, const char* keyword) {
  if (state_ == nullptr) return 0;
  // Ends the previous search before the arguments are checked, so a refused start also leaves
  // nothing for Next to deliver.
  Clear();
  const QdxMapData& data = *state_->data;
  // A NaN longitude would fail the <= comparison below and be taken for a box across the meridian.
  if (!std::isfinite(southWest.lon) || !std::isfinite(southWest.lat) ||
      !std::isfinite(northEast.lon) || !std::isfinite(northEast.lat)) {
    return 0;
  }

  Selection selection;
  if (typeName != nullptr && *typeName != 0) {
    if (type != '0' && type != '1') return 0;
    const uint32_t group = type == '0' ? 0 : 1;
    uint32_t i = 0;
    const uint32_t count = data.TypeNameCount(group);
    while (i < count && std::strcmp(data.TypeName(group, i), typeName) != 0) ++i;
    if (i == count) return 0;
    selection.everything = false;
    selection.group = static_cast<uint8_t>(group);
    // The index in the group's name list doubles as the class: in group 1, index 3 selects class 3
    // and index 0 all roads, while in group 0 index 0 is simply category 0.
    selection.wholeGroup = group == 1 && i == 0;
    selection.cls = static_cast<uint8_t>(i);
  }
  if (keyword == nullptr) keyword = "";
  const size_t keywordLength = std::strlen(keyword);

  using Verdict = QdxMapData::Verdict;
  auto accept = [&](uint32_t, const QdxMapData::Feature& f) {
    if (!selection.everything) {
      if (f.group != selection.group) return Verdict::kSkip;
      if (!selection.wholeGroup && f.cls != selection.cls) return Verdict::kSkip;
    }
    // Without a keyword the name is not read here, so an unreadable one shows up only in Next.
    if (keywordLength == 0) return Verdict::kTake;
    char name[QdxMapData::kNameSize];
    if (!data.ReadName(f, name)) return Verdict::kDamaged;
    return ContainsIgnoringCase(name, keyword, keywordLength) ? Verdict::kTake : Verdict::kSkip;
  };
  bool ok;
  if (southWest.lon <= northEast.lon) {
    ok = data.CollectInBox(southWest.lon, northEast.lon, southWest.lat, northEast.lat, accept,
                           state_->hits);
  } else {  // across the 180th meridian
    // A box from 170 to -170 becomes 170 to 180 and -180 to -170; both parts share one hit list,
    // and the second is skipped if the first fails.
    ok = data.CollectInBox(southWest.lon, 180.0, southWest.lat, northEast.lat, accept,
                           state_->hits) &&
         data.CollectInBox(-180.0, northEast.lon, southWest.lat, northEast.lat, accept,
                           state_->hits);
  }
  // Hits gathered before the failure are dropped, so a partial result is never delivered.
  if (!ok) {
    Clear();
    return 0;
  }
  // Set last: Next compares it, and until here it is kNone.
  state_->kind = kind;
  return 1;
}

int CGeocoder::Next(int kind, char* name, int size, tagLonLat& position,
                    _QDX_FEATURE_ID& featureId) {
  if (state_ == nullptr || state_->kind != kind || name == nullptr || size < 1) return 0;
  if (state_->next >= state_->hits.size()) return 0;
  const uint32_t f = state_->hits[state_->next++];
  const QdxMapData& data = *state_->data;
  QdxMapData::Feature feature;
  char text[QdxMapData::kNameSize];
  tagLonLat point;
  // Read when the search started; a file changed since ends the listing.
  if (!data.ReadFeature(f, feature) || !data.ReadName(feature, text) ||
      !data.ReadPoint(feature, 0, point)) {
    Clear();
    return 0;
  }
  CopyCut(name, size, text);
  position = point;
  featureId = data.IdOf(f);
  return 1;
}

int CGeocoder::StartFuzzySearch(char type, const char* typeName, const tagLonLat& southWest,
                                const tagLonLat& northEast, const char* keyword,
                                const char* /*second*/) {
  return Start(kFuzzy, type, typeName, southWest, northEast, keyword);
}

int CGeocoder::StartFuzzySearch(const char* type, const char* typeName, const tagLonLat& southWest,
                                const tagLonLat& northEast, const char* keyword,
                                const char* second) {
  // Returns before Start, so a search already running goes on.
  if (type == nullptr) return 0;
  return StartFuzzySearch(*type, typeName, southWest, northEast, keyword, second);
}

int CGeocoder::NextFuzzyName(char* name, int size, tagLonLat& position,
                             _QDX_FEATURE_ID& featureId) {
  return Next(kFuzzy, name, size, position, featureId);
}

int CGeocoder::StartListObject(char type, const char* typeName, const tagLonLat& southWest,
                               const tagLonLat& northEast, const char* /*second*/) {
  return Start(kList, type, typeName, southWest, northEast, nullptr);
}

int CGeocoder::StartListObject(const char* type, const char* typeName, const tagLonLat& southWest,
                               const tagLonLat& northEast, const char* second) {
  if (type == nullptr) return 0;
  return StartListObject(*type, typeName, southWest, northEast, second);
}

int CGeocoder::NextListObject(char* name, int size, tagLonLat& position,
                              _QDX_FEATURE_ID& featureId) {
  return Next(kList, name, size, position, featureId);
}

int CGeocoder::GetTypeName(char group) {
  if (state_ == nullptr || (group != '0' && group != '1')) return 0;
  state_->typeGroup = group - '0';
  state_->typeNext = 0;
  return 1;
}

int CGeocoder::GetTypeName(const char* group) { return group == nullptr ? 0 : GetTypeName(*group); }

int CGeocoder::NextTypeName(char* buffer, int size) {
  if (state_ == nullptr || state_->typeGroup < 0 || buffer == nullptr || size < 1) return 0;
  const uint32_t group = static_cast<uint32_t>(state_->typeGroup);
  if (state_->typeNext >= state_->data->TypeNameCount(group)) return 0;
  CopyCut(buffer, size, state_->data->TypeName(group, state_->typeNext++));
  return 1;
}

void CGeocoder::Clear() {
  if (state_ == nullptr) return;
  // The map data and the type name cursor are left alone.
  state_->kind = kNone;
  state_->hits.clear();
  state_->next = 0;
}

}  // namespace Velmap
