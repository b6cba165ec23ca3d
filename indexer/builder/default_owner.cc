/*
 * Tests whether a record lacks an owner and can take its area's name, then serves that name in two
 * ways: appended to the map data attributes, or found by lookup after the record's own. Both ways
 * go by the feature's defaultOwner flag and do not repeat the test.
 */
#include "indexer/builder/default_owner.h"

namespace Indexer {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsOwnerKey(std::string_view key) {
  constexpr std::string_view kOwner(kOwnerKey);
  if (key.size() != kOwner.size()) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    if (Lower(key[i]) != Lower(kOwner[i])) return false;
  }
  return true;
}

// The type code and "axid" the builder writes, and the source's.
constexpr uint32_t kMostAttributes = kMaxSourceAttributes + 2;

}  // namespace

bool TakesDefaultOwner(const PlannedRecord& record, const PlannedArea& area) {
  // A record already at kMostAttributes is refused, so the added owner brings it to that count at
  // most.
  if (area.name.empty() || record.attributeCount() >= kMostAttributes) return false;
  bool has = false;
  record.ForEachAttribute([&](const PlannedRecord::Attribute& a) {
    has = IsOwnerKey(a.code);
    // Returning false ends the walk at a match; a later attribute would overwrite `has`.
    return !has;
  });
  return !has;
}

void AppendDefaultOwner(const IndexPlan& plan, const PlannedFeature& feature, MapDataFeature& out) {
  if (!feature.defaultOwner) return;
  out.attributes.push_back({"A", kOwnerKey, plan.areas[feature.area].name});
}

bool FindFeatureAttribute(const IndexPlan& plan, const PlannedFeature& feature, const char* key,
                          std::string_view& value) {
  if (FindPlannedAttribute(plan.RecordOf(feature), key, value)) return true;
  if (!feature.defaultOwner || !IsOwnerKey(key)) return false;
  value = plan.areas[feature.area].name;
  return true;
}

}  // namespace Indexer
