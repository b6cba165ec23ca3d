/*
 * A mutex-guarded flag that Arm raises and Finish lowers; Wait sleeps until it is down, so Arm has
 * to precede the worker's start.
 */
#include "search/worker_latch.h"

namespace Velnar {

void WorkerLatch::Arm() {
  std::lock_guard<std::mutex> lock(mutex_);
  running_ = true;
}

void WorkerLatch::Finish() {
  std::lock_guard<std::mutex> lock(mutex_);
  running_ = false;
  done_.notify_all();
}

void WorkerLatch::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return !running_; });
}

bool WorkerLatch::Running() {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_;
}

}  // namespace Velnar
