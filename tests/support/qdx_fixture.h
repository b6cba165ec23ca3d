// The worked example of docs/formats/map_data.md, assembled byte by byte
// from the format's tables (not by the writer), and what it holds.
//
// Code page 65001, data stamp 7, grid 2 x 2, extent (116, 39.25) -
// (116.75, 39.875).
// Feature 0 "Cafe": group 0, category 1, point (116.5, 39.75), attributes
//   ("N", "P101", "Cafe"), ("T", "TEL", "123").
// Feature 1 "Main St": group 1, road class 2, points (116.25, 39.5) and
//   (116.75, 39.5), attribute ("N", "NAM", "Main St").
// Type names: group 0 "Park", "Cafe"; group 1 "AllRoads", "Highway", "Street".
// Area 110000 with bounds (116, 39.25) - (116.5, 39.875).
// Grid cells: feature 1 in cell 0, feature 0 in cell 3.
#ifndef VN_TESTS_SUPPORT_QDX_FIXTURE_H_
#define VN_TESTS_SUPPORT_QDX_FIXTURE_H_

#include <cstdint>
#include <string>

namespace vntest {

std::string QdxWorkedExample();

// File offsets of the example's parts, for corruption tests.
constexpr uint32_t kQdxExampleFeatures = 120;
constexpr uint32_t kQdxExampleAttributes = 168;
constexpr uint32_t kQdxExamplePoints = 204;
constexpr uint32_t kQdxExampleTypeNames = 252;
constexpr uint32_t kQdxExampleAreas = 292;
constexpr uint32_t kQdxExampleCells = 332;
constexpr uint32_t kQdxExampleMembers = 352;
constexpr uint32_t kQdxExampleStrings = 360;
constexpr uint32_t kQdxExampleSize = 424;

}  // namespace vntest

#endif  // VN_TESTS_SUPPORT_QDX_FIXTURE_H_
