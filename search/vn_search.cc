#include "search/vn_search.h"

#include <cstring>
#include <new>

#include "search/keypad_keys.h"
#include "search/query_factory.h"

namespace Velnar {
namespace {

bool IsValidPosition(const tagLonLat& p) {
  return p.lon > -180.0 && p.lon < 180.0 && p.lat > -90.0 && p.lat < 90.0;
}

const char16_t* Fail(unsigned& resultCount, unsigned& nextCount) {
  resultCount = 0;
  nextCount = 0;
  return nullptr;
}

}  // namespace

VNSearch::VNSearch() : latch_(std::make_shared<WorkerLatch>()) {
  // Both values fail IsValidPosition, so a position search started before SetPos is refused.
  position.lon = 180.0;
  position.lat = 90.0;
  std::memset(&setting, 0, sizeof setting);
  std::memset(&adaInfo, 0, sizeof adaInfo);
  std::memset(&roadInfo, 0, sizeof roadInfo);
  std::memset(&searchInfo, 0, sizeof searchInfo);
}

VNSearch::~VNSearch() {
  WaitForWorker();
  query.reset();
  worker.reset();
}

void VNSearch::WaitForWorker() {
  if (!latch_->Running()) return;
  // Asks the search to end early; otherwise the wait would last until it had run its full course.
  if (query != nullptr) query->Stop();
  latch_->Wait();
}

bool VNSearch::SetPos(tagLonLat p) {
  position = p;
  return true;
}
bool VNSearch::GetPos(tagLonLat& out) {
  out = position;
  return true;
}
bool VNSearch::SetSetting(SEARCH_SETTING s) {
  setting = s;
  return true;
}
bool VNSearch::GetSetting(SEARCH_SETTING& out) {
  out = setting;
  return true;
}
bool VNSearch::ResultSort() { return true; }

bool VNSearch::SetCountryID(unsigned long id) {
  countryID = id;
  // Country and level exclude each other: the start methods pass the country to the engine just
  // when no level is set, so the latest setter wins.
  adaLevel = VN_ADA_NONE;
  return true;
}

bool VNSearch::GetCountryID(unsigned long& out) {
  out = countryID;
  return true;
}

bool VNSearch::SetAdaInfo(VN_AdaLevel level, AdaInfo info) {
  adaLevel = level;
  if (level > VN_ADA_NONE) adaInfo = info;
  return true;
}

bool VNSearch::GetAdaInfo(VN_AdaLevel& outLevel, AdaInfo& outInfo) {
  // On false the caller's two variables stay untouched.
  if (adaLevel < VN_ADA_LEVEL0 || adaLevel > VN_ADA_LEVEL2) return false;
  outLevel = adaLevel;
  outInfo = adaInfo;
  return true;
}

bool VNSearch::SetPOICategory(short c) {
  poiCategory = c;
  return true;
}
bool VNSearch::GetPOICategory(short& out) {
  out = poiCategory;
  return true;
}
bool VNSearch::SetRoadInfo(RoadInfo r) {
  roadInfo = r;
  return true;
}
bool VNSearch::GetRoadInfo(RoadInfo& out) {
  out = roadInfo;
  return true;
}
bool VNSearch::SetType(VN_SearchStatusType t) {
  searchType = t;
  return true;
}
bool VNSearch::GetInfo(SearchInfo& out) {
  out = searchInfo;
  return true;
}

VN_SearchStatusType VNSearch::GetStatus(short& out) {
  out = statusWord;
  return static_cast<VN_SearchStatusType>(searchType.load());
}

bool VNSearch::Stop() { return query != nullptr ? query->Stop() : false; }

// Restores the search inputs but keeps the position and the settings with their paths. The worker
// is stopped first, because the engine is reset at the end.
bool VNSearch::Reset() {
  if (query == nullptr) return false;
  WaitForWorker();
  std::memset(&adaInfo, 0, sizeof adaInfo);
  std::memset(&roadInfo, 0, sizeof roadInfo);
  adaLevel = VN_ADA_NONE;
  poiCategory = -1;
  searchType = VN_SEARCH_NONE;
  countryID = 0;
  statusWord = 0;
  return query->Reset();
}

short VNSearch::GetResult(SearchResult* results) {
  return query != nullptr ? query->GetResult(results) : 0;
}

short VNSearch::GetSingleResult(SearchResult& result, short index) {
  return query != nullptr ? query->GetSingleResult(result, index) : -1;
}

bool VNSearch::StartNormal(char16_t*, tagLonLat) { return false; }
int VNSearch::GetHouseIDInfo(HouseIDInfo*) { return 0; }

bool VNSearch::ReplaceEngine() {
  WaitForWorker();
  query.reset();  // the old engine is gone before the new one is made
  query.reset(
      CreateQueryEngine(setting.mapPath, setting.roamPath, setting.configPath, setting.indexPath));
  return query != nullptr;
}

void VNSearch::PassSearchSettings(int type) {
  query->SetType(static_cast<VN_SearchStatusType>(type));
  query->SetInputMethod(setting.inputMethod);
  query->SetMaxResults(setting.maxResults);
}

const char16_t* VNSearch::StartAdvanced(unsigned& resultCount, unsigned& nextCount) {
  const int type = searchType.load();
  statusWord = VN_STATUS_OK;
  if (type < 0 || type > 6) return Fail(resultCount, nextCount);
  if (!ReplaceEngine()) return Fail(resultCount, nextCount);
  PassSearchSettings(type);

  switch (type) {
    case VN_SEARCH_ADA:
      if (adaLevel == VN_ADA_NONE)
        query->SetCountryID(countryID);
      else
        query->SetAdaInfo(adaLevel, adaInfo);
      if (!query->SetKey(nullptr) || !query->PrepareAda()) break;
      return Step(nullptr, resultCount, nextCount);
    case VN_SEARCH_ROAD:
    case VN_SEARCH_POI:
    case VN_SEARCH_TELEPHONE:
      if (type != VN_SEARCH_TELEPHONE) {
        if (adaLevel > VN_ADA_NONE)
          query->SetAdaInfo(adaLevel, adaInfo);
        else
          query->SetCountryID(countryID);
      }
      if (type == VN_SEARCH_POI && !query->SetPOICategory(poiCategory)) break;
      if (!query->SetKey(nullptr)) break;
      if (type == VN_SEARCH_ROAD && !query->PrepareRoad()) break;
      if (type == VN_SEARCH_POI && !query->PreparePOI()) break;
      if (type == VN_SEARCH_TELEPHONE && !query->PrepareTelephone()) break;
      return Step(nullptr, resultCount, nextCount);
    case VN_SEARCH_NEARBY:
      if (!query->SetPOICategory(poiCategory)) break;
      if (!IsValidPosition(position)) {
        statusWord = VN_STATUS_INVALID_POSITION;
        break;
      }
      if (!query->SetPos(position)) break;
      query->SetKey(nullptr);
      return Step(nullptr, resultCount, nextCount);
    case VN_SEARCH_CROSSROAD:
      if (adaLevel <= VN_ADA_NONE) break;
      query->SetAdaInfo(adaLevel, adaInfo);
      if (!query->SetRoadInfo(roadInfo)) break;
      query->SetKey(nullptr);
      query->PrepareCrossroad();
      statusWord = query->StatusWord();
      return nullptr;  // the caller's counts stay as they were
    default:           // VN_SEARCH_EMPTY: configured, nothing started
      break;
  }
  return Fail(resultCount, nextCount);
}

const char16_t* VNSearch::Step(char16_t* keyword, unsigned& resultCount, unsigned& nextCount) {
  if (query == nullptr) return Fail(resultCount, nextCount);
  WaitForWorker();
  // Read once: the keys, the engine's type and the background search are
  // the same even if SetType is called meanwhile.
  const int type = searchType.load();
  const KeypadKeys keys(keyword, type, setting.inputMethod);
  query->SetKey(keys.text());
  PassSearchSettings(type);
  if (type != VN_SEARCH_NEARBY && type != VN_SEARCH_NEAREST) {
    const char16_t* next = query->Step(resultCount, nextCount);
    // Written here, on the caller's thread: a keystroke may set the index
    // set up again.
    statusWord = query->StatusWord();
    return next;
  }
  StartBackground(type);
  return Fail(resultCount, nextCount);
}

bool VNSearch::LonlatNearestInfo(char mode, int radius, int maxCount) {
  statusWord = VN_STATUS_OK;
  if (!ReplaceEngine()) return false;
  // The type of this search, taken once: the engine gets it now and the
  // worker runs exactly it, whatever SetType is called later.
  const int type = searchType.load();
  PassSearchSettings(type);
  query->SetPOICategory(poiCategory);
  nearestMode = mode;
  nearestRadius = radius;
  nearestMaxCount = maxCount;
  if (!IsValidPosition(position)) {
    statusWord = VN_STATUS_INVALID_POSITION;
    return false;
  }
  query->SetPos(position);
  StartBackground(type);
  return true;
}

void VNSearch::StartBackground(int type) {
  worker.reset();
  // A keypad type runs nothing in the background: no worker, no event, and
  // nothing pending for the engine's delivery to wait for.
  if (type != VN_SEARCH_NEARBY && type != VN_SEARCH_NEAREST) return;
  statusWord = query->StatusWord();  // here, before the worker exists
  query->PrepareBackground();
  BackgroundSearch search;
  search.engine = query.get();
  search.type = type;
  search.nearestMode = nearestMode;
  search.nearestRadius = nearestRadius;
  search.nearestMaxCount = nearestMaxCount;
  worker.reset(new QueryThread(this, latch_, search));
  latch_->Arm();
  VnThread::Thread thread(worker.get());
  // No thread could be started: the search runs here, so that it still
  // ends (its results and its event come) instead of staying pending.
  if (thread.StartFailed()) worker->run();
}

}  // namespace Velnar
