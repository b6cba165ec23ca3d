#include "tests/support/fid_fixture.h"
#include "tests/support/file_bytes.h"

namespace vntest {

namespace {

void U32(std::string& s, uint32_t v) { AppendU32(s, v); }

}  // namespace

std::string FidWorkedExample() {
  std::string s;
  // Header: rowCount, columnCount, reserved, maskCount, maskTableOffset,
  // featureCount, featureIdTableOffset, rangeTableOffset.
  U32(s, 3);
  U32(s, 2);
  U32(s, 0);
  U32(s, 3);
  U32(s, 144);
  U32(s, 4);
  U32(s, 32);
  U32(s, 96);
  // Feature ID table: name ids 0 to 3.
  for (uint32_t n : {13u, 10u, 11u, 12u}) {
    U32(s, n);
    U32(s, 7);
    U32(s, 0);
    U32(s, 0);
  }
  // Range table, row by row, column by column.
  U32(s, 0);
  U32(s, 3);
  U32(s, 3);
  U32(s, 4);  // row 0
  U32(s, 1);
  U32(s, 2);
  U32(s, 3);
  U32(s, 4);  // row 1
  U32(s, 2);
  U32(s, 3);
  U32(s, 4);
  U32(s, 4);  // row 2
  // Mask table: one byte per mask.
  s.push_back(0x01);
  s.push_back(0x02);
  s.push_back(0x03);
  return s;
}

std::string FidAssemble(uint32_t rows, uint32_t columns, const std::vector<uint32_t>& ids,
                        uint32_t stamp, const std::vector<int32_t>& ranges,
                        const std::vector<std::string>& masks) {
  const uint32_t idTable = 32;
  const uint32_t rangeTable = idTable + 16 * static_cast<uint32_t>(ids.size());
  const uint32_t maskTable = rangeTable + 4 * static_cast<uint32_t>(ranges.size());
  std::string s;
  U32(s, rows);
  U32(s, columns);
  U32(s, 0);
  U32(s, static_cast<uint32_t>(masks.size()));
  U32(s, maskTable);
  U32(s, static_cast<uint32_t>(ids.size()));
  U32(s, idTable);
  U32(s, rangeTable);
  for (uint32_t n : ids) {
    U32(s, n);
    U32(s, stamp);
    U32(s, 0);
    U32(s, 0);
  }
  for (int32_t v : ranges) U32(s, static_cast<uint32_t>(v));
  for (const std::string& m : masks) s += m;
  return s;
}

}  // namespace vntest
