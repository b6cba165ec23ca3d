// The administrative areas of an import and the deepest one that holds a
// point: an R-tree of their extents, then the shapes themselves.
#ifndef VN_IMPORTER_AREA_LOCATOR_H_
#define VN_IMPORTER_AREA_LOCATOR_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "importer/area_geometry.h"

namespace Importer {

struct ImportedArea {
  int64_t relationId = 0;
  int32_t code = 0;
  int32_t parentCode = 0;  // 0: the root
  int32_t level = 0;       // 0, 1 or 2
  std::string name;
  std::string english;
  MultiPolygon shape;
  Box bounds;
  Point inside;  // a point of the shape, for its parent
};

class AreaLocator {
 public:
  explicit AreaLocator(const std::vector<ImportedArea>& areas);
  ~AreaLocator();
  AreaLocator(const AreaLocator&) = delete;
  AreaLocator& operator=(const AreaLocator&) = delete;

  // The index of the deepest area below level `belowLevel` whose shape
  // covers `point` (of two of one level, the smaller code), or -1: the root.
  int64_t Locate(const Point& point, int32_t belowLevel = 3) const;

  // The code of Locate's area, 0 for the root.
  int32_t CodeAt(const Point& point) const;

 private:
  struct Tree;
  const std::vector<ImportedArea>& areas_;
  std::unique_ptr<Tree> tree_;
};

// Sets every area's parent: the deepest area of a smaller level that
// covers its inside point.
void AssignParents(std::vector<ImportedArea>& areas);

}  // namespace Importer

#endif  // VN_IMPORTER_AREA_LOCATOR_H_
