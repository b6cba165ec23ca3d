// The nodes of the road ways of an import sorted by node id, to find the
// nodes that two ways share: sorted in runs of a bounded number in memory,
// the runs written to files and merged when there is more than one.
#ifndef VN_IMPORTER_WAY_NODE_SORTER_H_
#define VN_IMPORTER_WAY_NODE_SORTER_H_

#include <cstddef>
#include <string>
#include <vector>

#include "base/status.h"
#include "importer/road_network.h"

namespace Importer {

class WayNodeSorter {
 public:
  // Runs of at most `runSize` nodes go to files "<runPrefix>N".
  WayNodeSorter(std::string runPrefix, size_t runSize);

  VnBase::Status Add(const WayNode& node);
  // The nodes held by two ways or more, by node id then way; the sorter is
  // spent after it.
  VnBase::Status Shared(std::vector<WayNode>& shared);

  size_t runs() const { return runs_.size(); }

 private:
  VnBase::Status WriteRun();

  std::string runPrefix_;
  size_t runSize_;
  std::vector<WayNode> pending_;
  std::vector<std::string> runs_;
};

}  // namespace Importer

#endif  // VN_IMPORTER_WAY_NODE_SORTER_H_
