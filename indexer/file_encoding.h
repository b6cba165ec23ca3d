// What every file of an index set is written with: the largest file its
// 32-bit offsets and sizes reach, and little-endian integers appended to a
// file's bytes (on the readers' own helpers, mapdata/little_endian.h).
#ifndef VN_INDEXER_FILE_ENCODING_H_
#define VN_INDEXER_FILE_ENCODING_H_

#include <cstdint>
#include <string>

#include "mapdata/little_endian.h"

namespace Indexer {

// 4 GiB - 1: no file of an index set may be larger.
constexpr uint64_t kMaxFileSize = 0xFFFFFFFFull;

inline void AppendU16(std::string& out, uint16_t v) {
  uint8_t b[2];
  Query::Utility::EncodeU16(v, b);
  out.append(reinterpret_cast<const char*>(b), 2);
}

inline void AppendU32(std::string& out, uint32_t v) {
  uint8_t b[4];
  Query::Utility::EncodeU32(v, b);
  out.append(reinterpret_cast<const char*>(b), 4);
}

inline void AppendU64(std::string& out, uint64_t v) {
  AppendU32(out, static_cast<uint32_t>(v));
  AppendU32(out, static_cast<uint32_t>(v >> 32));
}

}  // namespace Indexer

#endif  // VN_INDEXER_FILE_ENCODING_H_
