// The builder's threads. A build runs on at most the threads it was given:
// a ThreadBudget holds the spare ones (the calling thread is always one),
// and every parallel step borrows what is spare at that moment and gives
// it back when done, so stages running side by side and the sorts inside
// them share the same threads. Callers keep each task's results apart and
// merge them in a fixed order, so what is written never depends on how
// many threads there were.
#ifndef VN_BASE_PARALLEL_TASKS_H_
#define VN_BASE_PARALLEL_TASKS_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace VnBase {

// The threads `jobs` asks for: 0 is one per core (at least 1).
uint32_t ThreadsFor(uint32_t jobs);

class ThreadBudget {
 public:
  explicit ThreadBudget(uint32_t threads) : spare_(threads > 0 ? threads - 1 : 0) {}
  // Takes up to `most` spare threads; answers how many.
  uint32_t Take(uint32_t most);
  void Give(uint32_t n) { spare_.fetch_add(n); }

 private:
  std::atomic<uint32_t> spare_;
};

// Runs body(i) for i in 0 .. count - 1, on the calling thread and the
// spare threads of `budget` (null: the calling thread alone, in order).
// An exception of a body (memory running out) ends the loop and is thrown
// again on the calling thread.
void ParallelFor(ThreadBudget* budget, uint32_t count, const std::function<void(uint32_t)>& body);

// Runs every task of `tasks` and returns when all are done.
void RunParallel(ThreadBudget* budget, const std::vector<std::function<void()>>& tasks);

// Sorts `v` by `less` (a strict total order, so the result is the one
// std::sort gives): parts sorted at once, then merged in pairs.
template <typename T, typename Less>
void ParallelSort(ThreadBudget* budget, std::vector<T>& v, const Less& less);

}  // namespace VnBase

#include "base/parallel_tasks_inl.h"

#endif  // VN_BASE_PARALLEL_TASKS_H_
