// The key directory of a suffix index or area data file: attach, longest
// prefix lookups and value reads over a fuzzed window. Input: one byte of
// key length, the key, then the directory bytes.
#include <cstdint>
#include <string>

#include "mapdata/key_directory.h"
#include "tests/support/memory_data_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t keyLength = data[0] % 64;
  if (size < 1 + keyLength) return 0;
  const std::string key(reinterpret_cast<const char*>(data + 1), keyLength);
  vntest::MemoryDataReader window(
      std::string(reinterpret_cast<const char*>(data + 1 + keyLength), size - 1 - keyLength));
  Query::Internal::KeyDirectory directory;
  if (!directory.Attach(&window).ok()) return 0;
  uint8_t value[256];
  // The key and each of its prefixes, as the area code lookup asks.
  for (uint32_t n = keyLength;; n = n / 2) {
    uint32_t length = n;
    const int32_t node = directory.FindLongestPrefix(key.data(), length);
    if (length > n) __builtin_trap();
    if (node >= 0) {
      const int32_t v = directory.ReadValue(node, value, sizeof value);
      if (v > 254) __builtin_trap();
      directory.ReadValue(node, value, 3);
    }
    if (n == 0) break;
  }
  directory.ReadValue(0, value, sizeof value);
  return 0;
}
