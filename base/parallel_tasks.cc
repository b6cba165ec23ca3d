#include "base/parallel_tasks.h"

#include <exception>
#include <mutex>
#include <thread>

namespace VnBase {

uint32_t ThreadsFor(uint32_t jobs) {
  if (jobs != 0) return jobs;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

uint32_t ThreadBudget::Take(uint32_t most) {
  uint32_t spare = spare_.load();
  for (;;) {
    const uint32_t n = spare < most ? spare : most;
    if (n == 0) return 0;
    if (spare_.compare_exchange_weak(spare, spare - n)) return n;
  }
}

void ParallelFor(ThreadBudget* budget, uint32_t count, const std::function<void(uint32_t)>& body) {
  const uint32_t helpers = budget == nullptr || count < 2 ? 0 : budget->Take(count - 1);
  if (helpers == 0) {
    for (uint32_t i = 0; i < count; ++i) body(i);
    return;
  }
  std::atomic<uint32_t> next{0};
  // The first exception of any thread stops the others taking more and is
  // thrown again on the calling thread once all have stopped.
  std::mutex failureLock;
  std::exception_ptr failure;
  auto work = [&]() {
    try {
      for (uint32_t i; (i = next.fetch_add(1)) < count;) body(i);
    } catch (...) {
      next.store(count);
      std::lock_guard<std::mutex> hold(failureLock);
      if (!failure) failure = std::current_exception();
    }
  };
  std::vector<std::thread> pool;
  try {
    pool.reserve(helpers);
    for (uint32_t t = 0; t < helpers; ++t) {
      // A helper out of work gives its thread back at once, for the steps
      // still running in the others.
      pool.emplace_back([&]() {
        work();
        budget->Give(1);
      });
    }
  } catch (...) {
    // No more threads could be started: the ones that did and this one do
    // the work, and the threads never started go back to the budget.
    budget->Give(helpers - static_cast<uint32_t>(pool.size()));
  }
  work();
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
}

void RunParallel(ThreadBudget* budget, const std::vector<std::function<void()>>& tasks) {
  ParallelFor(budget, static_cast<uint32_t>(tasks.size()), [&](uint32_t i) { tasks[i](); });
}

}  // namespace VnBase
