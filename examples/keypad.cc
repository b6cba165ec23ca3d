// An application's use of the installed library: a road search typed key
// by key on an on-screen keypad, its results, then a nearest search that
// ends with VN_SEARCH_DONE_EVENT (2050).
//   keypad INDEX_DIR      (an index directory made with `vnsearch build`)
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/code_page.h"  // the framework's code page library
#include "platform/event.h"      // the framework's event library
#include "velnar/vnsearch.h"

using namespace Velnar;

// A result text (in the map data's code page) or keys (UTF-16) as UTF-8.
std::string Utf8(const char16_t* units) {
  char utf8[1024];
  return units != nullptr && WcharToMbyte(65001, units, utf8, sizeof utf8) ? utf8 : "";
}
std::string Utf8(const char* text) {
  char16_t units[512];
  return MbyteToWchar(GetCodePage(), text, units, sizeof units) ? Utf8(units) : "?";
}

// VN_SEARCH_DONE_EVENT ends a position search; its data is the handle of
// the instance that searched. Consumers run on the posting thread.
struct SearchDone {
  void* instance = nullptr;
  std::mutex mutex;
  std::condition_variable arrived;
  bool done = false;
};
void OnEvent(unsigned short code, void* data, void* context) {
  SearchDone* d = static_cast<SearchDone*>(context);
  if (code != VN_SEARCH_DONE_EVENT || data != d->instance) return;
  std::lock_guard<std::mutex> lock(d->mutex);
  d->done = true;
  d->arrived.notify_all();
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: keypad INDEX_DIR\n");
    return 2;
  }
  // The release of the header this program was compiled with.
  std::printf("compiled against vnsearch %s\n", VNSEARCH_VERSION_STRING);

  SEARCH_SETTING setting = {};
  std::snprintf(setting.indexPath, sizeof setting.indexPath, "%s", argv[1]);
  std::snprintf(setting.mapPath, sizeof setting.mapPath, "%s/Poi_Ac.qdx", argv[1]);
  setting.inputMethod = 1;  // pinyin
  setting.maxResults = 20;

  void* s = VNSearchCreate();
  VNSearchSetSetting(s, setting);
  VNSearchSetCountryID(s, 0);  // the whole map
  VNSearchSetType(s, VN_SEARCH_ROAD);

  // The keypad offers only the keys that may follow; each key is a step.
  unsigned count = 0, nextCount = 0;
  const char16_t* next = VNSearchStartAdvanced(s, count, nextCount);
  std::printf("road search: %u matches, keys %s\n", count, Utf8(next).c_str());
  char16_t keyword[128] = {};
  const char16_t typed[] = u"DSH";
  for (int i = 0; typed[i] != 0; ++i) {
    keyword[i] = typed[i];
    next = VNSearchStep(s, keyword, count, nextCount);
    std::printf("typed %-4s %u matches, next keys %s\n", Utf8(keyword).c_str(), count,
                Utf8(next).c_str());
  }
  SearchResult hits[20] = {};
  const short found = VNSearchGetResult(s, hits);
  for (short i = 0; i < found; ++i)
    std::printf("  %s at %.5f, %.5f\n", Utf8(hits[i].name).c_str(), hits[i].lon, hits[i].lat);

  // A nearest search runs on the library's worker thread: wait for its end.
  SearchDone done;
  done.instance = s;
  const int consumer = event::EventHouse::AddConsumer(&OnEvent, &done);
  VNSearchSetPos(s, tagLonLat{116.41, 39.91});
  VNSearchSetType(s, VN_SEARCH_NEAREST);
  VNSearchSetPOICategory(s, -1);  // every category
  bool ended = false;
  if (consumer != 0 && VNSearchLonlatNearestInfo(s, '2', 1000, 5)) {
    std::unique_lock<std::mutex> lock(done.mutex);
    ended = done.arrived.wait_for(lock, std::chrono::seconds(30), [&] { return done.done; });
  }
  const short near = ended ? VNSearchGetResult(s, hits) : 0;
  std::printf("nearest within 1000 m of 116.41, 39.91: %d\n", near);
  for (short i = 0; i < near; ++i)
    std::printf("  %4d m  %s\n", hits[i].distance, Utf8(hits[i].name).c_str());

  VNSearchDestroy(s);  // waits for a search still running
  if (consumer != 0) event::EventHouse::RemoveConsumer(consumer);
  return found > 0 && near > 0 ? 0 : 1;
}
