// ParallelSort of base/parallel_tasks.h.
#ifndef VN_BASE_PARALLEL_TASKS_INL_H_
#define VN_BASE_PARALLEL_TASKS_INL_H_

#include <algorithm>

namespace VnBase {

// Cuts the vector into a power-of-two number of nearly equal parts, sorts them through
// ParallelFor, then merges neighbours in rounds until one run is left. Each ParallelFor returns
// only when its bodies are done, so a round starts on finished runs.
template <typename T, typename Less>
void ParallelSort(ThreadBudget* budget, std::vector<T>& v, const Less& less) {
  // Below this many elements per part the threads cost more than they
  // save.
  constexpr size_t kLeastPart = 1 << 16;
  constexpr uint32_t kMostParts = 16;
  uint32_t parts = 1;
  // 300000 elements give 4 parts: 75000 each is enough, 37500 for 8 is not.
  while (parts < kMostParts && v.size() / (parts * 2) >= kLeastPart) {
    parts *= 2;
  }
  if (budget == nullptr || parts == 1) {
    std::sort(v.begin(), v.end(), less);
    return;
  }
  std::vector<size_t> bound(parts + 1);
  for (uint32_t p = 0; p <= parts; ++p) bound[p] = v.size() * p / parts;
  ParallelFor(budget, parts,
              [&](uint32_t p) { std::sort(v.begin() + bound[p], v.begin() + bound[p + 1], less); });
  for (uint32_t width = 1; width < parts; width *= 2) {
    // Merges of one round touch separate ranges, so they can run together; 4 parts take two
    // merges, then one.
    const uint32_t merges = parts / (2 * width);
    ParallelFor(budget, merges, [&](uint32_t m) {
      const uint32_t lo = 2 * width * m;
      std::inplace_merge(v.begin() + bound[lo], v.begin() + bound[lo + width],
                         v.begin() + bound[lo + 2 * width], less);
    });
  }
}

}  // namespace VnBase

#endif  // VN_BASE_PARALLEL_TASKS_INL_H_
