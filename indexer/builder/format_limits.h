// The format limits a planned index set is checked against before any file
// is written, each failure naming the file, the limit and the figure:
// features a feature index numbers (name ids are 24 bits), areas below the
// root (subtree counts of the area data are 16 bits), and the least size of
// the map data and feature index files against 4 GiB - 1. Limits that only
// the generated texts reveal (suffix index and pad sizes, key directories)
// are checked by their writers before each section or cell is written.
#ifndef VN_INDEXER_BUILDER_FORMAT_LIMITS_H_
#define VN_INDEXER_BUILDER_FORMAT_LIMITS_H_

#include <string>

#include "base/status.h"
#include "indexer/builder/plan.h"

namespace Indexer {

// kLimitExceeded, the message naming the file, when `plan` passes a limit.
VnBase::Status CheckPlanLimits(const IndexPlan& plan);

}  // namespace Indexer

#endif  // VN_INDEXER_BUILDER_FORMAT_LIMITS_H_
