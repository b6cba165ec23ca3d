// The runnable of a background search (types 3 and 9). Runs once on a
// worker thread: the owner's engine searches, then event 2050 is posted.
#ifndef VN_SEARCH_QUERY_THREAD_H_
#define VN_SEARCH_QUERY_THREAD_H_

#include <memory>

#include "platform/thread.h"
#include "search/worker_latch.h"

namespace Velnar {

class VNSearch;

// Code of the event posted when a background search has finished.
constexpr unsigned short kSearchDoneEvent = 2050;

class QueryThread : public VnThread::Runnable {
 public:
  // `owner` is borrowed; `latch` is finished when run ends.
  QueryThread(VNSearch* owner, std::shared_ptr<WorkerLatch> latch)
      : owner(owner), latch_(std::move(latch)) {}
  ~QueryThread() override;

  void run() override;

  VNSearch* owner;

 private:
  std::shared_ptr<WorkerLatch> latch_;
};

}  // namespace Velnar

#endif  // VN_SEARCH_QUERY_THREAD_H_
