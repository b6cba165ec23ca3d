/*
 * Logs calls to a fake query engine as text and answers its bool setters by looking that text up
 * in a set of failures. An engine copies the failures and the background duration when it is
 * constructed, so tests set them after ScopedRecordingFactory has reset them and before the engine
 * is created. DoneEventCounter separately collects completion events for tests to wait on.
 */
#include "tests/support/recording_query.h"

#include <algorithm>
#include <thread>

#include "platform/event.h"
#include "search/query_factory.h"

namespace vntest {

std::atomic<int> RecordingQuery::alive{0};
std::atomic<int> RecordingQuery::created{0};
std::atomic<RecordingQuery*> RecordingQuery::last{nullptr};
std::atomic<int> RecordingQuery::backgroundMillis{0};
const char16_t RecordingQuery::kNext[] = u"ABC";

std::set<std::string>& RecordingQuery::FailingSlots() {
  static std::set<std::string> s;
  return s;
}

// Leaves alive untouched, because engines that outlive the reset still decrement it when
// destroyed.
void RecordingQuery::ResetCounters() {
  created = 0;
  last = nullptr;
  backgroundMillis = 0;
  FailingSlots().clear();
}

RecordingQuery::~RecordingQuery() {
  // Destroying an older engine must not clear the pointer to a newer one.
  if (last.load() == this) last = nullptr;
  --alive;
}

void RecordingQuery::Record(const std::string& call) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back(call);
}

// The lookup uses the whole recorded text, so "SetType(1)" fails only for that argument and a bare
// "SetType" matches nothing.
bool RecordingQuery::Answer(const std::string& call) {
  Record(call);
  return failing_.count(call) == 0;
}

std::vector<std::string> RecordingQuery::Calls() {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

bool RecordingQuery::Called(const std::string& call) {
  std::vector<std::string> c = Calls();
  return std::find(c.begin(), c.end(), call) != c.end();
}

// Blocks the calling thread, polling for a stop about every millisecond. With a duration of 0 the
// loop is skipped, so backgroundStopped stays false even if a stop was requested.
void RecordingQuery::Background(const std::string& what) {
  Record(what);
  ++backgroundRuns;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(backgroundMillis_);
  while (std::chrono::steady_clock::now() < end) {
    if (stopRequested_.load()) {
      backgroundStopped = true;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool RecordingQuery::LonlatNearestInfo(char mode, int radius, int maxCount) {
  // The mode is logged as its character code: '1', 500, 10 gives "LonlatNearestInfo(49,500,10)".
  Background("LonlatNearestInfo(" + std::to_string(mode) + "," + std::to_string(radius) + "," +
             std::to_string(maxCount) + ")");
  return true;
}

short RecordingQuery::GetResult(Velnar::SearchResult*) {
  Record("GetResult");
  return 3;
}

short RecordingQuery::GetSingleResult(Velnar::SearchResult&, short index) {
  Record("GetSingleResult(" + std::to_string(index) + ")");
  return 1;
}

bool RecordingQuery::Stop() {
  // Set before recording, so whoever sees "Stop" in the log knows the flag is already up. It stays
  // up until PrepareBackground.
  stopRequested_ = true;
  Record("Stop");
  return true;
}

bool RecordingQuery::SetCountryID(unsigned long id) {
  return Answer("SetCountryID(" + std::to_string(id) + ")");
}

bool RecordingQuery::SetAdaInfo(VN_AdaLevel level, Velnar::AdaInfo info) {
  return Answer("SetAdaInfo(" + std::to_string(level) + "," + std::to_string(info.adminCode) + ")");
}

bool RecordingQuery::SetPOICategory(short c) {
  return Answer("SetPOICategory(" + std::to_string(c) + ")");
}

bool RecordingQuery::SetType(VN_SearchStatusType t) {
  // Stored even when the answer is false, so Step still follows the new type.
  type_ = t;
  return Answer("SetType(" + std::to_string(t) + ")");
}

bool RecordingQuery::SetInputMethod(int m) {
  return Answer("SetInputMethod(" + std::to_string(m) + ")");
}

bool RecordingQuery::SetMaxResults(int m) {
  return Answer("SetMaxResults(" + std::to_string(m) + ")");
}

bool RecordingQuery::SetKey(const char16_t* keyword) {
  std::string k = "null";
  if (keyword != nullptr) {
    k.clear();
    // Keeps only the low byte of each unit, so just ASCII keywords stay readable in the log.
    for (const char16_t* p = keyword; *p != 0; ++p) k.push_back(static_cast<char>(*p));
  }
  return Answer("SetKey(" + k + ")");
}

bool RecordingQuery::SetPos(tagLonLat) { return Answer("SetPos"); }

const char16_t* RecordingQuery::Step(unsigned& resultCount, unsigned& nextCount) {
  if (type_.load() == VN_SEARCH_NEARBY) {
    Background("Step(background)");
    resultCount = 0;
    nextCount = 0;
    return nullptr;
  }
  Record("Step");
  resultCount = kResultCount;
  // Must equal the length of kNext.
  nextCount = 3;
  return kNext;
}

void RecordingQuery::PrepareBackground() {
  // Has to precede the search: a leftover stop would end it at its first poll.
  stopRequested_ = false;
  Record("PrepareBackground");
}

namespace {

Velnar::IQuery* MakeRecording(const char* map, const char* roam, const char* config,
                              const char* index) {
  auto* q = new RecordingQuery();
  q->paths[0] = map;
  q->paths[1] = roam;
  q->paths[2] = config;
  q->paths[3] = index;
  ++RecordingQuery::alive;
  ++RecordingQuery::created;
  // Published last, so a thread that finds the engine here sees its paths filled in.
  RecordingQuery::last = q;
  return q;
}

}  // namespace

ScopedRecordingFactory::ScopedRecordingFactory() {
  RecordingQuery::ResetCounters();
  Velnar::SetQueryFactory(MakeRecording);
}

ScopedRecordingFactory::~ScopedRecordingFactory() {
  Velnar::SetQueryFactory(nullptr);
  RecordingQuery::ResetCounters();
}

DoneEventCounter::DoneEventCounter() { handle_ = event::EventHouse::AddConsumer(OnEvent, this); }

DoneEventCounter::~DoneEventCounter() { event::EventHouse::RemoveConsumer(handle_); }

void DoneEventCounter::OnEvent(unsigned short code, void* data, void* context) {
  if (code != Velnar::VN_SEARCH_DONE_EVENT) return;
  DoneEventCounter* self = static_cast<DoneEventCounter*>(context);
  {
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->data_.push_back(data);
  }
  // Raised after the pointer is stored, so once WaitFor(n) succeeds, Data() holds at least n
  // entries.
  ++self->count_;
}

std::vector<void*> DoneEventCounter::Data() {
  std::lock_guard<std::mutex> lock(mutex_);
  return data_;
}

bool DoneEventCounter::WaitFor(int n, int ms) const {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (count_.load() < n) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace vntest
