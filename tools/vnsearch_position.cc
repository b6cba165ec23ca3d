// vnsearch nearby and nearest: position searches, which run on the
// library's worker thread and end with VN_SEARCH_DONE_EVENT (2050).
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>

#include "platform/event.h"
#include "tools/command_status.h"
#include "tools/result_output.h"
#include "tools/search_commands.h"
#include "tools/terminal_text.h"

namespace VnTool {
namespace {

using namespace Velnar;

// Counts the completion events of one instance from the moment it is made.
class DoneEvents {
 public:
  // Registration passes this to Receive as its context, so the object must stay at one address
  // until the destructor removes the consumer. Build it before starting a search, or a completion
  // that comes early is not counted.
  explicit DoneEvents(void* instance)
      : instance_(instance), handle_(event::EventHouse::AddConsumer(&Receive, this)) {}
  ~DoneEvents() {
    if (handle_ != 0) event::EventHouse::RemoveConsumer(handle_);
  }
  // A copy would hold the same handle and remove the consumer a second time, while events still
  // went to the original.
  DoneEvents(const DoneEvents&) = delete;
  DoneEvents& operator=(const DoneEvents&) = delete;

  bool registered() const { return handle_ != 0; }
  // True once `count` events have arrived, false after `seconds`.
  bool WaitFor(int count, double seconds) {
    // The predicate compares a running total, so an event that came before the wait still
    // satisfies it and a spurious wakeup does not.
    std::unique_lock<std::mutex> lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::duration<double>(seconds),
                             [&] { return count_ >= count; });
  }

 private:
  // Matching on the data pointer as well as the code keeps another instance's completion from
  // being counted here.
  static void Receive(unsigned short code, void* data, void* context) {
    DoneEvents* self = static_cast<DoneEvents*>(context);
    if (code != VN_SEARCH_DONE_EVENT || data != self->instance_) return;
    std::lock_guard<std::mutex> lock(self->mutex_);
    ++self->count_;
    self->arrived_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable arrived_;
  int count_ = 0;
  void* const instance_;
  // Declared last because members are initialized in this order: the mutex, condition variable,
  // count and instance must exist before AddConsumer makes Receive callable.
  int handle_;
};

// Owns the instance; Destroy waits for a worker still running.
struct Instance {
  Instance() : h(VNSearchCreate()) {}
  ~Instance() { VNSearchDestroy(h); }
  void* h;
};

// The options that are wrong whatever the index holds, then the index.
bool Check(const PositionOptions& o, CommandError& error) {
  std::string m;
  // Written as a negated conjunction so that NaN, which fails each comparison, is refused too; the
  // bounds themselves are excluded, so a longitude of 180 is an error.
  if (!(o.lon > -180.0 && o.lon < 180.0 && o.lat > -90.0 && o.lat < 90.0)) {
    error = UsageError("position out of range (-180 < lon < 180, -90 < lat < 90)");
    return false;
  }
  // -1 stands for no category and skips the test; other negative numbers still go through
  // CheckCategory.
  if (o.category != -1 && !CheckCategory(o.category, m)) {
    error = UsageError(m);
    return false;
  }
  if (o.maxResults < 1 || o.maxResults > 200) {
    error = UsageError("--max must be 1 to 200");
    return false;
  }
  if (!(o.timeout > 0)) {
    error = UsageError("--timeout must be above 0 seconds");
    return false;
  }
  // Comes last and yields a Failure rather than a UsageError, since the command line may be well
  // formed while the directory is not.
  if (!CheckIndexDirectory(o.index, m)) {
    error = Failure(m);
    return false;
  }
  return true;
}

// Waits for event number `count`; on a timeout asks the search to stop.
bool Await(DoneEvents& events, int count, void* h, const PositionOptions& o, std::string& error) {
  // The count is cumulative over the instance's life, not per call: Nearby waits for 1 and then
  // for 2.
  if (events.WaitFor(count, o.timeout)) return true;
  VNSearchStop(h);
  // Gives the stopped search up to five more seconds to finish. The outcome is ignored because the
  // timeout is reported either way, so a timeout of 10 can take about 15 seconds to come back.
  events.WaitFor(count, 5.0);
  char text[160];
  std::snprintf(text, sizeof text,
                "the search did not end within %g seconds (no event %u); "
                "stopped",
                o.timeout, static_cast<unsigned>(VN_SEARCH_DONE_EVENT));
  error = text;
  return false;
}

void Print(const PositionOptions& o, const std::string& heading,
           const std::vector<SearchResult>& results, const char* command) {
  TableColumns columns;
  columns.distance = true;
  const std::vector<ResultRow> rows = ToRows(results);
  if (o.json) {
    nlohmann::json doc = {
        {"search", command}, {"lon", CoordinateJson(o.lon)}, {"lat", CoordinateJson(o.lat)}};
    if (o.category >= 0) doc["category"] = o.category;
    if (!o.keyword.empty()) doc["keyword"] = o.keyword;
    if (o.radius > 0) doc["radius"] = o.radius;
    if (!o.mode.empty()) doc["mode"] = o.mode;
    // Created as an empty array first, so a search without results still prints the member as [].
    doc["results"] = nlohmann::json::array();
    for (const ResultRow& r : rows) doc["results"].push_back(RowJson(r, columns));
    PrintJson(doc);
    return;
  }
  std::printf("%s\n", heading.c_str());
  std::printf("%zu result%s, nearest first:\n", rows.size(), rows.size() == 1 ? "" : "s");
  PrintResultTable(rows, columns);
}

// VNSearchGetResult is given no capacity, so maxResults must be the same number that went into
// SettingsFor. A negative count becomes an empty list, and the clamp keeps resize from adding
// blank rows.
std::vector<SearchResult> Results(void* h, int maxResults) {
  std::vector<SearchResult> r(static_cast<size_t>(maxResults), SearchResult{});
  short n = VNSearchGetResult(h, r.data());
  r.resize(n < 0 ? 0 : std::min<size_t>(static_cast<size_t>(n), r.size()));
  return r;
}

int Fail(const char* command, const PositionOptions& o, const CommandError& error) {
  return Report(command, error, o.json);
}

int Nearby(const PositionOptions& o) {
  const char* command = "nearby";
  CommandError checked;
  std::string error;
  std::u16string keyword;
  if (!Utf8ToUnits(o.keyword, keyword))
    return Fail(command, o, UsageError("the keyword is not valid UTF-8"));
  // The length is counted in char16_t units, so a character stored as a surrogate pair counts as
  // two.
  if (keyword.size() > 127)
    return Fail(command, o, UsageError("keyword longer than 127 characters"));
  if (!Check(o, checked)) return Fail(command, o, checked);

  Instance s;
  // Declared after the instance and so destroyed before it: the consumer is removed before
  // VNSearchDestroy runs, and Receive is not left registered with a dead object.
  DoneEvents events(s.h);
  if (s.h == nullptr || !events.registered())
    return Fail(command, o, Failure("cannot create a search instance"));
  VNSearchSetSetting(s.h, SettingsFor(o.index, 0, o.maxResults));
  VNSearchSetPos(s.h, tagLonLat{o.lon, o.lat});
  VNSearchSetType(s.h, VN_SEARCH_NEARBY);
  VNSearchSetPOICategory(s.h, static_cast<short>(o.category));
  // The start already lists the category in rings around the position.
  unsigned matches = 0, nextCount = 0;
  VNSearchStartAdvanced(s.h, matches, nextCount);
  // This first completion must be awaited even when only the keyword matters, because the code
  // page check and the name search below build on the opened map data.
  if (!Await(events, 1, s.h, o, error)) return Fail(command, o, Failure(error));
  std::string heading = "nearby search around " + PositionText(o.lon, o.lat);
  if (o.category >= 0) heading += ", category " + std::to_string(o.category);
  if (!keyword.empty()) {
    // The map data's code page is known now that the search has opened it.
    const char32_t bad = FirstUnmappable(keyword);
    if (bad != 0) {
      char text[32];
      std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(bad));
      return Fail(command, o,
                  Failure(std::string("keyword: character ") + text +
                          " does not exist in the map data's code page"));
    }
    // The step takes a writable pointer and no length, hence the copy with its own terminating
    // zero.
    std::u16string k = keyword;
    k.push_back(u'\0');
    VNSearchStep(s.h, &k[0], matches, nextCount);  // the name search
    // Waits for 2 because the start's event is already counted; waiting for 1 would return at once
    // and could read the results before the name search had ended.
    if (!Await(events, 2, s.h, o, error)) return Fail(command, o, Failure(error));
    heading += ", names holding \"" + o.keyword + "\"";
  }
  Print(o, heading, Results(s.h, o.maxResults), command);
  return kExitOk;
}

int Nearest(const PositionOptions& o) {
  const char* command = "nearest";
  CommandError checked;
  std::string error;
  if (o.radius <= 0) return Fail(command, o, UsageError("--radius must be above 0 metres"));
  // Without --mode, a category selects "0" and its absence selects "2", so the default never runs
  // into the check below that mode 0 has a category.
  std::string mode = o.mode.empty() ? (o.category >= 0 ? "0" : "2") : o.mode;
  if (mode.size() != 1) return Fail(command, o, UsageError("--mode takes one character"));
  if (mode == "0" && o.category < 0)
    return Fail(command, o, UsageError("--mode 0 lists one category: give --category N"));
  if (!Check(o, checked)) return Fail(command, o, checked);

  Instance s;
  DoneEvents events(s.h);
  if (s.h == nullptr || !events.registered())
    return Fail(command, o, Failure("cannot create a search instance"));
  VNSearchSetSetting(s.h, SettingsFor(o.index, 0, o.maxResults));
  VNSearchSetPos(s.h, tagLonLat{o.lon, o.lat});
  VNSearchSetType(s.h, VN_SEARCH_NEAREST);
  VNSearchSetPOICategory(s.h, static_cast<short>(o.category));
  // A search that did not start is reported here at once instead of waiting out the timeout for
  // its event.
  if (!VNSearchLonlatNearestInfo(s.h, mode[0], o.radius, o.maxResults))
    return Fail(command, o, Failure("the search did not start"));
  if (!Await(events, 1, s.h, o, error)) return Fail(command, o, Failure(error));
  std::string heading = "nearest search around " + PositionText(o.lon, o.lat) + " within " +
                        std::to_string(o.radius) + " m, mode " + mode;
  if (o.category >= 0) heading += ", category " + std::to_string(o.category);
  // The copy carries the mode actually used, so the JSON names it even when --mode was not given.
  PositionOptions shown = o;
  shown.mode = mode;
  Print(shown, heading, Results(s.h, o.maxResults), command);
  return 0;
}

// The locals of run are unwound before the handler executes, so the instance is already destroyed
// when the fault is reported, as JSON if that was asked for.
template <typename F>
int Guarded(const char* command, const PositionOptions& o, F run) {
  try {
    return run();
  } catch (const std::exception& e) {
    return Fail(command, o, Failure(e.what()));
  }
}

}  // namespace

int RunNearby(const PositionOptions& o) {
  return Guarded("nearby", o, [&] { return Nearby(o); });
}

int RunNearest(const PositionOptions& o) {
  return Guarded("nearest", o, [&] { return Nearest(o); });
}

}  // namespace VnTool
