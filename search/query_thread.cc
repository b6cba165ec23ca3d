#include "search/query_thread.h"

#include "platform/event.h"
#include "query/iquery.h"
#include "search/vn_search.h"

namespace Velnar {

QueryThread::~QueryThread() = default;

void QueryThread::run() {
  // Keep the latch alive past the instance: Finish is the last access.
  std::shared_ptr<WorkerLatch> latch = latch_;
  bool finished = false;
  IQuery* engine = search_.engine;
  const int type = search_.type;
  if (owner != nullptr && engine != nullptr &&
      (type == VN_SEARCH_NEARBY || type == VN_SEARCH_NEAREST)) {
    try {
      if (type == VN_SEARCH_NEARBY) {
        unsigned resultCount = 0, nextCount = 0;
        engine->Step(resultCount, nextCount);
      } else {
        engine->LonlatNearestInfo(search_.nearestMode, search_.nearestRadius,
                                  search_.nearestMaxCount);
      }
    } catch (...) {
      // Nothing may leave the worker; the search ended, so say so.
    }
    finished = true;
  }
  if (finished) {
    // The handle VNSearchCreate returned, so that a caller with several
    // instances can tell which one ended.
    event::CustomEvent done(VN_SEARCH_DONE_EVENT, static_cast<IVN_Search*>(owner));
    event::EventHouse::PostEvent(&done);
  }
  if (latch) latch->Finish();
}

}  // namespace Velnar
