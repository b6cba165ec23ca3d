// The owner text ("OWN") the builder writes for a feature whose source
// gives none: the name of the feature's area, so that every result record
// shows where it lies (docs/source-format.md, "Attributes the search
// reads"). A source "OWN" always wins, even an empty one.
//
// The default is not packed into the planned record (a source without
// owners would store every feature twice); the feature only carries
// `defaultOwner`, and the map data writer and the texts and ranks read
// through FindFeatureAttribute add it where the record lacks it, so that
// both see the same attributes.
#ifndef VN_INDEXER_BUILDER_DEFAULT_OWNER_H_
#define VN_INDEXER_BUILDER_DEFAULT_OWNER_H_

#include <string_view>

#include "indexer/builder/plan.h"
#include "indexer/map_data_writer.h"

namespace Indexer {

// Attribute code of the owner text.
constexpr char kOwnerKey[] = "OWN";

// True when a feature of `record` in area `area` takes the area's name as
// its owner: the record has no "OWN" (ASCII case ignored, as the search
// compares codes), has room for one more attribute among the first 100
// the search reads, and the area has a name (the root has none).
bool TakesDefaultOwner(const PlannedRecord& record, const PlannedArea& area);

// Appends the default owner of `feature` to `out` (its map data form) when
// it takes one.
void AppendDefaultOwner(const IndexPlan& plan, const PlannedFeature& feature, MapDataFeature& out);

// FindPlannedAttribute on the record of `feature`, then its default owner.
bool FindFeatureAttribute(const IndexPlan& plan, const PlannedFeature& feature, const char* key,
                          std::string_view& value);

}  // namespace Indexer

#endif  // VN_INDEXER_BUILDER_DEFAULT_OWNER_H_
