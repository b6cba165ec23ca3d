// The features the second pass collects, held until the areas are known:
// the points of interest's records and the road ways' points in files of
// the import's temporary directory, with only what placing and joining
// need in memory (an entry per feature, a name per road way, the nodes
// road ways share).
#ifndef VN_IMPORTER_FEATURE_STORE_H_
#define VN_IMPORTER_FEATURE_STORE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/status.h"
#include "importer/road_network.h"
#include "importer/source_lines.h"
#include "importer/spill_file.h"
#include "importer/way_node_sorter.h"

namespace Importer {

// A point of interest found in the second pass, placed in its area after it.
struct PoiCandidate {
  int kind = 0;  // 0 node, 1 way, 2 relation: the order they are written in
  int64_t id = 0;
  FeatureRecord record;
};

class FeatureStore {
 public:
  // Files go to `dir`; the road way nodes are sorted in runs of
  // `wayNodeRun` (WayNodeSorter).
  FeatureStore(const std::string& dir, size_t wayNodeRun);
  VnBase::Status Open();

  VnBase::Status AddPoi(const PoiCandidate& poi);
  VnBase::Status AddRoadWay(const RoadWay& way);
  // After the last Add.
  VnBase::Status Finish();

  size_t poiCount() const { return pois_.size(); }
  size_t roadWayCount() const { return ways_.size(); }

  // The road ways by way id, each with its point in the middle, for placing.
  std::vector<WayName>& ways() { return ways_; }
  const std::vector<Point>& wayMiddles() const { return middles_; }
  // The nodes two road ways share (the ways by their index in ways()).
  VnBase::Status SharedNodes(std::vector<WayNode>& shared);
  // A way's points (by its index in ways()).
  VnBase::Status WayPoints(size_t way, std::vector<Point>& points) const;
  // A road's points, from its ways'.
  VnBase::Status RoadPoints(const Road& road, std::vector<Point>& points) const;

  // The points of interest by kind and id, each with its point, for
  // placing; then read one by one.
  struct PoiEntry {
    int kind = 0;
    int64_t id = 0;
    Point at;
    uint64_t offset = 0;
    uint32_t size = 0;
  };
  const std::vector<PoiEntry>& pois() const { return pois_; }
  VnBase::Status ReadPoi(const PoiEntry& entry, FeatureRecord& record) const;

 private:
  struct PointsAt {
    uint64_t offset = 0;
    uint32_t count = 0;
  };

  std::string dir_;
  SpillFile poiFile_;
  SpillFile pointFile_;
  WayNodeSorter sorter_;
  std::vector<PoiEntry> pois_;
  std::vector<WayName> ways_;  // by way id after Finish
  std::vector<Point> middles_;
  std::vector<PointsAt> points_;
  std::vector<uint64_t> indexOfArrival_;  // a way's index by id, by the order it came in
  std::string buffer_;
};

}  // namespace Importer

#endif  // VN_IMPORTER_FEATURE_STORE_H_
