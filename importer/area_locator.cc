/*
 * Finds the deepest area over a point: the R-tree yields the areas whose extent meets it, and the
 * exact shape test then decides. The tree stores indexes into the caller's vector, which must
 * outlive the locator and keep its order.
 */
#include "importer/area_locator.h"

#include <utility>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

namespace Importer {

namespace bgi = boost::geometry::index;

struct AreaLocator::Tree {
  bgi::rtree<std::pair<Box, size_t>, bgi::quadratic<16>> rtree;
};

AreaLocator::AreaLocator(const std::vector<ImportedArea>& areas) : areas_(areas), tree_(new Tree) {
  std::vector<std::pair<Box, size_t>> entries;
  for (size_t i = 0; i < areas.size(); ++i) entries.emplace_back(areas[i].bounds, i);
  tree_->rtree = decltype(tree_->rtree)(entries.begin(), entries.end());
}

AreaLocator::~AreaLocator() = default;

int64_t AreaLocator::Locate(const Point& point, int32_t belowLevel) const {
  int64_t best = -1;
  for (auto it = tree_->rtree.qbegin(bgi::intersects(point)); it != tree_->rtree.qend(); ++it) {
    const ImportedArea& a = areas_[it->second];
    if (a.level >= belowLevel) continue;
    // Level and code are compared first, so the costly shape test runs only for an area that would
    // replace the best so far.
    if (best >= 0) {
      const ImportedArea& b = areas_[static_cast<size_t>(best)];
      if (a.level < b.level || (a.level == b.level && a.code > b.code)) continue;
    }
    if (Covers(a.shape, point)) best = static_cast<int64_t>(it->second);
  }
  return best;
}

int32_t AreaLocator::CodeAt(const Point& point) const {
  const int64_t i = Locate(point);
  return i < 0 ? 0 : areas_[static_cast<size_t>(i)].code;
}

void AssignParents(std::vector<ImportedArea>& areas) {
  AreaLocator locator(areas);
  for (ImportedArea& area : areas) {
    // Only strictly smaller levels qualify, so no area becomes its own parent and parent links
    // cannot form a cycle.
    const int64_t parent = locator.Locate(area.inside, area.level);
    area.parentCode = parent < 0 ? 0 : areas[static_cast<size_t>(parent)].code;
  }
}

}  // namespace Importer
