// The builder source's lines (docs/source-format.md) as the importer
// writes them: one JSON object per record, positions to seven decimals
// (OpenStreetMap's precision).
#ifndef VN_IMPORTER_SOURCE_LINES_H_
#define VN_IMPORTER_SOURCE_LINES_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "importer/area_geometry.h"
#include "importer/area_locator.h"

namespace Importer {

struct FeatureRecord {
  std::string layer;     // "poi", "road" or "crossroad"
  std::string category;  // empty: the layer's default
  std::string name;
  int32_t admin = 0;
  std::vector<Point> points;                                    // at least one
  std::vector<std::pair<std::string, std::string>> attributes;  // empty values left out
};

std::string AreaLine(const ImportedArea& area);
std::string FeatureLine(const FeatureRecord& feature);

}  // namespace Importer

#endif  // VN_IMPORTER_SOURCE_LINES_H_
