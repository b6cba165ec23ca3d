// A fake query engine that records every slot called, answers from a table
// of chosen results, and can run a slow background search that ends early
// on Stop. Safe to use from the caller's and the worker thread at once.
#ifndef VN_TESTS_SUPPORT_RECORDING_QUERY_H_
#define VN_TESTS_SUPPORT_RECORDING_QUERY_H_

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "query/iquery.h"

namespace vntest {

class RecordingQuery : public Velnar::IQuery {
 public:
  // Every slot name listed in `failing` answers false (bool slots only).
  RecordingQuery() = default;
  ~RecordingQuery() override;

  // Instances alive and created since the last ResetCounters().
  static std::atomic<int> alive;
  static std::atomic<int> created;
  // The most recently created instance (not owned).
  static std::atomic<RecordingQuery*> last;
  // Slots that the next created engines answer false.
  static std::set<std::string>& FailingSlots();
  // Background searches of the next created engines last this long unless
  // stopped.
  static std::atomic<int> backgroundMillis;
  static void ResetCounters();

  // Calls recorded so far, e.g. "SetType(1)", "PrepareRoad".
  std::vector<std::string> Calls();
  bool Called(const std::string& call);
  std::string paths[4];
  std::atomic<int> backgroundRuns{0};
  std::atomic<bool> backgroundStopped{false};

  int Reserved1(int32_t) override { return 1; }
  bool LonlatNearestInfo(char mode, int radius, int maxCount) override;
  short GetResult(Velnar::SearchResult*) override;
  short GetSingleResult(Velnar::SearchResult&, short) override;
  bool Reset() override { return Answer("Reset"); }
  bool Stop() override;
  bool SetCountryID(unsigned long id) override;
  bool SetAdaInfo(VN_AdaLevel level, Velnar::AdaInfo info) override;
  bool SetPOICategory(short c) override;
  bool SetRoadInfo(Velnar::RoadInfo) override { return Answer("SetRoadInfo"); }
  bool SetType(VN_SearchStatusType t) override;
  bool SetInputMethod(int m) override;
  bool SetMaxResults(int m) override;
  bool SetKey(const char16_t* keyword) override;
  bool SetPos(tagLonLat p) override;
  bool PrepareRoad() override { return Answer("PrepareRoad"); }
  bool PrepareAda() override { return Answer("PrepareAda"); }
  bool PreparePOI() override { return Answer("PreparePOI"); }
  bool PrepareNearby() override { return Answer("PrepareNearby"); }
  bool PrepareTelephone() override { return Answer("PrepareTelephone"); }
  bool PrepareCrossroad() override { return Answer("PrepareCrossroad"); }
  const char16_t* Step(unsigned& resultCount, unsigned& nextCount) override;
  void PrepareBackground() override;

  // What Step answers for keypad types.
  static constexpr unsigned kResultCount = 7;
  static const char16_t kNext[];

 private:
  bool Answer(const std::string& call);
  void Record(const std::string& call);
  void Background(const std::string& what);

  std::mutex mutex_;
  std::vector<std::string> calls_;
  std::set<std::string> failing_ = FailingSlots();
  int backgroundMillis_ = backgroundMillis.load();
  std::atomic<int> type_{-1};
  std::atomic<bool> stopRequested_{false};
};

// Installs a factory creating RecordingQuery engines for the scope.
class ScopedRecordingFactory {
 public:
  ScopedRecordingFactory();
  ~ScopedRecordingFactory();
};

// Counts VN_SEARCH_DONE_EVENT deliveries for the scope and keeps their
// data pointers in the order they came.
class DoneEventCounter {
 public:
  DoneEventCounter();
  ~DoneEventCounter();
  int count() const { return count_.load(); }
  // Waits up to `ms` for at least `n` events; true when they arrived.
  bool WaitFor(int n, int ms) const;
  // The data pointer of each event so far.
  std::vector<void*> Data();

 private:
  static void OnEvent(unsigned short code, void* data, void* context);
  int handle_;
  std::atomic<int> count_{0};
  std::mutex mutex_;
  std::vector<void*> data_;
};

}  // namespace vntest

#endif  // VN_TESTS_SUPPORT_RECORDING_QUERY_H_
