#include "tools/size_option.h"

#include <exception>

namespace VnTool {

// "512M", "2G", "1500K" or a number of bytes; false when it is none.
bool ParseSize(const std::string& text, uint64_t& bytes) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  size_t end = 0;
  unsigned long long n = 0;
  try {
    n = std::stoull(text, &end);
  } catch (const std::exception&) {
    return false;
  }
  std::string unit = text.substr(end);
  uint64_t scale = 1;
  if (unit == "K" || unit == "KiB" || unit == "k")
    scale = 1ull << 10;
  else if (unit == "M" || unit == "MiB")
    scale = 1ull << 20;
  else if (unit == "G" || unit == "GiB")
    scale = 1ull << 30;
  else if (!unit.empty())
    return false;
  if (n > UINT64_MAX / scale) return false;
  bytes = n * scale;
  return true;
}

}  // namespace VnTool
