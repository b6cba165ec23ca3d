// Which features take their area's name as their owner text, and that the
// texts and ranks read it as the map data holds it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "indexer/builder/default_owner.h"

namespace {

using Indexer::MapDataAttribute;
using Indexer::MapDataFeature;

// A record of the type code, "axid" and `extra` source attributes, then
// `attributes`.
MapDataFeature Feature(const std::vector<std::pair<std::string, std::string>>& attributes,
                       uint32_t extra = 0) {
  MapDataFeature f;
  f.name = "Road";
  f.points.push_back({1, 2});
  // These first two attributes do not count towards kMaxSourceAttributes: with 97 extra ones the
  // record still takes the owner, which becomes the 98th.
  f.attributes.push_back({"A", "P899", "Road"});
  f.attributes.push_back({"A", "axid", "7"});
  for (uint32_t i = 0; i < extra; ++i) f.attributes.push_back({"A", "k" + std::to_string(i), "v"});
  for (const auto& a : attributes) f.attributes.push_back({"A", a.first, a.second});
  return f;
}

TEST(DefaultOwner, OnlyWhereTheSourceHasNoneAndThereIsRoom) {
  // An OWN in the source blocks the default even when its value is empty or its key is in lower
  // case, but it has to be the whole key, so OWNER does not.
  const struct {
    const char* label;
    MapDataFeature feature;
    const char* area;
    bool takes;
  } cases[] = {
      {"no OWN", Feature({{"ADD", "1"}}), "Mitte", true},
      {"OWN given", Feature({{"OWN", "Wedding"}}), "Mitte", false},
      {"an empty OWN given", Feature({{"OWN", ""}}), "Mitte", false},
      {"OWN in another case", Feature({{"own", "Wedding"}}), "Mitte", false},
      {"a longer key", Feature({{"OWNER", "x"}}), "Mitte", true},
      {"the root has no name", Feature({}), "", false},
      {"97 source attributes", Feature({}, Indexer::kMaxSourceAttributes - 1), "Mitte", true},
      {"98 source attributes", Feature({}, Indexer::kMaxSourceAttributes), "Mitte", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Indexer::IndexPlan plan;
    Indexer::PlannedArea area;
    area.name = c.area;
    // The area goes into the plan as well, since the append and the attribute read below are given
    // no area of their own.
    plan.areas.push_back(area);
    Indexer::PlannedFeature f;
    f.record = plan.store.Add(c.feature);
    // The decision is stored on the feature before the two calls below, which are handed the
    // feature and not the answer itself.
    f.defaultOwner = Indexer::TakesDefaultOwner(plan.RecordOf(f), area);
    EXPECT_EQ(c.takes, f.defaultOwner);
    // The map data form and the attribute read agree.
    MapDataFeature written = plan.RecordOf(f).ToMapData(0, 0);
    Indexer::AppendDefaultOwner(plan, f, written);
    std::string stored;
    // Tells an empty owner from a missing one, as both leave `stored` empty.
    bool found = false;
    for (const MapDataAttribute& a : written.attributes) {
      if (!found && (a.code == "OWN" || a.code == "own")) {
        stored = a.value;
        found = true;
      }
    }
    std::string_view read;
    EXPECT_EQ(found, Indexer::FindFeatureAttribute(plan, f, "OWN", read));
    // Where nothing is found, both sides must be empty.
    EXPECT_EQ(stored, std::string(read));
    if (c.takes) {
      EXPECT_EQ(c.area, stored);
      // Exactly one attribute is added: the first case goes from 3 to 4.
      EXPECT_EQ(c.feature.attributes.size() + 1, written.attributes.size());
    }
  }
}

}  // namespace
