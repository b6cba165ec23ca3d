// The checks of single-attribute Configure: the attribute name a generator
// reads and the parameter an index header gives it.
#ifndef VN_KEYWORD_GENERATOR_CONFIGURATION_H_
#define VN_KEYWORD_GENERATOR_CONFIGURATION_H_

#include <cstdint>

namespace Query {
namespace Internal {

// Bytes of a generator's attribute name field, terminator included: names
// of at most 31 characters are accepted.
constexpr uint32_t kAttributeNameCapacity = 32;

// Empties `field`, then copies `name` into it. False (field left empty) when
// `name` is null or has kAttributeNameCapacity characters or more.
bool CopyAttributeName(const char* name, char (&field)[kAttributeNameCapacity]);

// Checks an index parameter.
// - null: accepted; `prefixFlag` and `parameterNumber` are left as they are.
// - otherwise `prefixFlag` tells whether it begins with "qdx-" (any letter
//   case), which is then skipped. A rest of 8 characters or more is accepted
//   as it is; a shorter rest must be decimal digits only (the empty rest
//   too) and sets `parameterNumber` to its value (0 when empty). A shorter
//   rest with any other character is refused: `prefixFlag` false,
//   `parameterNumber` 0.
bool AcceptGeneratorParameter(const char* parameter, bool& prefixFlag, int32_t& parameterNumber);

}  // namespace Internal
}  // namespace Query

#endif  // VN_KEYWORD_GENERATOR_CONFIGURATION_H_
