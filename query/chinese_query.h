// Velnar::ChineseQuery: the query engine for Chinese map data. Keeps its
// own copy of everything a search needs, its connection to the map data,
// the rank sorter, at most one keypad query per record type and the result
// array of position searches.
//
// Threads: every slot runs on the caller's thread except Step for type 3
// and LonlatNearestInfo, which run on the search instance's worker thread.
// The worker writes positionResults, positionCount, backgroundDone and
// backgroundPending and reads stopRequested and maxResults; those five are
// atomics, and the records are read only after backgroundDone is seen set.
#ifndef VN_QUERY_CHINESE_QUERY_H_
#define VN_QUERY_CHINESE_QUERY_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "base/status.h"

#include "indexset/index_paths.h"
#include "kpad/index_set_query.h"
#include "kpad/result.h"
#include "kpad/sorter.h"
#include "mapdata/shared_map_files.h"
#include "platform/qdx_types.h"
#include "query/cquery_antenna.h"
#include "query/iquery.h"

namespace Velnar {

class NearestCandidates;

class ChineseQuery : public IQuery {
 public:
  // Keyword units, terminator excluded.
  static constexpr uint32_t kKeywordUnits = 128;

  // The paths point into the search instance's settings, which outlive the
  // engine; each is read at most up to its 200-byte field.
  ChineseQuery(const char* mapPath, const char* roamPath, const char* configPath,
               const char* indexPath);
  ~ChineseQuery() override;
  ChineseQuery(const ChineseQuery&) = delete;
  ChineseQuery& operator=(const ChineseQuery&) = delete;

  int Reserved1(int32_t value) override;
  bool LonlatNearestInfo(char mode, int radius, int maxCount) override;
  short GetResult(SearchResult* results) override;
  short GetSingleResult(SearchResult& result, short index) override;
  bool Reset() override;
  bool Stop() override;
  bool SetCountryID(unsigned long countryID) override;
  bool SetAdaInfo(VN_AdaLevel level, AdaInfo info) override;
  bool SetPOICategory(short category) override;
  bool SetRoadInfo(RoadInfo road) override;
  bool SetType(VN_SearchStatusType type) override;
  bool SetInputMethod(int inputMethod) override;
  bool SetMaxResults(int maxResults) override;
  bool SetKey(const char16_t* keyword) override;
  bool SetPos(tagLonLat position) override;
  bool PrepareRoad() override;
  bool PrepareAda() override;
  bool PreparePOI() override;
  bool PrepareNearby() override;
  bool PrepareTelephone() override;
  bool PrepareCrossroad() override;
  const char16_t* Step(unsigned& resultCount, unsigned& nextCount) override;
  void PrepareBackground() override;
  short StatusWord() const override;

 private:
  using ResultQuery = Query::IndexSetQuery<Query::Result>;
  using AreaQuery = Query::IndexSetQuery<Query::AdaPoi>;
  // A keypad query is closed before it is deleted.
  struct CloseAndDelete {
    template <typename Q>
    void operator()(Q* q) const {
      q->Close();
      delete q;
    }
  };
  template <typename Q>
  using KeypadQuery = std::unique_ptr<Q, CloseAndDelete>;

  // --- keypad searches ---
  // Keeps the status word of an index set's opening (`opened` about one of
  // `paths`).
  void NoteOpening(const VnBase::Status& opened, const Query::IndexPaths& paths);
  // Runs a set-up, and runs it again (at most kOpenAttempts times in all)
  // while the index directory was replaced during it, so that its files
  // come from one build.
  static constexpr int kOpenAttempts = 8;
  void AsOneSet(void (ChineseQuery::*setUp)());
  // The index directory's device, inode, size and modification time: a
  // directory made anew after one was removed may get its inode again.
  Query::FileIdentity DirectoryIdentity() const;
  // The category and area code of the area search's level; false for a
  // level it does not know.
  bool AdaOptions(int32_t& category, int32_t& code) const;
  void AdaSetUp();
  void RoadSetUp();
  void TelephoneSetUp();
  void CrossroadSetUp();
  // What resultQuery was last set up for; a step with the same set-up
  // keeps the index set open and changes only the keyword.
  struct KeypadSetUp {
    int32_t type = -1;
    int32_t inputMethod = 0;
    short category = -1;
    int32_t area = -1;
    int32_t adaCode = 0;
    std::string indexPath;
    bool operator==(const KeypadSetUp& o) const {
      return type == o.type && inputMethod == o.inputMethod && category == o.category &&
             area == o.area && adaCode == o.adaCode && indexPath == o.indexPath;
    }
  };
  KeypadSetUp CurrentSetUp() const;
  // When resultQuery is open for the current set-up: empties its results,
  // gives it the current keyword and answers true.
  bool Rekey();
  // The keypad query of the current type: adaQuery for type 0, else
  // resultQuery.
  Query::Internal::KeypadSearch* KeypadOfType();
  const char16_t* KeypadStep(unsigned& resultCount, unsigned& nextCount);
  short KeypadGetResult(SearchResult* results);
  short KeypadGetSingleResult(SearchResult& out, short index);

  // --- position searches ---
  bool EnsurePositionResults();
  void CollectHit(const char* name, const tagLonLat& p, const _QDX_FEATURE_ID& id, int32_t distance,
                  size_t ownTelWidth);
  int32_t ClassDigit(const _QDX_FEATURE_ID& id);
  bool CategoryAccepted(const _QDX_FEATURE_ID& id);
  bool KeywordMatches(const char* name);
  bool TypeNameOfCategory(int category, char* typeName, int size);
  // The position searches list every object they reach into `kept`, the
  // nearest of them are delivered (query/nearest_candidates.h).
  bool ListBox(int radius, tagLonLat southWest, tagLonLat northEast, NearestCandidates& kept);
  bool NamePass(int pass, NearestCandidates& kept);
  int32_t BoxReach(double halfSize);
  void RingListing(NearestCandidates& kept);
  void DeliverNearest(NearestCandidates& kept);
  size_t PositionLimit() const;
  void NearbySearch(unsigned& resultCount);
  // The nearest search's body; false when it could not run.
  bool NearestSearch(char mode, int radius, int maxCount);
  bool PositionReachedLimit() const;
  bool WaitForBackground(int steps);
  short PositionGetResult(SearchResult* results);
  short PositionGetSingleResult(SearchResult& out, short index);

  const char* mapPath;
  const char* roamPath;
  const char* configPath;
  unsigned long countryID = 0;
  AdaInfo adaInfo;
  int32_t adaLevel = -1;
  short poiCategory = -1;
  int32_t searchType = -1;
  int32_t inputMethod = 0;
  std::atomic<int32_t> maxResults{50};
  RoadInfo roadInfo;
  char16_t keyword[kKeywordUnits + 1] = {};
  tagLonLat position{180.0, 90.0};
  std::atomic<bool> stopRequested{false};
  std::atomic<bool> backgroundDone{false};
  // Set by PrepareBackground, cleared when the position search it announced
  // has ended (done or not): delivery waits only while it is set.
  std::atomic<bool> backgroundPending{false};
  bool keywordAbsent = false;
  KeypadQuery<ResultQuery> resultQuery;
  Query::DefaultSorter sorter;
  CQueryAntenna antenna;
  int32_t matchedAdminCode = -1;
  int32_t areaAdminCode = -1;
  KeypadSetUp resultSetUp;          // valid while resultQuery is not null
  std::u16string crossroadKeyword;  // the road name as the crossroad set-up searches it
  KeypadQuery<AreaQuery> adaQuery;
  std::unique_ptr<SearchResult[]> positionResults;
  int32_t positionCapacity = 0;  // records allocated in positionResults
  std::atomic<int32_t> positionCount{0};
  const char* indexPath;
  char listMode = '0';
  short statusWord = VN_STATUS_OK;  // of the last keypad set-up
  bool antennaOpened = false;       // the map data of the position searches
  // The index directory (device, inode) as it was when the connection
  // opened; a set-up that finds another one opens the connection again.
  Query::FileIdentity antennaDirectory{};
};

}  // namespace Velnar

#endif  // VN_QUERY_CHINESE_QUERY_H_
