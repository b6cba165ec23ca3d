// The query engine interface through which a search instance drives its
// engine. Slots are in their fixed order; the instance owns the engine and
// deletes it through the virtual destructor.
//
// Threads: LonlatNearestInfo and Step may run on the instance's worker
// thread while GetResult, GetSingleResult and Stop are called from the
// caller's thread; every other slot runs on the caller's thread while no
// worker runs.
#ifndef VN_QUERY_IQUERY_H_
#define VN_QUERY_IQUERY_H_

#include <cstdint>

#include "velnar/vnsearch.h"

namespace Velnar {

class IQuery {
 public:
  virtual ~IQuery() = default;                                              // 0
  virtual int Reserved1(int32_t value) = 0;                                 // 1
  virtual bool LonlatNearestInfo(char mode, int radius, int maxCount) = 0;  // 2
  virtual short GetResult(SearchResult* results) = 0;                       // 3
  virtual short GetSingleResult(SearchResult& result, short index) = 0;     // 4
  virtual bool Reset() = 0;                                                 // 5
  virtual bool Stop() = 0;                                                  // 6
  virtual bool SetCountryID(unsigned long countryID) = 0;                   // 7
  virtual bool SetAdaInfo(VN_AdaLevel level, AdaInfo info) = 0;             // 8
  virtual bool SetPOICategory(short category) = 0;                          // 9
  virtual bool SetRoadInfo(RoadInfo road) = 0;                              // 10
  virtual bool SetType(VN_SearchStatusType type) = 0;                       // 11
  virtual bool SetInputMethod(int inputMethod) = 0;                         // 12
  virtual bool SetMaxResults(int maxResults) = 0;                           // 13
  // Null: no new keyword. False for a keyword longer than 128 units.
  virtual bool SetKey(const char16_t* keyword) = 0;                              // 14
  virtual bool SetPos(tagLonLat position) = 0;                                   // 15
  virtual bool PrepareRoad() = 0;                                                // 16
  virtual bool PrepareAda() = 0;                                                 // 17
  virtual bool PreparePOI() = 0;                                                 // 18
  virtual bool PrepareNearby() = 0;                                              // 19
  virtual bool PrepareTelephone() = 0;                                           // 20
  virtual bool PrepareCrossroad() = 0;                                           // 21
  virtual const char16_t* Step(unsigned& resultCount, unsigned& nextCount) = 0;  // 22
  // Clears the stop request and the completion flag before a worker starts.
  virtual void PrepareBackground() = 0;  // 23
  // The status word (VN_STATUS_*) of the last set-up; read on the caller's
  // thread. An engine that opens no files answers 0.
  virtual short StatusWord() const { return VN_STATUS_OK; }  // 24
};

}  // namespace Velnar

#endif  // VN_QUERY_IQUERY_H_
