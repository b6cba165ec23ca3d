// Reading a JSON Lines source into an IndexPlanner (internal to
// indexer/builder/index_builder.cc): batches of lines are parsed and planned on
// the build's threads, each part by a planner of its own, and appended in
// source order, so the plan and the faults reported are those of reading
// line by line. Only the current batch and the packed plan are held, never
// the source's records.
#ifndef VN_INDEXER_BUILDER_SOURCE_READER_H_
#define VN_INDEXER_BUILDER_SOURCE_READER_H_

#include <cstdint>
#include <functional>
#include <istream>
#include <string>

#include "base/parallel_tasks.h"
#include "indexer/builder/plan.h"
#include "indexer/builder/source_derivation.h"
#include "indexer/builder/source_parser.h"

namespace Indexer {

struct SourcePlanCounts {
  uint64_t areas = 0;        // area lines read
  uint64_t features = 0;     // feature lines read
  DerivationCounts derived;  // texts added to the records read
};

// Reads `in` into `planner`, deriving the texts `derive` asks for on the
// threads that parse. Faulty lines are reported in `read.issues`
// (in line order); with `strict` the first one ends the reading (read.ok
// false). More features than a feature index holds end it too, with
// `error` set. `progress` is called after each batch with the bytes read.
SourceReadResult PlanSource(std::istream& in, bool strict, const DerivationSettings& derive,
                            VnBase::ThreadBudget* threads, IndexPlanner& planner,
                            SourcePlanCounts& counts, std::string& error,
                            const std::function<void(uint64_t)>& progress);

}  // namespace Indexer

#endif  // VN_INDEXER_BUILDER_SOURCE_READER_H_
