// The builder fixture (tests/data/builder_fixture.jsonl) and what the index
// directory built from it must hold, derived from the source alone by the
// documented rules: areas in pre-order below the root, name ids ordered by
// column, area record and source order.
#ifndef VN_TESTS_INDEXER_BUILDER_INDEX_BUILDER_FIXTURE_H_
#define VN_TESTS_INDEXER_BUILDER_INDEX_BUILDER_FIXTURE_H_

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "indexer/builder/build_config.h"
#include "indexer/builder/source_model.h"
#include "indexer/builder/source_parser.h"
#include "tests/support/file_bytes.h"
#include "tests/support/source_dir.h"

namespace vntest {

struct ExpectedName {
  const Indexer::SourceFeature* feature = nullptr;  // null: an area feature
  const Indexer::SourceArea* area = nullptr;        // set for area features
  uint32_t column = 0;
  std::vector<int32_t> areaCodes;  // its area and every ancestor, root 0
};

struct BuilderFixture {
  Indexer::SourceData source;
  std::vector<ExpectedName> poiNames;   // "Poi_Ac.fid" order
  std::vector<ExpectedName> areaNames;  // "Ada_POI.fid" order
};

// The fixture's JSON Lines text; and the fixture parsed, with the
// expected name ids.
inline std::string BuilderFixtureText() {
  return ReadAll(SourceDir() + "/tests/data/builder_fixture.jsonl");
}

inline BuilderFixture LoadBuilderFixture() {
  BuilderFixture f;
  std::istringstream in(BuilderFixtureText());
  Indexer::ReadSource(in, true, f.source);
  // Records in pre-order, children in source order.
  std::map<int32_t, uint32_t> record{{0, 0}};
  std::map<int32_t, int32_t> parentOf;
  std::vector<const Indexer::SourceArea*> order;
  std::function<void(int32_t)> visit = [&](int32_t code) {
    for (const Indexer::SourceArea& a : f.source.areas) {
      if (a.parentCode != code) continue;
      record[a.code] = static_cast<uint32_t>(order.size() + 1);
      parentOf[a.code] = code;
      order.push_back(&a);
      visit(a.code);
    }
  };
  visit(0);
  auto chain = [&](int32_t code) {
    std::vector<int32_t> codes{code};
    while (code != 0) codes.push_back(code = parentOf[code]);
    return codes;
  };
  Indexer::BuildConfig config;
  struct Keyed {
    uint32_t column, area;
    size_t order;
    ExpectedName name;
  };
  std::vector<Keyed> poi;
  for (size_t i = 0; i < f.source.features.size(); ++i) {
    const Indexer::SourceFeature& s = f.source.features[i];
    ExpectedName n;
    n.feature = &s;
    if (s.layer == Indexer::SourceLayer::kRoad)
      n.column = 33;
    else if (s.layer == Indexer::SourceLayer::kCrossroad)
      n.column = 32;
    else
      Indexer::CategoryOfCode(config, s.category, n.column);
    n.areaCodes = chain(s.adminCode);
    poi.push_back({n.column, record[s.adminCode], i, n});
  }
  std::vector<Keyed> areas;
  for (size_t i = 0; i < order.size(); ++i) {
    ExpectedName n;
    n.area = order[i];
    n.column = static_cast<uint32_t>(order[i]->level);
    n.areaCodes = chain(order[i]->code);
    areas.push_back({n.column, static_cast<uint32_t>(i + 1), i, n});
  }
  auto less = [](const Keyed& a, const Keyed& b) {
    return std::tie(a.column, a.area, a.order) < std::tie(b.column, b.area, b.order);
  };
  std::sort(poi.begin(), poi.end(), less);
  std::sort(areas.begin(), areas.end(), less);
  for (const Keyed& k : poi) f.poiNames.push_back(k.name);
  for (const Keyed& k : areas) f.areaNames.push_back(k.name);
  return f;
}

}  // namespace vntest

#endif  // VN_TESTS_INDEXER_BUILDER_INDEX_BUILDER_FIXTURE_H_
