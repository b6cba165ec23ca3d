/*
 * Presents planned features through a query reader's interface, with attribute lookups by feature
 * index and a single range that covers all features.
 */
#include "indexer/index_builder_reader.h"

#include <cstring>

namespace Indexer {

int32_t PlannedFeatureReader::FeatureCount() {
  return static_cast<int32_t>(features_.size());
}

int32_t PlannedFeatureReader::ReadAttribute(uint32_t nameId,
                                            const char* attributeName,
                                            char* buffer,
                                            uint32_t bufferSize) {
  if (attributeName == nullptr || buffer == nullptr || bufferSize == 0 ||
      nameId >= features_.size()) {
    return -1;
  }
  const std::string* value =
      FindPlannedAttribute(features_[nameId].map, attributeName);
  // The terminating NUL needs a byte too, so a five-byte value needs a buffer of six. On -1 the
  // buffer is left untouched; an empty value answers 0 instead.
  if (value == nullptr || value->size() >= bufferSize) return -1;
  std::memcpy(buffer, value->c_str(), value->size() + 1);
  return static_cast<int32_t>(value->size());
}

bool PlannedFeatureReader::FeatureRanges(
    int32_t row, int32_t, Query::Internal::FeatureRangeList& list) {
  list.Clear();
  // Only a negative row is answered, with one range made from 0 and the feature count. The list is
  // cleared beforehand, so a refused row leaves it empty.
  if (row >= 0) return false;
  Query::Internal::FeatureRange all{0, FeatureCount()};
  return list.AssignRanges(&all, 1);
}

}  // namespace Indexer
