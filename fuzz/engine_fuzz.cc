// The whole engine over a directory of fuzzed index files, through the
// exported functions: a keypad search set up and stepped key by key, its
// results delivered, a nearest search run on the worker thread, or
// position searches that cannot run (their delivery must not wait).
//
// Input: pieces split at vnfuzz::kSeparator. Piece 0 is the control: byte
// 0 the search (kSearches), byte 1 the area, then the keys as UTF-16LE
// units (at most 24). Pieces 1..6 replace, in order, the area data, the
// feature index, the map data, the suffix index, the pad and the rank file
// of that search; a missing or empty piece keeps the fixture's file.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "velnar/vnsearch.h"

namespace {

using namespace Velnar;

struct Search {
  VN_SearchStatusType type;
  int inputMethod;
  const char* files[6];  // "" keeps nothing of that kind
};

using F = Query::IndexFile;
constexpr const char* N(F file) { return Query::FileName(file); }

const Search kSearches[] = {
    {VN_SEARCH_ROAD,
     1,
     {N(F::kAreaData), N(F::kPoiFeatureIndex), N(F::kPoiMapData), N(F::kPinyinSuffixIndex),
      N(F::kPinyinPad), N(F::kNameRank)}},
    {VN_SEARCH_ROAD,
     2,
     {N(F::kAreaData), N(F::kPoiFeatureIndex), N(F::kPoiMapData), N(F::kEnglishSuffixIndex),
      N(F::kEnglishPad), N(F::kEnglishNameRank)}},
    {VN_SEARCH_POI,
     0,
     {N(F::kAreaData), N(F::kPoiFeatureIndex), N(F::kPoiMapData), N(F::kHanziSuffixIndex), "",
      N(F::kNameRank)}},
    {VN_SEARCH_TELEPHONE,
     0,
     {N(F::kAreaData), N(F::kPoiFeatureIndex), N(F::kPoiMapData), N(F::kTelephoneSuffixIndex),
      N(F::kTelephonePad), N(F::kNameRank)}},
    {VN_SEARCH_ADA,
     1,
     {N(F::kAreaData), N(F::kAreaFeatureIndex), N(F::kAreaMapData), N(F::kAreaPinyinSuffixIndex),
      N(F::kAreaPinyinPad), ""}},
    {VN_SEARCH_CROSSROAD,
     0,
     {N(F::kAreaData), N(F::kPoiFeatureIndex), N(F::kPoiMapData), N(F::kHanziSuffixIndex), "",
      N(F::kCrossroadRank)}},
    {VN_SEARCH_NEAREST,
     0,
     {N(F::kAreaData), N(F::kPoiFeatureIndex), N(F::kPoiMapData), "", "", ""}},
    // Position searches that cannot run: delivery must answer at once.
    {VN_SEARCH_EMPTY, 0, {N(F::kAreaData), N(F::kPoiFeatureIndex), N(F::kPoiMapData), "", "", ""}},
    {VN_SEARCH_ROAD,
     3,
     {N(F::kAreaData), N(F::kPoiFeatureIndex), N(F::kPoiMapData), N(F::kFullPinyinSuffixIndex),
      N(F::kFullPinyinPad), N(F::kNameRank)}},
    {VN_SEARCH_ADA,
     3,
     {N(F::kAreaData), N(F::kAreaFeatureIndex), N(F::kAreaMapData),
      N(F::kAreaFullPinyinSuffixIndex), N(F::kAreaFullPinyinPad), ""}},
    {VN_SEARCH_ADA,
     0,
     {N(F::kAreaData), N(F::kAreaFeatureIndex), N(F::kAreaMapData), N(F::kAreaHanziSuffixIndex), "",
      ""}},
    {VN_SEARCH_ADA,
     2,
     {N(F::kAreaData), N(F::kAreaFeatureIndex), N(F::kAreaMapData), N(F::kAreaEnglishSuffixIndex),
      N(F::kAreaEnglishPad), ""}},
};
const int32_t kAreas[] = {0, -1, 110000, 110101, 110105, 440100, 1};

void RunSearch(const Search& search, const std::string& dir, int32_t area,
               const std::u16string& keys) {
  void* h = VNSearchCreate();
  SEARCH_SETTING s;
  std::memset(&s, 0, sizeof s);
  std::snprintf(s.indexPath, sizeof s.indexPath, "%s", dir.c_str());
  std::snprintf(s.mapPath, sizeof s.mapPath, "%s", vnfuzz::PathIn(dir, F::kPoiMapData).c_str());
  s.inputMethod = search.inputMethod;
  s.maxResults = 200;
  VNSearchSetSetting(h, s);
  VNSearchSetType(h, search.type);
  VNSearchSetPOICategory(h, -1);
  if (area == -1) {
    VNSearchSetCountryID(h, 0);
  } else {
    AdaInfo info{};
    info.adminCode = area;
    VNSearchSetAdaInfo(h, area % 100 != 0 ? VN_ADA_LEVEL2 : VN_ADA_LEVEL0, info);
  }
  static SearchResult hits[200];
  unsigned rc = 0, nc = 0;
  if (search.type == VN_SEARCH_EMPTY) {
    // A nearest search stepped on an engine without a position, one with
    // an invalid position, one whose type is changed at once, and a nearby
    // search that fails to start; the keys (if any) are typed into each.
    VNSearchStartAdvanced(h, rc, nc);
    VNSearchSetType(h, VN_SEARCH_NEAREST);
    std::u16string typed = keys;
    VNSearchStep(h, keys.empty() ? nullptr : &typed[0], rc, nc);
    VNSearchGetResult(h, hits);
    VNSearchSetPos(h, tagLonLat{area % 7 == 0 ? 200.0 : 116.41, 39.91});
    VNSearchLonlatNearestInfo(h, '2', 5000, 20);
    VNSearchSetType(h, VN_SEARCH_ROAD);
    VNSearchGetResult(h, hits);
    VNSearchGetSingleResult(h, hits[0], 0);
    VNSearchSetType(h, VN_SEARCH_NEARBY);
    VNSearchSetPos(h, tagLonLat{180.0, 90.0});
    VNSearchStartAdvanced(h, rc, nc);
    VNSearchGetResult(h, hits);
  } else if (search.type == VN_SEARCH_NEAREST) {
    VNSearchSetPos(h, tagLonLat{116.41, 39.91});
    VNSearchLonlatNearestInfo(h, '2', 5000, 20);
    VNSearchGetResult(h, hits);  // waits for the worker
  } else {
    if (search.type == VN_SEARCH_CROSSROAD) {
      RoadInfo road{};
      std::memcpy(road.roadName, keys.data(), keys.size() * sizeof(char16_t));
      VNSearchSetRoadInfo(h, road);
    }
    const char16_t* next = VNSearchStartAdvanced(h, rc, nc);
    if (next != nullptr && (nc > 256 || next[nc] != 0)) __builtin_trap();
    for (size_t n = 1; n <= keys.size() && search.type != VN_SEARCH_CROSSROAD; ++n) {
      std::u16string typed = keys.substr(0, n);
      next = VNSearchStep(h, &typed[0], rc, nc);
      if (next != nullptr && (nc > 256 || next[nc] != 0)) __builtin_trap();
    }
    const short got = VNSearchGetResult(h, hits);
    if (got > 200) __builtin_trap();
    VNSearchGetSingleResult(h, hits[0], 0);
  }
  VNSearchDestroy(h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int turn = 0;
  const std::vector<std::string> pieces = vnfuzz::SplitInput(data, size);
  const std::string& control = pieces[0];
  if (control.size() < 2) return 0;
  const Search& search = kSearches[static_cast<uint8_t>(control[0]) % std::size(kSearches)];
  const int32_t area = kAreas[static_cast<uint8_t>(control[1]) % std::size(kAreas)];
  std::u16string keys;
  for (size_t i = 2; i + 1 < control.size() && keys.size() < 24; i += 2) {
    const char16_t unit = static_cast<char16_t>(static_cast<uint8_t>(control[i]) |
                                                static_cast<uint8_t>(control[i + 1]) << 8);
    if (unit == 0) break;
    keys.push_back(unit);
  }
  // Two directories in turn: the map data is reopened whenever its path
  // changes, so each input's map data is the one read.
  const std::string dir = vnfuzz::ScratchDir(turn);
  turn ^= 1;
  vnfuzz::CopyFixtureInto(dir);
  for (size_t i = 0; i < 6; ++i) {
    const std::string name = search.files[i];
    if (name.empty()) continue;
    const bool given = i + 1 < pieces.size() && !pieces[i + 1].empty();
    static std::map<std::string, std::string> fixture;
    if (!fixture.count(name))
      fixture[name] = vnfuzz::ReadWholeFile(vnfuzz::FixtureIndex() + "/" + name);
    vnfuzz::WriteFileAtomically(dir + "/" + name, given ? pieces[i + 1] : fixture[name]);
  }
  RunSearch(search, dir, area, keys);
  return 0;
}
