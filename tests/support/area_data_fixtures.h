// The worked example of docs/formats/area_data.md, assembled by hand from
// the format's tables: the root, province 110000 with city 110100, and
// province 120000. Shared by the reader and writer tests.
#ifndef VN_TESTS_SUPPORT_AREA_DATA_FIXTURES_H_
#define VN_TESTS_SUPPORT_AREA_DATA_FIXTURES_H_

#include <string>

namespace vntest {

inline std::string WorkedAreaData() {
  static const char kBytes[] =
      // header
      "\x04\x00\x00\x00"
      "\x18\x00\x00\x00"  // 4 records at 24
      "\x68\x00\x00\x00"
      "\x0E\x00\x00\x00"  // names at 104, 14 bytes
      "\x76\x00\x00\x00"
      "\x57\x00\x00\x00"  // directory at 118, 87 bytes
      // records
      "\xFF\xFF\xFF\xFF\x03\x00\x02\x00"
      "\x00\x00\x00\x00\x00\x00\x00\x00"
      "\x00\x00\x00\x00"
      "\x00\x00\x00\x00\x01\x00\x01\x00"
      "\xB0\xAD\x01\x00\x01\x00\x00\x00"
      "\x05\x00\x00\x00"
      "\x01\x00\x00\x00\x00\x00\x00\x00"
      "\x14\xAE\x01\x00\x02\x00\x00\x00"
      "\x08\x00\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x00\x00"
      "\xC0\xD4\x01\x00\x01\x00\x00\x00"
      "\x0B\x00\x00\x00"
      // names
      "All\0\0"
      "P\0\0"
      "C\0\0"
      "Q\0\0"
      // code directory
      "\x4B\x44\x00\x01"
      "\x00\xFF\x02"
      "01"
      "\x0B\x13"  // +4 root
      "\x01\x04\x00"
      "1"
      "\x02\x00\x00\x00"  // +11 "01"
      "\x00\xFF\x02"
      "12"
      "\x1A\x44"  // +19 "1"
      "\x00\x04\x01"
      "\x01\x00\x00\x00"
      "0"
      "\x23"  // +26 "11"
      "\x00\xFF\x02"
      "01"
      "\x2A\x33"  // +35 "110"
      "\x02\x04\x00"
      "00"
      "\x01\x00\x00\x00"  // +42 "110000"
      "\x00\x04\x01"
      "\x02\x00\x00\x00"
      "0"
      "\x3C"  // +51 "1101"
      "\x01\x04\x00"
      "0"
      "\x02\x00\x00\x00"  // +60 "110100"
      "\x00\x04\x01"
      "\x03\x00\x00\x00"
      "0"
      "\x4D"  // +68 "12"
      "\x03\x04\x00"
      "000"
      "\x03\x00\x00\x00";  // +77 "120000"
  return std::string(kBytes, sizeof kBytes - 1);
}

}  // namespace vntest

#endif  // VN_TESTS_SUPPORT_AREA_DATA_FIXTURES_H_
