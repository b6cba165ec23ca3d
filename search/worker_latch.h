// Tells the search instance whether the worker of its last background search
// is still running, and lets it wait for that worker's end. Shared (by
// shared_ptr) between the instance and the runnable, so that either may go
// first.
#ifndef VN_SEARCH_WORKER_LATCH_H_
#define VN_SEARCH_WORKER_LATCH_H_

#include <condition_variable>
#include <mutex>

namespace Velnar {

class WorkerLatch {
 public:
  // A worker is about to start.
  void Arm();
  // The worker has done its last access to the instance and the engine.
  void Finish();
  // Blocks until no worker runs.
  void Wait();
  bool Running();

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool running_ = false;
};

}  // namespace Velnar

#endif  // VN_SEARCH_WORKER_LATCH_H_
