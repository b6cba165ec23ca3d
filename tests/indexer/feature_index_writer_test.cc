// The ".fid" writer: the documented example byte for byte, the name id
// order, refusals, and a round trip through the feature attribute reader.
#include "indexer/feature_index_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "mapdata/feature_range_list.h"
#include "mapdata/map_file_set.h"
#include "mapdata/query_data_reader.h"
#include "platform/qdx_format.h"
#include "tests/support/fid_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using Indexer::FeatureIndexFeature;
using Indexer::FeatureIndexInput;

// Encodes feature lists with their columns, area tree and column masks, and checks both the bytes
// and what a reader makes of them. A small fixed example is compared byte for byte and then
// spoiled in one way at a time to test the refusals. Random inputs are written to a file, opened
// again and queried by row and mask, with the answers compared to a direct search of the input.
// The name ids handed back by the writer link the two sides: entry i is the id given to input
// feature i.
_QDX_FEATURE_ID Id(uint32_t n) { return QdxFormat::MakeFeatureId(7, n); }

// Area 0 is the root, with areas 1 and 2 below it. A feature is given as id, column and area, and
// a mask is a list of columns.
FeatureIndexInput WorkedExample() {
  FeatureIndexInput in;
  in.columnCount = 2;
  in.areaParent = {-1, 0, 0};
  in.features = {{Id(10), 0, 1}, {Id(11), 0, 2}, {Id(12), 1, 1}, {Id(13), 0, 0}};
  in.masks = {{0}, {1}, {0, 1}};
  return in;
}

TEST(FeatureIndexWriter, WritesTheDocumentedExample) {
  std::string bytes;
  std::vector<uint32_t> nameIds;
  ASSERT_TRUE(Indexer::EncodeFeatureIndex(WorkedExample(), &bytes, &nameIds));
  EXPECT_EQ(bytes, vntest::FidWorkedExample());
  // The ids follow the column first and the area next: feature 13 (column 0, area 0) gets 0, 10
  // (column 0, area 1) gets 1, 11 (column 0, area 2) gets 2, and 12, alone in column 1, gets 3.
  EXPECT_EQ(nameIds, (std::vector<uint32_t>{1, 2, 3, 0}));
}

TEST(FeatureIndexWriter, RefusesWhatTheFormatCannotHold) {
  struct Case {
    const char* what;
    std::function<void(FeatureIndexInput&)> spoil;
  };
  // Each case spoils one thing in an input that is otherwise accepted, so a refusal can only come
  // from that change. With 2 columns and 3 areas, column 2 and area 3 are the first values out of
  // range.
  const Case cases[] = {
      {"column out of range", [](FeatureIndexInput& in) { in.features[0].column = 2; }},
      {"area out of range", [](FeatureIndexInput& in) { in.features[0].area = 3; }},
      {"no feature", [](FeatureIndexInput& in) { in.features[0].featureId.word[0] = -1; }},
      {"parent out of range", [](FeatureIndexInput& in) { in.areaParent[1] = 3; }},
      {"parent -2", [](FeatureIndexInput& in) { in.areaParent[1] = -2; }},
      {"cycle",
       [](FeatureIndexInput& in) {
         // Areas 1 and 2 become each other's parent, so neither leads to a top row although both
         // parents are in range.
         in.areaParent[1] = 2;
         in.areaParent[2] = 1;
       }},
      {"own parent", [](FeatureIndexInput& in) { in.areaParent[2] = 2; }},
      {"mask column", [](FeatureIndexInput& in) { in.masks[0].push_back(2); }},
      {"1025 columns", [](FeatureIndexInput& in) { in.columnCount = 1025; }},
  };
  for (const Case& c : cases) {
    FeatureIndexInput in = WorkedExample();
    c.spoil(in);
    std::string out = "untouched";
    EXPECT_FALSE(Indexer::EncodeFeatureIndex(in, &out)) << c.what;
    EXPECT_EQ(out, "untouched") << c.what;
  }
  // 1024 columns is the largest count accepted, the counterpart of the refused 1025.
  FeatureIndexInput in = WorkedExample();
  in.columnCount = 1024;
  std::string out;
  EXPECT_TRUE(Indexer::EncodeFeatureIndex(in, &out));
}

// Random area trees and features: every row and column range read back
// through the reader holds exactly the features of that column in the
// row's subtree.
TEST(FeatureIndexWriter, RangesHoldTheFeaturesOfEachAreaSubtree) {
  std::mt19937 rng(17);
  vntest::TempDir dir;
  for (int round = 0; round < 20; ++round) {
    FeatureIndexInput in;
    in.columnCount = 1 + rng() % 12;
    const uint32_t rows = 1 + rng() % 15;
    for (uint32_t r = 0; r < rows; ++r) {
      // Parents may come later in row order too.
      in.areaParent.push_back(r == 0 || rng() % 4 == 0 ? -1 : int32_t(rng() % rows));
    }
    // Break cycles: a row whose parent chain returns to it becomes a top row.
    for (uint32_t r = 0; r < rows; ++r) {
      // The walk up from r ends at a top row or at a row already seen, in which case r is cut
      // loose. With 1 and 2 as each other's parents, row 1 becomes a top row and row 2 keeps it as
      // parent. Later cuts only shorten chains, so rows already handled stay free of cycles.
      std::set<int32_t> seen{int32_t(r)};
      for (int32_t p = in.areaParent[r]; p != -1; p = in.areaParent[p]) {
        if (!seen.insert(p).second) {
          in.areaParent[r] = -1;
          break;
        }
      }
    }
    const uint32_t count = rng() % 200;
    for (uint32_t i = 0; i < count; ++i) {
      in.features.push_back(
          {Id(1000 + i), uint32_t(rng() % in.columnCount), uint32_t(rng() % rows)});
    }
    // The first mask has no columns and must select nothing, whatever the row.
    in.masks.push_back({});
    for (int m = 0; m < 3; ++m) {
      std::vector<uint32_t> cols;
      for (uint32_t c = 0; c < in.columnCount; ++c) {
        if (rng() % 2) cols.push_back(c);
      }
      in.masks.push_back(cols);
    }
    const std::string path = dir.File("r" + std::to_string(round) + ".fid");
    std::vector<uint32_t> nameIds;
    ASSERT_TRUE(Indexer::WriteFeatureIndex(path, in, &nameIds));

    Query::QueryDataReader reader;
    Query::GlobalMapFileSet set;  // only needs to be non-null here
    ASSERT_TRUE(reader.OpenFeatureIndex(path.c_str()).ok());
    reader.mapFiles = &set;
    ASSERT_EQ(reader.FeatureCount(), int32_t(count));
    // Climbs from the feature's area towards the top, so a row counts as part of its own subtree.
    // It ends only because the cycles were broken above.
    auto inSubtree = [&](uint32_t area, uint32_t row) {
      for (int32_t a = int32_t(area); a != -1; a = in.areaParent[a]) {
        if (a == int32_t(row)) return true;
      }
      return false;
    };
    for (uint32_t row = 0; row < rows; ++row) {
      // Mask -1 stands for no mask, so features of all columns are expected.
      for (int32_t mask = -1; mask < int32_t(in.masks.size()); ++mask) {
        std::set<uint32_t> expected;
        for (uint32_t i = 0; i < count; ++i) {
          const FeatureIndexFeature& f = in.features[i];
          // The test for a negative mask comes first and keeps masks[-1] from being read.
          const bool selected =
              mask < 0 || std::count(in.masks[mask].begin(), in.masks[mask].end(), f.column) > 0;
          if (selected && inSubtree(f.area, row)) expected.insert(nameIds[i]);
        }
        Query::Internal::FeatureRangeList list;
        ASSERT_TRUE(reader.FeatureRanges(int32_t(row), mask, list));
        std::set<uint32_t> got;
        for (uint32_t k = 0; k < list.count(); ++k) {
          // A range includes its start but not its end: 3 to 6 gives the ids 3, 4 and 5.
          for (int32_t id = list[k].start; id < list[k].end; ++id) got.insert(uint32_t(id));
        }
        EXPECT_EQ(got, expected) << "round " << round << " row " << row << " mask " << mask;
      }
    }
    // Looking up each name id must lead back to the feature it was given to, which the range
    // comparison alone does not show.
    for (uint32_t i = 0; i < count; ++i) {
      _QDX_FEATURE_ID id;
      ASSERT_TRUE(reader.FeatureId(nameIds[i], id));
      EXPECT_EQ(id.word[0], int32_t(1000 + i));
    }
  }
}

}  // namespace
