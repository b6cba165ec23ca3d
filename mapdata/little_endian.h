// Little-endian integers of the system's files, decoded and encoded byte by
// byte so that neither the host's byte order nor its alignment matters.
#ifndef VN_MAPDATA_LITTLE_ENDIAN_H_
#define VN_MAPDATA_LITTLE_ENDIAN_H_

#include <cstdint>

namespace Query {
namespace Utility {

inline uint16_t DecodeU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

inline uint32_t DecodeU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline int32_t DecodeI32(const uint8_t* p) { return static_cast<int32_t>(DecodeU32(p)); }

// The low `width` bytes (1 to 4) at p, zero-extended.
inline uint32_t DecodeUN(const uint8_t* p, uint32_t width) {
  uint32_t v = 0;
  for (uint32_t i = width; i > 0; --i) v = v << 8 | p[i - 1];
  return v;
}

inline void EncodeU16(uint16_t v, uint8_t* p) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

inline void EncodeU32(uint32_t v, uint8_t* p) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The low `width` bytes (1 to 4) of v.
inline void EncodeUN(uint32_t v, uint32_t width, uint8_t* p) {
  for (uint32_t i = 0; i < width; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace Utility
}  // namespace Query

#endif  // VN_MAPDATA_LITTLE_ENDIAN_H_
