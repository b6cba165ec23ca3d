// The search instance interface: one virtual slot per exported function
// (creation excepted), in the fixed slot order.
#ifndef VN_SEARCH_IVN_SEARCH_H_
#define VN_SEARCH_IVN_SEARCH_H_

#include "velnar/vnsearch.h"

namespace Velnar {

// Callers reach a method by its place in the virtual table, so inserting, removing or reordering a
// declaration would send already built callers to the wrong one. The number beside each method is
// its slot and must stay in step with the order.
class IVN_Search {
 public:
  // Virtual, so that deleting through a pointer to this interface runs the destructor of the
  // implementing class.
  virtual ~IVN_Search() = default;                                       // 0
  virtual bool SetPos(tagLonLat position) = 0;                           // 1
  virtual bool GetPos(tagLonLat& position) = 0;                          // 2
  virtual bool SetSetting(SEARCH_SETTING setting) = 0;                   // 3
  virtual bool GetSetting(SEARCH_SETTING& setting) = 0;                  // 4
  virtual bool ResultSort() = 0;                                         // 5
  virtual bool SetCountryID(unsigned long countryID) = 0;                // 6
  virtual bool GetCountryID(unsigned long& countryID) = 0;               // 7
  virtual bool SetAdaInfo(VN_AdaLevel level, AdaInfo info) = 0;          // 8
  virtual bool GetAdaInfo(VN_AdaLevel& level, AdaInfo& info) = 0;        // 9
  virtual bool SetPOICategory(short category) = 0;                       // 10
  virtual bool GetPOICategory(short& category) = 0;                      // 11
  virtual bool SetRoadInfo(RoadInfo road) = 0;                           // 12
  virtual bool GetRoadInfo(RoadInfo& road) = 0;                          // 13
  virtual bool SetType(VN_SearchStatusType type) = 0;                    // 14
  virtual bool GetInfo(SearchInfo& info) = 0;                            // 15
  // Two answers in one call: VNSearch returns the search type and writes its status word to the
  // reference.
  virtual VN_SearchStatusType GetStatus(short& status) = 0;              // 16
  virtual bool Stop() = 0;                                               // 17
  virtual bool Reset() = 0;                                              // 18
  virtual short GetResult(SearchResult* results) = 0;                    // 19
  // Without an engine VNSearch answers -1 here, but 0 from GetResult, so callers must test the two
  // differently.
  virtual short GetSingleResult(SearchResult& result, short index) = 0;  // 20
  virtual bool StartNormal(char16_t* keyword, tagLonLat position) = 0;   // 21
  virtual const char16_t* StartAdvanced(unsigned& resultCount,
                                        unsigned& nextCount) = 0;  // 22
  virtual const char16_t* Step(char16_t* keyword, unsigned& resultCount,
                               unsigned& nextCount) = 0;                    // 23
  virtual int GetHouseIDInfo(HouseIDInfo* info) = 0;                        // 24
  // True does not mean that results are ready. VNSearch runs the search on a worker, and the
  // results are fetched afterwards with GetResult or GetSingleResult.
  virtual bool LonlatNearestInfo(char mode, int radius, int maxCount) = 0;  // 25
};

}  // namespace Velnar

#endif  // VN_SEARCH_IVN_SEARCH_H_
