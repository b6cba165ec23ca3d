/*
 * Refuses a plan that the file formats cannot hold, working from counts alone, before its texts
 * are generated. The feature count is tested first, then the area count, then four file sizes, and
 * the first one over its limit is reported.
 */
#include "indexer/builder/format_limits.h"

#include "indexer/builder/build_config.h"
#include "indexer/feature_index_writer.h"
#include "indexer/file_encoding.h"
#include "indexset/index_set_manifest.h"
#include "mapdata/feature_index_format.h"
#include "platform/qdx_format.h"

using VnBase::Status;

namespace Indexer {
namespace {

// Areas below the root: the root's subtree count is 16 bits.
constexpr uint64_t kMaxAreas = 0xFFFF;

std::string TooLarge(const char* file, uint64_t bytes) {
  return std::string(file) + ": would take at least " + std::to_string(bytes) +
         " bytes, more than the " + std::to_string(kMaxFileSize) +
         " a file of the index set may hold";
}

// The map data's tables without its texts: a lower bound of its size.
uint64_t LeastMapDataBytes(const IndexPlan& plan, const std::vector<PlannedFeature>& features) {
  // The sum is 64-bit, so it can pass the file limit without wrapping. A feature with 3 attributes
  // and 2 points adds 24 + 36 + 32 + 4 = 96 bytes.
  uint64_t bytes = QdxFormat::kHeaderSize;
  for (const PlannedFeature& f : features) {
    const PlannedRecord r = plan.RecordOf(f);
    bytes += 24 + 12 * uint64_t{r.attributeCount()} + 16 * uint64_t{r.pointCount()} + 4;
  }
  return bytes + 40 * uint64_t{plan.areas.size()};
}

// Adds one ID per feature, a range entry for every row and column pair, and `masks` bit masks as
// wide as the columns. With 1,000 rows and 37 columns that is 37,000 range entries.
uint64_t FeatureIndexBytes(uint64_t features, uint64_t rows, uint32_t columns, uint64_t masks) {
  using namespace Query::FeatureIndexFormat;
  return kHeaderSize + features * kFeatureIdSize + rows * columns * kRangeEntrySize +
         masks * MaskBytes(columns);
}

}  // namespace

Status CheckPlanLimits(const IndexPlan& plan) {
  const uint64_t features = plan.features.size();
  // The root is in plan.areas but does not count against the limit: 65,535 areas below it pass,
  // 65,536 do not.
  const uint64_t areas = plan.areas.size() - 1;
  if (features > kMaxIndexedFeatures) {
    return Status::LimitExceeded(std::string(Query::FileName(Query::IndexFile::kPoiFeatureIndex)) +
                                 ": " + std::to_string(features) + " features, more than the " +
                                 std::to_string(kMaxIndexedFeatures) + " a feature index numbers");
  }
  if (areas > kMaxAreas) {
    return Status::LimitExceeded(std::string(Query::FileName(Query::IndexFile::kAreaData)) + ": " +
                                 std::to_string(areas) + " areas, more than the " +
                                 std::to_string(kMaxAreas) + " the area data holds below its root");
  }
  // Rows include the root, unlike `areas` above.
  const uint64_t rows = plan.areas.size();
  const struct {
    const char* file;
    uint64_t bytes;
  } sizes[] = {
      {Query::FileName(Query::IndexFile::kPoiMapData), LeastMapDataBytes(plan, plan.features)},
      {Query::FileName(Query::IndexFile::kAreaMapData), LeastMapDataBytes(plan, plan.areaFeatures)},
      {Query::FileName(Query::IndexFile::kPoiFeatureIndex),
       FeatureIndexBytes(features, rows, kCategoryCount, kCategoryCount)},
      {Query::FileName(Query::IndexFile::kAreaFeatureIndex),
       FeatureIndexBytes(plan.areaFeatures.size(), rows, kAreaLevelCount, kAreaLevelCount)},
  };
  for (const auto& s : sizes) {
    // A file of exactly kMaxFileSize still passes.
    if (s.bytes > kMaxFileSize) return Status::LimitExceeded(TooLarge(s.file, s.bytes));
  }
  return Status();
}

}  // namespace Indexer
