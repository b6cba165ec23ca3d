/*
 * Makes the texts of a block of items in parallel, each thread on its own consecutive share, and
 * writes the block from the calling thread once all have joined, which keeps the order without
 * locks.
 */
#include "importer/ordered_lines.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace Importer {

VnBase::Status WriteOrderedLines(
    size_t count, unsigned jobs,
    const std::function<VnBase::Status(size_t, std::string&, uint64_t&)>& make, PendingFile& out,
    uint64_t& dropped) {
  jobs = std::max(1u, jobs);
  // Enough items per block that starting the threads costs little, few
  // enough that the block's texts take little memory.
  const size_t block = 2048 * static_cast<size_t>(jobs);
  // The strings are reused from block to block, so `make` must replace what it finds in its text.
  std::vector<std::string> texts(std::min(block, count));
  std::vector<VnBase::Status> status(jobs);
  std::vector<uint64_t> droppedBy(jobs, 0);
  for (size_t begin = 0; begin < count; begin += block) {
    const size_t end = std::min(count, begin + block);
    // Rounded up so that no item is left over: 5 items on 4 threads give shares of 2, and the last
    // thread starts past the end and does nothing.
    const size_t share = (end - begin + jobs - 1) / jobs;
    auto work = [&](unsigned t) {
      const size_t from = begin + t * share, to = std::min(end, from + share);
      for (size_t i = from; i < to && status[t].ok(); ++i)
        status[t] = make(i, texts[i - begin], droppedBy[t]);
    };
    if (jobs == 1) {
      work(0);
    } else {
      std::vector<std::thread> threads;
      for (unsigned t = 0; t < jobs; ++t) threads.emplace_back(work, t);
      for (std::thread& th : threads) th.join();
    }
    for (const VnBase::Status& s : status) VN_RETURN_IF_FAILED(s);
    for (size_t i = begin; i < end; ++i) VN_RETURN_IF_FAILED(out.WriteLine(texts[i - begin]));
  }
  for (uint64_t d : droppedBy) dropped += d;
  return VnBase::Status::Ok();
}

}  // namespace Importer
