#include "keyword/generator_configuration.h"

namespace Query {
namespace Internal {

namespace {

// Rests this long or longer are accepted unchecked; shorter ones are a
// number of at most 7 digits, which cannot overflow.
constexpr uint32_t kUncheckedParameterLength = 8;

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

bool HasQdxPrefix(const char* p) {
  static const char kPrefix[] = "qdx-";
  for (int i = 0; i < 4; ++i) {
    if (LowerAscii(p[i]) != kPrefix[i]) return false;  // stops at the NUL
  }
  return true;
}

}  // namespace

bool CopyAttributeName(const char* name, char (&field)[kAttributeNameCapacity]) {
  field[0] = '\0';
  if (name == nullptr) return false;
  uint32_t n = 0;
  while (n < kAttributeNameCapacity && name[n] != '\0') ++n;
  if (n >= kAttributeNameCapacity) return false;
  for (uint32_t i = 0; i <= n; ++i) field[i] = name[i];
  return true;
}

bool AcceptGeneratorParameter(const char* parameter, bool& prefixFlag, int32_t& parameterNumber) {
  if (parameter == nullptr) return true;
  prefixFlag = HasQdxPrefix(parameter);
  const char* rest = prefixFlag ? parameter + 4 : parameter;
  uint32_t n = 0;
  while (n < kUncheckedParameterLength && rest[n] != '\0') ++n;
  if (n >= kUncheckedParameterLength) return true;
  int32_t value = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (rest[i] < '0' || rest[i] > '9') {
      prefixFlag = false;
      parameterNumber = 0;
      return false;
    }
    value = value * 10 + (rest[i] - '0');
  }
  parameterNumber = value;
  return true;
}

}  // namespace Internal
}  // namespace Query
