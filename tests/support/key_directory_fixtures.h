// Key directories assembled by hand from the format's byte table, shared by
// the reader and writer tests.
#ifndef VN_TESTS_SUPPORT_KEY_DIRECTORY_FIXTURES_H_
#define VN_TESTS_SUPPORT_KEY_DIRECTORY_FIXTURES_H_

#include <cstdint>
#include <string>
#include "tests/support/file_bytes.h"

namespace vntest {

// The worked example of docs/formats/key_directory.md: "ab" -> 01,
// "abcde" -> 02 03, "ax" -> 04; pointer width 1, 33 bytes.
inline std::string WorkedKeyDirectory() {
  static const char kBytes[] =
      "\x4B\x44\x00\x01"  // 0: tag 00444B, width 1
      "\x00\xFF\x01"
      "a"
      "\x09"  // 4: root, branch 'a' -> 9
      "\x00\xFF\x02"
      "bx"        // 9: "a", branches 'b' 'x'
      "\x10\x1D"  //    -> 16, 29
      "\x00\x01\x01"
      "\x01"  // 16: "ab", value 01
      "c"
      "\x16"  //     branch 'c' -> 22
      "\x02\x02\x00"
      "de"        // 22: "abcde", label "de"
      "\x02\x03"  //     value 02 03
      "\x00\x01\x00"
      "\x04";  // 29: "ax", value 04
  return std::string(kBytes, sizeof kBytes - 1);
}

// Pointer width 4. The root has the 256-branch form (its count byte holds
// a stray 05 that must be ignored) and the value "R"; branch bytes 00..FF
// in order, all absent (FFFFFFFF) except 'k' -> K and FF -> F.
//   K    at 1288: label "ey", value "V1", branch '!' -> E
//   E    at 1300: empty label, empty value, no branches
//   F    at 1303: value "FF"
constexpr uint32_t kFullRoot = 4;
constexpr uint32_t kFullK = 1288;
constexpr uint32_t kFullE = 1300;
constexpr uint32_t kFullF = 1303;

inline std::string FullBranchKeyDirectory() {
  std::string d;
  AppendU32(d, 0x04000001u);            // tag 1, width 4
  d += std::string("\x80\x01\x05", 3);  // 256 branches, V 1, stray N
  d += "R";
  for (int b = 0; b < 256; ++b) d += static_cast<char>(b);
  for (int b = 0; b < 256; ++b) {
    AppendU32(d, b == 'k' ? kFullK : b == 0xFF ? kFullF : 0xFFFFFFFFu);
  }
  // d.size() == kFullK
  d += std::string("\x02\x02\x01", 3);  // L 2, V 2, N 1
  d += "ey";
  d += "V1";
  d += "!";
  AppendU32(d, kFullE);
  // d.size() == kFullE
  d += std::string("\x00\x00\x00", 3);  // L 0, V 0, N 0
  // d.size() == kFullF
  d += std::string("\x00\x02\x00", 3);
  d += "FF";
  return d;
}

}  // namespace vntest

#endif  // VN_TESTS_SUPPORT_KEY_DIRECTORY_FIXTURES_H_
