// The runnable of a background search (types 3 and 9). Runs once on a
// worker thread: the engine's position search, then VN_SEARCH_DONE_EVENT
// (2050) is posted with the instance's handle as its data.
//
// Everything the worker needs is taken when the search is started, on the
// caller's thread: the engine, the position search to run and the nearest
// search's parameters. The worker never reads the instance's search type,
// so a type changed after the start cannot make it run anything else (a
// keypad engine is only ever touched on the caller's thread).
#ifndef VN_SEARCH_QUERY_THREAD_H_
#define VN_SEARCH_QUERY_THREAD_H_

#include <memory>

#include "platform/thread.h"
#include "search/worker_latch.h"

namespace Velnar {

class IQuery;
class VNSearch;

// The position search a worker runs, fixed when it is started.
struct BackgroundSearch {
  IQuery* engine = nullptr;  // borrowed; outlives the worker (the instance waits)
  int type = 0;              // VN_SEARCH_NEARBY or VN_SEARCH_NEAREST
  char nearestMode = 0;
  int nearestRadius = 0;
  int nearestMaxCount = 0;
};

class QueryThread : public VnThread::Runnable {
 public:
  // `instance` (the owner) is borrowed; `latch` is finished when run ends.
  QueryThread(VNSearch* instance, std::shared_ptr<WorkerLatch> latch,
              const BackgroundSearch& search)
      : owner(instance), latch_(std::move(latch)), search_(search) {}
  ~QueryThread() override;

  void run() override;

  VNSearch* owner;

 private:
  std::shared_ptr<WorkerLatch> latch_;
  const BackgroundSearch search_;
};

}  // namespace Velnar

#endif  // VN_SEARCH_QUERY_THREAD_H_
