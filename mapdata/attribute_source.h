// Query::Internal::AttributeSource: what suffix queries and keyword
// generators see of a feature attribute reader. Slots in their fixed order.
// A reader is used by one thread at a time.
#ifndef VN_MAPDATA_ATTRIBUTE_SOURCE_H_
#define VN_MAPDATA_ATTRIBUTE_SOURCE_H_

#include <cstdint>

#include "mapdata/feature_range_list.h"

namespace Query {
namespace Internal {

class AttributeSource {
 public:
  virtual ~AttributeSource() = default;  // 0
  // Number of features (name ids 0 to count - 1); 0 while closed.
  virtual int32_t FeatureCount() = 0;  // 1
  // Copies the value of the feature's first attribute whose code equals
  // `attributeName` (ASCII case ignored; "Pxxx" asks for the type-code
  // attribute) with its terminator into `buffer` and answers its length;
  // -1 when missing, unresolvable, not fitting `bufferSize`, or closed.
  virtual int32_t ReadAttribute(uint32_t nameId, const char* attributeName, char* buffer,
                                uint32_t bufferSize) = 0;  // 2
  // Replaces `list` with the name ids allowed for area row `row` (negative:
  // every feature) and category mask `mask` (negative: every column).
  // False, with an empty list, on a bad row or mask or an unreadable file.
  virtual bool FeatureRanges(int32_t row, int32_t mask,
                             FeatureRangeList& list) = 0;  // 3
};

}  // namespace Internal
}  // namespace Query

#endif  // VN_MAPDATA_ATTRIBUTE_SOURCE_H_
