// The worked example of docs/formats/feature_index.md, assembled byte by
// byte from the format's tables (not by the writer).
//
// Area rows 0 (top), 1 and 2 (below 0); 2 columns. Features, as given to
// the writer: A (map feature 10, column 0, area 1), B (11, column 0, area
// 2), C (12, column 1, area 1), D (13, column 0, area 0); name ids D 0,
// A 1, B 2, C 3. Feature IDs are (n, 7, 0, 0). Ranges: row 0 [0, 3)
// [3, 4); row 1 [1, 2) [3, 4); row 2 [2, 3) [4, 4). Masks: 0 selects
// column 0, 1 column 1, 2 both.
#ifndef VN_TESTS_SUPPORT_FID_FIXTURE_H_
#define VN_TESTS_SUPPORT_FID_FIXTURE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace vntest {

std::string FidWorkedExample();

// A feature index file from its parts, laid out header, feature IDs,
// ranges, masks; each feature ID is (id, stamp, 0, 0). For tests that need
// rows the writer would not make.
std::string FidAssemble(uint32_t rows, uint32_t columns, const std::vector<uint32_t>& ids,
                        uint32_t stamp, const std::vector<int32_t>& ranges,
                        const std::vector<std::string>& masks);

}  // namespace vntest

#endif  // VN_TESTS_SUPPORT_FID_FIXTURE_H_
