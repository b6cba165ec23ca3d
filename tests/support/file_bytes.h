// Whole files and little-endian integers in the tests' byte strings, on
// the system's own byte order helpers (mapdata/little_endian.h,
// indexer/file_encoding.h).
#ifndef VN_TESTS_SUPPORT_FILE_BYTES_H_
#define VN_TESTS_SUPPORT_FILE_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "indexer/file_encoding.h"
#include "mapdata/little_endian.h"

namespace vntest {

// The bytes of the file at `path`; empty when it cannot be read.
inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The 32-bit value at byte `at` of `b` (at + 4 <= b.size()).
inline uint32_t U32At(const std::string& b, size_t at) {
  return Query::Utility::DecodeU32(reinterpret_cast<const uint8_t*>(b.data()) + at);
}

// The 16-bit value at byte `at` of `b` (at + 2 <= b.size()).
inline uint16_t U16At(const std::string& b, size_t at) {
  return Query::Utility::DecodeU16(reinterpret_cast<const uint8_t*>(b.data()) + at);
}

// Overwrites the 32-bit value at byte `at` of `b` (at + 4 <= b.size()).
inline void PutU32At(std::string& b, size_t at, uint32_t v) {
  Query::Utility::EncodeU32(v, reinterpret_cast<uint8_t*>(&b[at]));
}

// Little-endian integers appended: the writers' own.
using Indexer::AppendU16;
using Indexer::AppendU32;

}  // namespace vntest

#endif  // VN_TESTS_SUPPORT_FILE_BYTES_H_
