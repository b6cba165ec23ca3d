// Planning an index set: from the source model and the build
// configuration to the areas and features exactly as the files will hold
// them. Everything that needs the whole source is checked here, each
// fault reported with its source line: an area code given twice, an
// unknown parent, a level not below its parent's, an unknown category
// code or admin code, a text the code page cannot hold or longer than
// kMaxPlannedText bytes in it, too many attributes or points.
//
// Areas: record 0 is the root (code 0, level -1); the source areas follow
// in depth-first pre-order, each area's children in source order. An area
// left out takes its subtree with it (each reported).
//
// Features, in name id order of IndexFile::kPoiFeatureIndex: by column (the
// category: 1 .. 36 for points of interest, 32 crossroads, 33 roads), then by
// area record, then in source order, so that the features of one column in an
// area's subtree are one contiguous run of name ids. Map data feature k is name
// id k. Area features (IndexFile::kAreaFeatureIndex): one per source area, by
// level (column), then record.
#ifndef VN_INDEXER_BUILDER_PLAN_H_
#define VN_INDEXER_BUILDER_PLAN_H_

#include <cstdint>
#include <string>
#include <vector>

#include "indexer/builder/build_config.h"
#include "indexer/builder/planned_feature_store.h"
#include "indexer/builder/source_model.h"
#include "indexer/map_data_writer.h"

namespace Indexer {

// Longest name or attribute value, in bytes of the map data's code page:
// every text then converts into a search text of at most 255 units.
constexpr uint32_t kMaxPlannedText = 255;
// Attributes a feature may carry besides the two the builder writes; the
// search reads the first 100 of a feature.
constexpr uint32_t kMaxSourceAttributes = 98;
// Attribute code of the administrative code the builder writes.
constexpr char kAdminCodeKey[] = "axid";

struct PlannedArea {
  int32_t code = 0;
  int32_t parent = -1;                // record index; -1 for the root
  int32_t level = -1;                 // -1 for the root
  std::string name, pinyin, english;  // code page
  tagLonLat southWest{0, 0}, northEast{0, 0};
  uint32_t descendants = 0;  // records of the subtree, itself excluded
};

struct PlannedFeature {
  // The record of its name, attributes (type code, "axid", then the
  // source's) and points in the plan's store.
  uint64_t record = 0;
  uint32_t column = 0;
  uint32_t area = 0;  // record index
  uint32_t rank = 0;
  uint32_t line = 0;
  SourceLayer layer = SourceLayer::kPoi;
  uint8_t group = 0;  // map data group and class
  uint8_t cls = 0;
  bool hasRank = false;
  // Its owner text is its area's name (indexer/builder/default_owner.h).
  bool defaultOwner = false;
};

struct IndexPlan {
  std::vector<PlannedArea> areas;            // record order
  std::vector<PlannedFeature> features;      // "Poi_Ac" name id order
  std::vector<PlannedFeature> areaFeatures;  // "Ada_POI" name id order
  PlannedFeatureStore store;                 // both lists' records

  PlannedRecord RecordOf(const PlannedFeature& f) const { return store.Get(f.record); }
};

// Planning while the source is read: each feature is planned as it comes
// but for its area, which needs every area of the source; Finish plans the
// areas, resolves the features' areas and orders the features. Planners
// of consecutive parts of a source may fill at once, each on its own
// thread, and be appended in source order.
class IndexPlanner {
 public:
  explicit IndexPlanner(const BuildConfig& config) : config_(config) {}
  void AddArea(SourceArea area) { areas_.push_back(std::move(area)); }
  void AddFeature(const SourceFeature& feature);
  // Moves the records of `later` (the next part of the source) behind
  // these.
  void Append(IndexPlanner&& later);
  // Keeps the records of the features to `limit` bytes of memory from now
  // on, the rest in scratch files that `maker` makes
  // (PlannedFeatureStore::SpillBeyond); Finish then puts them in name id
  // order, reading on spare threads of `threads`. Only for the planner the
  // others are appended to.
  void SpillRecordsBeyond(uint64_t limit, ScratchFileMaker maker, VnBase::ThreadBudget* threads) {
    store_.SpillBeyond(limit, std::move(maker), threads);
  }
  // Features planned so far (faulty ones not counted).
  uint64_t FeatureCount() const { return features_.size(); }
  const BuildConfig& config() const { return config_; }
  // Completes `plan` and reports the faults as PlanIndexSet does.
  bool Finish(bool strict, IndexPlan& plan, std::vector<SourceIssue>& issues);

 private:
  struct Fault {
    uint64_t position = 0;  // features planned before it
    SourceIssue issue;
    bool beforeArea = false;  // found before the area would be checked
    int32_t adminCode = 0;
  };
  const BuildConfig& config_;
  std::vector<SourceArea> areas_;
  std::vector<PlannedFeature> features_;  // source order; area: admin code
  std::vector<Fault> faults_;
  PlannedFeatureStore store_;
};

// Fills `plan` from `source`; appends every fault to `issues`. False when
// `strict` and a fault was found (the plan is then incomplete).
bool PlanIndexSet(const SourceData& source, const BuildConfig& config, bool strict, IndexPlan& plan,
                  std::vector<SourceIssue>& issues);

// The value of attribute `key` (compared as the search compares codes:
// ASCII case ignored, "Pxxx" the type code) in `value`; false when the
// feature has none.
bool FindPlannedAttribute(const PlannedRecord& feature, const char* key, std::string_view& value);

}  // namespace Indexer

#endif  // VN_INDEXER_BUILDER_PLAN_H_
