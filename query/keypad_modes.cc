// The keypad searches of the Chinese engine: administrative areas (type 0),
// roads (1), points of interest (2), telephone numbers (4) and crossroads
// (5): their set-ups, the step after each key, and the conversion of their
// records into SearchResult.
#include <dirent.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "area/area_code_lookup.h"
#include "keyword/literal_text.h"
#include "kpad/csrd_filter.h"
#include "kpad/result_reader.h"
#include "mapdata/shared_map_files.h"
#include "platform/code_page.h"
#include "query/chinese_query.h"

namespace Velnar {
namespace {

using Query::Internal::KeypadSearch;

constexpr int32_t kRoadCategory = 33;
constexpr int32_t kCrossroadCategory = 32;
constexpr int32_t kRoadLikePoiCategory = 35;
constexpr uint32_t kKeypadKeywordUnits = 127;

// SEARCH_SETTING.inputMethod. Telephone searches ignore it; crossroads
// read English names for kEnglishInput and Chinese characters otherwise
// (the full-pinyin user picks the road, whose Chinese name is the key).
constexpr int32_t kPinyinInput = 1;
constexpr int32_t kEnglishInput = 2;
constexpr int32_t kFullPinyinInput = 3;

// Chinese characters: every other value. Only their keywords are split.
bool IsHanziInput(int32_t m) {
  return m != kPinyinInput && m != kEnglishInput && m != kFullPinyinInput;
}

// Closes and deletes the current keypad query, then creates a fresh one
// (null when memory runs out).
template <typename Q, typename Delete>
void Replace(std::unique_ptr<Q, Delete>& q) {
  q.reset();
  q.reset(new (std::nothrow) Q());
}

// A changed area or category invalidates the id ranges and the last answer.
void ChangeOption(KeypadSearch& q, int32_t KeypadSearch::*option, int32_t v) {
  if (q.*option == v) return;
  q.*option = v;
  q.rangesValid = false;
  q.dirty = true;
}

// The code is looked up in the area data of the set the query opened.
void ChangeArea(KeypadSearch& q, int32_t adminCode) {
  ChangeOption(q, &KeypadSearch::area,
               Query::Internal::LookupAreaCode(q.reader.AreaData(), adminCode));
}

void ChangeCategory(KeypadSearch& q, int32_t category) {
  ChangeOption(q, &KeypadSearch::category, category);
}

size_t WideLength(const char16_t* s, size_t limit) {
  size_t n = 0;
  while (n < limit && s[n] != 0) ++n;
  return n;
}

// The keypad keyword from a wide text, at most 127 units.
void SetKeypadKeyword(KeypadSearch& q, const char16_t* text, size_t textLimit, bool split) {
  q.keywordLength = 0;
  q.splitWords = false;
  const size_t n = text != nullptr ? WideLength(text, textLimit) : 0;
  if (n > 0) {
    const uint32_t taken = static_cast<uint32_t>(n < kKeypadKeywordUnits ? n : kKeypadKeywordUnits);
    std::memset(q.keyword, 0, sizeof q.keyword);
    std::memcpy(q.keyword, text, taken * sizeof(char16_t));
    q.keywordLength = taken;
    q.splitWords = split;
  }
  q.dirty = true;
}

// Copies a non-empty text into a field, cut to its width.
void CopyField(char* field, size_t width, const std::string& text) {
  if (text.empty()) return;
  const size_t n = text.size() < width - 1 ? text.size() : width - 1;
  std::memcpy(field, text.data(), n);
  field[n] = 0;
}

void CopyField(char* field, size_t width, const char* text) {
  if (text[0] == 0) return;
  CopyField(field, width, std::string(text, strnlen(text, Query::kCategoryCodeSize)));
}

void Convert(const Query::AdaPoi& a, SearchResult& r) {
  r.lon = a.lon;
  r.lat = a.lat;
  r.adminCode = a.adminCode;
  CopyField(r.name, sizeof r.name, a.name);
  CopyField(r.englishName, sizeof r.englishName, a.englishName);
}

void Convert(const Query::Result& a, SearchResult& r) {
  r.lon = a.lon;
  r.lat = a.lat;
  CopyField(r.code, sizeof r.code, a.code);
  CopyField(r.own, sizeof r.own, a.own);
  CopyField(r.name, sizeof r.name, a.name);
  CopyField(r.phone, sizeof r.phone, a.phone);
  CopyField(r.address, sizeof r.address, a.address);
}

template <typename Q>
short DeliverAll(Q* q, int32_t maxResults, SearchResult* results) {
  if (q == nullptr) return 0;
  q->container.ready = false;
  q->maxCount = static_cast<uint32_t>(maxResults);
  q->sortResults = true;
  q->Execute();
  q->container.ready = true;
  const uint32_t count = q->container.Count();
  for (uint32_t i = 0; results != nullptr && i < count && i < static_cast<uint32_t>(maxResults);
       ++i)
    Convert(q->container.At(i), results[i]);
  return static_cast<short>(count);
}

template <typename Q>
short DeliverOne(Q* q, int32_t maxResults, SearchResult& out, short index) {
  if (q == nullptr) return 0;
  const uint32_t count = q->container.Count();
  if (index < 0 || static_cast<uint32_t>(index) >= count || index >= maxResults) return 0;
  Convert(q->container.At(static_cast<uint32_t>(index)), out);
  return static_cast<short>(count);
}

}  // namespace

namespace {

// Whether the directory at `path` (read up to its field) can be listed.
bool DirectoryReadable(const char* path) {
  const std::string dir(path, strnlen(path, sizeof(SEARCH_SETTING::indexPath)));
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return false;
  closedir(d);
  return true;
}

}  // namespace

void ChineseQuery::NoteOpening(const VnBase::Status& opened, const Query::IndexPaths& paths) {
  if (opened.ok())
    statusWord = VN_STATUS_OK;
  else if (!DirectoryReadable(indexPath))
    statusWord = VN_STATUS_NO_INDEX_DIRECTORY;
  else if (opened.file() == paths.mapFile)
    statusWord = VN_STATUS_MAP_UNREADABLE;
  else if (opened.code() == VnBase::StatusCode::kNotFound)
    statusWord = VN_STATUS_FILE_MISSING;
  else
    statusWord = VN_STATUS_FILE_DAMAGED;
}

// The device and inode of the index directory; zero when it cannot be read.
Query::FileIdentity ChineseQuery::DirectoryIdentity() const {
  const std::string dir(indexPath, strnlen(indexPath, sizeof(SEARCH_SETTING::indexPath)));
  return Query::FileIdentityOf(dir.empty() ? "." : dir.c_str());
}

void ChineseQuery::AsOneSet(void (ChineseQuery::*setUp)()) {
  // A build installs a new directory in one step (a rename): the same
  // directory before and after the opening means every file came from it.
  // A swap during the opening opens the set again, from the new one.
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    const auto before = DirectoryIdentity();
    if (before != antennaDirectory) {
      // The area of the whole map data comes from the connection's map
      // data: taken from the same build as the index set.
      antennaDirectory = before;
      antennaOpened = antenna.Open(mapPath, roamPath, configPath);
      matchedAdminCode = -1;
    }
    (this->*setUp)();
    if (DirectoryIdentity() == before) return;
  }
}

bool ChineseQuery::AdaOptions(int32_t& category, int32_t& code) const {
  switch (adaLevel) {
    case -1:
      category = 0;
      code = matchedAdminCode;
      return true;
    case 0:
      category = 1;
      code = adaInfo.adminCode;
      return true;
    case 1:
      category = 2;
      code = adaInfo.adminCode;
      return true;
    default:
      return false;
  }
}

bool ChineseQuery::PrepareAda() {
  int32_t category, code;
  if (!AdaOptions(category, code)) return false;
  AsOneSet(&ChineseQuery::AdaSetUp);
  return adaQuery != nullptr;
}

void ChineseQuery::AdaSetUp() {
  int32_t category = 0, code = 0;
  AdaOptions(category, code);
  Replace(adaQuery);
  if (adaQuery == nullptr) return;
  Query::IndexPaths paths;
  // Each input method has its area index, as it has its names' index.
  if (inputMethod == kPinyinInput)
    Query::BuildAreaPoiPaths(indexPath, paths);
  else if (inputMethod == kFullPinyinInput)
    Query::BuildAreaFullPinyinPaths(indexPath, paths);
  else if (inputMethod == kEnglishInput)
    Query::BuildAreaEnglishPaths(indexPath, paths);
  else
    Query::BuildAreaHanziPaths(indexPath, paths);
  NoteOpening(adaQuery->OpenReporting(paths), paths);
  adaQuery->template UseReader<Query::AdaPoiReader>();
  bool haveCode = true;
  if (code == -1) {
    // The area of the whole map data: asked of the roam once per engine.
    tagLonLat southWest{0, 0}, northEast{0, 0};
    antenna.roam.Bound(southWest, northEast);
    const int32_t matched = antenna.roam.MatchAda(southWest, northEast);
    if (matched == -1) {
      haveCode = false;
    } else {
      matchedAdminCode = matched;
      code = matched;
    }
  }
  if (haveCode) {
    ChangeArea(adaQuery->query, code);
    SetKeypadKeyword(adaQuery->query, nullptr, 0, false);
  }
  ChangeCategory(adaQuery->query, category);
}

ChineseQuery::KeypadSetUp ChineseQuery::CurrentSetUp() const {
  KeypadSetUp s;
  s.type = searchType;
  s.inputMethod = inputMethod;
  s.category = poiCategory;
  s.area = areaAdminCode;
  s.adaCode = adaInfo.adminCode;
  // The instance's path field, which the caller may change between steps.
  s.indexPath.assign(indexPath, strnlen(indexPath, sizeof(SEARCH_SETTING::indexPath)));
  return s;
}

bool ChineseQuery::Rekey() {
  if (resultQuery == nullptr || !(resultSetUp == CurrentSetUp())) return false;
  resultQuery->container.Clear();
  resultQuery->container.ready = false;
  switch (searchType) {
    case VN_SEARCH_ROAD:
    case VN_SEARCH_POI:
      SetKeypadKeyword(resultQuery->query, keyword, kKeywordUnits, IsHanziInput(inputMethod));
      break;
    case VN_SEARCH_TELEPHONE:
      SetKeypadKeyword(resultQuery->query, keyword, kKeywordUnits, false);
      break;
    default:  // crossroads search the road name of the set-up again
      SetKeypadKeyword(resultQuery->query, crossroadKeyword.c_str(), crossroadKeyword.size(),
                       false);
      break;
  }
  return true;
}

void ChineseQuery::RoadSetUp() {
  Replace(resultQuery);
  if (resultQuery == nullptr) return;
  resultSetUp = CurrentSetUp();
  Query::IndexPaths paths;
  const bool hanzi = IsHanziInput(inputMethod);
  if (inputMethod == kPinyinInput)
    Query::BuildPinyinPaths(indexPath, paths);
  else if (inputMethod == kEnglishInput)
    Query::BuildEnglishPaths(indexPath, paths);
  else if (inputMethod == kFullPinyinInput)
    Query::BuildFullPinyinPaths(indexPath, paths);
  else
    Query::BuildHanziPaths(indexPath, paths);
  NoteOpening(resultQuery->OpenReporting(paths), paths);
  SetKeypadKeyword(resultQuery->query, keyword, kKeywordUnits, hanzi);
  ChangeCategory(resultQuery->query, searchType == VN_SEARCH_POI ? poiCategory : kRoadCategory);
  ChangeArea(resultQuery->query, areaAdminCode);
  if (searchType == VN_SEARCH_POI) {
    const bool roadLike = poiCategory == kRoadLikePoiCategory;
    if (inputMethod == 2) {
      if (roadLike)
        resultQuery->template UseReader<Query::Eng_PoiRoadReader>();
      else
        resultQuery->template UseReader<Query::Eng_PoiCsrdReader>();
    } else {
      if (roadLike)
        resultQuery->template UseReader<Query::PoiRoadReader>();
      else
        resultQuery->template UseReader<Query::PoiCsrdReader>();
    }
  } else if (inputMethod == 2) {
    resultQuery->template UseReader<Query::Eng_RoadReader>();
  } else {
    resultQuery->template UseReader<Query::RoadReader>();
  }
  sorter.Open(paths.rankFile);
  resultQuery->sorter = &sorter;
}

bool ChineseQuery::PrepareRoad() {
  areaAdminCode = adaInfo.adminCode;
  AsOneSet(&ChineseQuery::RoadSetUp);
  return true;
}

bool ChineseQuery::PreparePOI() {
  areaAdminCode = adaInfo.adminCode;
  AsOneSet(&ChineseQuery::RoadSetUp);  // the road set-up with the category's options and readers
  return true;
}

void ChineseQuery::TelephoneSetUp() {
  Replace(resultQuery);
  if (resultQuery == nullptr) return;
  resultSetUp = CurrentSetUp();
  ChangeCategory(resultQuery->query, 0);
  ChangeArea(resultQuery->query, 0);
  if (keywordAbsent)
    SetKeypadKeyword(resultQuery->query, nullptr, 0, false);
  else
    SetKeypadKeyword(resultQuery->query, keyword, kKeywordUnits, false);
  Query::IndexPaths paths;
  NoteOpening(resultQuery->OpenReporting(Query::BuildTelephonePaths(indexPath, paths)), paths);
  if (inputMethod == 2)
    resultQuery->template UseReader<Query::Eng_PoiCsrdReader>();
  else
    resultQuery->template UseReader<Query::PoiCsrdReader>();
}

bool ChineseQuery::PrepareTelephone() {
  AsOneSet(&ChineseQuery::TelephoneSetUp);
  return true;
}

void ChineseQuery::CrossroadSetUp() {
  Replace(resultQuery);
  if (resultQuery == nullptr) return;
  resultSetUp = CurrentSetUp();
  Query::IndexPaths paths;
  if (inputMethod == 2)
    Query::BuildEnglishCrossroadPaths(indexPath, paths);
  else
    Query::BuildCrossroadPaths(indexPath, paths);
  NoteOpening(resultQuery->OpenReporting(paths), paths);
  ChangeCategory(resultQuery->query, kCrossroadCategory);
  ChangeArea(resultQuery->query, adaInfo.adminCode);

  // The road name, read at most up to its 128 units.
  char16_t road[129] = {};
  const size_t n = WideLength(roadInfo.roadName, 128);
  std::memcpy(road, roadInfo.roadName, n * sizeof(char16_t));
  char narrow[256] = {};
  WcharToMbyte(GetCodePage(), road, narrow, 255);

  const bool english = inputMethod == 2;
  CsrdFilter filter(narrow, english ? "ENM" : "Pxxx", english ? "exrd" : "xrd");
  Query::Internal::KeywordGenerator* generator = resultQuery->query.generator;
  // Whether the index reads a typed name in a form of its own (a folding
  // index: traditional characters folded).
  std::u16string typed(road, n);
  const bool folding =
      generator != nullptr && generator->TypedInIndexForm(&typed[0], static_cast<uint32_t>(n));
  if ((english || folding) && generator != nullptr) {
    // The English index holds its own form of a name (upper case, one space
    // between words), a folding index its folded form: the road is searched
    // and compared in that form, so 臺北路 finds the crossings of 台北路.
    crossroadKeyword = Query::Internal::IndexForm(*generator, narrow);
    filter.CompareInIndexForm(generator, crossroadKeyword);
  } else {
    crossroadKeyword.assign(road, n);
  }
  SetKeypadKeyword(resultQuery->query, crossroadKeyword.c_str(), crossroadKeyword.size(), false);
  resultQuery->SetFilter(filter);
  if (english)
    resultQuery->template UseReader<Query::Eng_CsrdReader>();
  else
    resultQuery->template UseReader<Query::CsrdReader>();
  Query::IndexPaths rankPaths;
  sorter.Open(Query::BuildCrossroadPaths(indexPath, rankPaths).rankFile);
  resultQuery->sorter = &sorter;
}

bool ChineseQuery::PrepareCrossroad() {
  AsOneSet(&ChineseQuery::CrossroadSetUp);
  return true;
}

const char16_t* ChineseQuery::KeypadStep(unsigned& resultCount, unsigned& nextCount) {
  if (!keywordAbsent) {
    switch (searchType) {
      case VN_SEARCH_ADA:
        if (adaQuery != nullptr)
          SetKeypadKeyword(adaQuery->query, keyword, kKeywordUnits, IsHanziInput(inputMethod));
        break;
      // The index set opened at the start stays open while the set-up is
      // the same; a start opens it again, so a replaced file is seen then.
      case VN_SEARCH_ROAD:
      case VN_SEARCH_POI:
        if (!Rekey()) AsOneSet(&ChineseQuery::RoadSetUp);
        break;
      case VN_SEARCH_TELEPHONE:
        if (!Rekey()) AsOneSet(&ChineseQuery::TelephoneSetUp);
        break;
      case VN_SEARCH_CROSSROAD:
        if (!Rekey()) AsOneSet(&ChineseQuery::CrossroadSetUp);
        break;
      default:
        break;
    }
  }
  KeypadSearch* q = KeypadOfType();
  if (q == nullptr) {
    resultCount = 0;
    nextCount = 0;
    return nullptr;
  }
  // Cleared only when the answer is recomputed: a repeated Step(null) must
  // give the same string again, not an empty one with the old count.
  if (q->dirty) std::memset(q->nextChars, 0, sizeof q->nextChars);
  q->ComputeNext();
  resultCount = q->resultCount;
  nextCount = q->nextCount;
  return q->nextChars;
}

short ChineseQuery::KeypadGetResult(SearchResult* results) {
  if (searchType == VN_SEARCH_ADA) return DeliverAll(adaQuery.get(), maxResults.load(), results);
  return DeliverAll(resultQuery.get(), maxResults.load(), results);
}

short ChineseQuery::KeypadGetSingleResult(SearchResult& out, short index) {
  if (searchType == VN_SEARCH_ADA) return DeliverOne(adaQuery.get(), maxResults.load(), out, index);
  return DeliverOne(resultQuery.get(), maxResults.load(), out, index);
}

}  // namespace Velnar
