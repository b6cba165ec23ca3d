// The builder's threads: a parallel loop runs every index once on no more
// threads than the budget holds, hands an exception of any thread to the
// caller, and a parallel sort gives the order of std::sort.
#include "base/parallel_tasks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

TEST(ParallelTasks, EveryIndexRunsOnceOnAtMostTheBudgetsThreads) {
  for (uint32_t threads : {1u, 2u, 5u}) {
    for (uint32_t count : {0u, 1u, 7u, 1000u}) {
      VnBase::ThreadBudget budget(threads);
      std::vector<std::atomic<int>> runs(count);
      std::atomic<int> running{0}, most{0};
      VnBase::ParallelFor(&budget, count, [&](uint32_t i) {
        const int now = ++running;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        ++runs[i];
        --running;
      });
      for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << i;
      EXPECT_LE(most.load(), static_cast<int>(threads));
      // Every borrowed thread was given back.
      EXPECT_EQ(budget.Take(100), threads - 1);
    }
  }
}

TEST(ParallelTasks, AnExceptionOfAnyThreadReachesTheCaller) {
  VnBase::ThreadBudget budget(4);
  EXPECT_THROW(VnBase::ParallelFor(&budget, 100,
                                   [](uint32_t i) {
                                     if (i == 37) throw std::runtime_error("x");
                                   }),
               std::runtime_error);
  EXPECT_EQ(budget.Take(100), 3u);
}

TEST(ParallelTasks, ParallelSortGivesTheOrderOfStdSort) {
  std::mt19937 random(5);
  for (size_t n : {size_t{0}, size_t{10}, size_t{1} << 17, (size_t{1} << 19) + 3}) {
    std::vector<uint32_t> v(n);
    for (uint32_t& x : v) x = random() % 1000;
    // A total order (value, then index) as the builder's sorts use.
    std::vector<uint64_t> keyed(n);
    for (size_t i = 0; i < n; ++i) keyed[i] = uint64_t{v[i]} << 32 | i;
    std::vector<uint64_t> expected = keyed;
    std::sort(expected.begin(), expected.end());
    for (uint32_t threads : {1u, 3u, 8u}) {
      VnBase::ThreadBudget budget(threads);
      std::vector<uint64_t> got = keyed;
      VnBase::ParallelSort(&budget, got, std::less<uint64_t>());
      EXPECT_EQ(got, expected) << n << " elements, " << threads << " threads";
    }
  }
}

}  // namespace
