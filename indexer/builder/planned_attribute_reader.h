// The feature attribute reader the builder hands to the suffix index and
// pad writers: it answers attribute reads from the planned features in
// memory, with the matching rules of the search's reader (codes compared
// ignoring ASCII case, "Pxxx" the type code, the first match counts, a
// value that does not fit the buffer is -1), so that the writers
// regenerate exactly the texts the search will.
#ifndef VN_INDEXER_BUILDER_PLANNED_ATTRIBUTE_READER_H_
#define VN_INDEXER_BUILDER_PLANNED_ATTRIBUTE_READER_H_

#include <vector>

#include "indexer/builder/plan.h"
#include "mapdata/attribute_source.h"

namespace Indexer {

class PlannedAttributeReader : public Query::Internal::AttributeSource {
 public:
  // Borrows `features` (name id i is features[i]) and the plan holding
  // their records. Reads from any number of threads.
  PlannedAttributeReader(const std::vector<PlannedFeature>& features, const IndexPlan& plan)
      : features_(features), plan_(plan) {}

  int32_t FeatureCount() override;
  int32_t ReadAttribute(uint32_t nameId, const char* attributeName, char* buffer,
                        uint32_t bufferSize) override;
  // Only the whole range (a negative row) is known here; other rows fail.
  bool FeatureRanges(int32_t row, int32_t mask, Query::Internal::FeatureRangeList& list) override;

 private:
  const std::vector<PlannedFeature>& features_;
  const IndexPlan& plan_;
};

}  // namespace Indexer

#endif  // VN_INDEXER_BUILDER_PLANNED_ATTRIBUTE_READER_H_
