/*
 * Serves attribute reads straight from the planned records: a name id picks a feature, its value
 * is looked up through the plan and copied out with a terminating zero.
 */
#include "indexer/builder/planned_attribute_reader.h"

#include <cstring>

#include "indexer/builder/default_owner.h"

namespace Indexer {

int32_t PlannedAttributeReader::FeatureCount() { return static_cast<int32_t>(features_.size()); }

int32_t PlannedAttributeReader::ReadAttribute(uint32_t nameId, const char* attributeName,
                                              char* buffer, uint32_t bufferSize) {
  if (attributeName == nullptr || buffer == nullptr || bufferSize == 0 ||
      nameId >= features_.size()) {
    return -1;
  }
  std::string_view value;
  // The terminator needs a byte too: 19 bytes need a buffer of 20. An empty value answers 0,
  // unlike a failure's -1.
  if (!FindFeatureAttribute(plan_, features_[nameId], attributeName, value) ||
      value.size() >= bufferSize) {
    return -1;
  }
  std::memcpy(buffer, value.data(), value.size());
  buffer[value.size()] = '\0';
  return static_cast<int32_t>(value.size());
}

bool PlannedAttributeReader::FeatureRanges(int32_t row, int32_t,
                                           Query::Internal::FeatureRangeList& list) {
  list.Clear();
  // The list is already cleared, so a refused row leaves no old ranges.
  if (row >= 0) return false;
  Query::Internal::FeatureRange all{0, FeatureCount()};
  return list.AssignRanges(&all, 1);
}

}  // namespace Indexer
