#include "tests/support/qdx_fixture.h"
#include "tests/support/file_bytes.h"

#include <cstring>

namespace vntest {

namespace {

void U32(std::string& s, uint32_t v) { AppendU32(s, v); }

void F64(std::string& s, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  for (int i = 0; i < 8; ++i) s.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

void Text(std::string& s, const char* t) { s.append(t, std::strlen(t) + 1); }

}  // namespace

std::string QdxWorkedExample() {
  std::string s;
  // Header.
  s += "QDXM";
  U32(s, 1);      // version
  U32(s, 65001);  // code page
  U32(s, 7);      // data stamp
  U32(s, 2);
  U32(s, 120);  // features
  U32(s, 3);
  U32(s, 168);  // attributes
  U32(s, 3);
  U32(s, 204);  // points
  U32(s, 5);
  U32(s, 252);  // type names
  U32(s, 1);
  U32(s, 292);  // areas
  U32(s, 2);
  U32(s, 2);    // grid columns, rows
  U32(s, 332);  // cell table
  U32(s, 2);
  U32(s, 352);  // cell members
  U32(s, 360);
  U32(s, 64);  // string table
  U32(s, 0);   // reserved
  F64(s, 116.0);
  F64(s, 39.25);
  F64(s, 116.75);
  F64(s, 39.875);  // extent
  // Features: first attribute, count, first point, count, name, group,
  // class, reserved.
  U32(s, 0);
  U32(s, 2);
  U32(s, 0);
  U32(s, 1);
  U32(s, 1);
  s.push_back(0);
  s.push_back(1);
  s.append(2, '\0');
  U32(s, 2);
  U32(s, 1);
  U32(s, 1);
  U32(s, 2);
  U32(s, 23);
  s.push_back(1);
  s.push_back(2);
  s.append(2, '\0');
  // Attributes: kind, code, value.
  U32(s, 6);
  U32(s, 8);
  U32(s, 1);
  U32(s, 13);
  U32(s, 15);
  U32(s, 19);
  U32(s, 6);
  U32(s, 31);
  U32(s, 23);
  // Points.
  F64(s, 116.5);
  F64(s, 39.75);
  F64(s, 116.25);
  F64(s, 39.5);
  F64(s, 116.75);
  F64(s, 39.5);
  // Type names: group, name.
  U32(s, 0);
  U32(s, 35);
  U32(s, 0);
  U32(s, 1);
  U32(s, 1);
  U32(s, 40);
  U32(s, 1);
  U32(s, 49);
  U32(s, 1);
  U32(s, 57);
  // Area: code, reserved, bounds.
  U32(s, 110000);
  U32(s, 0);
  F64(s, 116.0);
  F64(s, 39.25);
  F64(s, 116.5);
  F64(s, 39.875);
  // Cell starts (cells 0 to 3 and the end), then members.
  U32(s, 0);
  U32(s, 1);
  U32(s, 1);
  U32(s, 1);
  U32(s, 2);
  U32(s, 1);
  U32(s, 0);
  // String table.
  Text(s, "");          // 0
  Text(s, "Cafe");      // 1
  Text(s, "N");         // 6
  Text(s, "P101");      // 8
  Text(s, "T");         // 13
  Text(s, "TEL");       // 15
  Text(s, "123");       // 19
  Text(s, "Main St");   // 23
  Text(s, "NAM");       // 31
  Text(s, "Park");      // 35
  Text(s, "AllRoads");  // 40
  Text(s, "Highway");   // 49
  Text(s, "Street");    // 57
  return s;
}

}  // namespace vntest
