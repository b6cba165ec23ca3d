// The search instance: keeps the caller's configuration, owns the query
// engine of the current search and the runnable of the last background
// search.
//
// Threads: every operation runs on the caller's thread. A background search
// runs on one worker thread at a time; before the instance touches or
// replaces the engine (StartAdvanced, Step, LonlatNearestInfo, Reset,
// destruction) it asks a running worker to stop and waits for its end.
// GetResult, GetSingleResult and Stop never wait here. The position search
// a worker runs, and its parameters, are taken when it is started; a
// keypad type at that moment starts no worker.
#ifndef VN_SEARCH_VN_SEARCH_H_
#define VN_SEARCH_VN_SEARCH_H_

#include <atomic>
#include <memory>

#include "query/iquery.h"
#include "search/ivn_search.h"
#include "search/query_thread.h"
#include "search/worker_latch.h"

namespace Velnar {

class VNSearch : public IVN_Search {
 public:
  VNSearch();
  ~VNSearch() override;
  VNSearch(const VNSearch&) = delete;
  VNSearch& operator=(const VNSearch&) = delete;

  bool SetPos(tagLonLat position) override;
  bool GetPos(tagLonLat& position) override;
  bool SetSetting(SEARCH_SETTING setting) override;
  bool GetSetting(SEARCH_SETTING& setting) override;
  bool ResultSort() override;
  bool SetCountryID(unsigned long countryID) override;
  bool GetCountryID(unsigned long& countryID) override;
  bool SetAdaInfo(VN_AdaLevel level, AdaInfo info) override;
  bool GetAdaInfo(VN_AdaLevel& level, AdaInfo& info) override;
  bool SetPOICategory(short category) override;
  bool GetPOICategory(short& category) override;
  bool SetRoadInfo(RoadInfo road) override;
  bool GetRoadInfo(RoadInfo& road) override;
  bool SetType(VN_SearchStatusType type) override;
  bool GetInfo(SearchInfo& info) override;
  VN_SearchStatusType GetStatus(short& status) override;
  bool Stop() override;
  bool Reset() override;
  short GetResult(SearchResult* results) override;
  short GetSingleResult(SearchResult& result, short index) override;
  bool StartNormal(char16_t* keyword, tagLonLat position) override;
  const char16_t* StartAdvanced(unsigned& resultCount, unsigned& nextCount) override;
  const char16_t* Step(char16_t* keyword, unsigned& resultCount, unsigned& nextCount) override;
  int GetHouseIDInfo(HouseIDInfo* info) override;
  bool LonlatNearestInfo(char mode, int radius, int maxCount) override;

 private:
  // Deletes the engine and creates a new one on the setting's paths; false
  // when none could be created (query is then null).
  bool ReplaceEngine();
  // Passes `type` (the search type read once by the caller), input method
  // and most results to the engine.
  void PassSearchSettings(int type);
  // Starts position search `type` (3 or 9, taken on the caller's thread)
  // on a worker thread; any other type starts nothing.
  void StartBackground(int type);
  // Asks a running worker to stop and waits until it has ended.
  void WaitForWorker();

  // Destroyed in this order (the destructor says so): the engine, then the
  // runnable of the last background search, after the worker has ended.
  std::unique_ptr<IQuery> query;  // null until a start or after one failed
  std::unique_ptr<QueryThread> worker;
  tagLonLat position;
  SEARCH_SETTING setting;
  unsigned long countryID = 0;
  AdaInfo adaInfo;
  VN_AdaLevel adaLevel = VN_ADA_NONE;
  short poiCategory = -1;
  std::atomic<int32_t> searchType{VN_SEARCH_NONE};
  RoadInfo roadInfo;
  SearchInfo searchInfo;
  // VN_STATUS_* of the last start or step; written and read only on the
  // caller's thread (a worker never sets it).
  short statusWord = VN_STATUS_OK;
  char nearestMode = 0;
  int32_t nearestRadius = 0;
  int32_t nearestMaxCount = 0;

  std::shared_ptr<WorkerLatch> latch_;
};

}  // namespace Velnar

#endif  // VN_SEARCH_VN_SEARCH_H_
