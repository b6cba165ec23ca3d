// The admission filter a suffix query may carry (Query::Internal::IndexSearch::
// Filter): asked for every name id that passed the allowed id ranges.
#ifndef VN_SFX_INDEX_SEARCH_FILTER_H_
#define VN_SFX_INDEX_SEARCH_FILTER_H_

#include <cstdint>

namespace Query {
namespace Internal {

class IndexSearchFilter {
 public:
  virtual ~IndexSearchFilter() = default;  // 0
  // True to admit `nameId`.
  virtual bool Accept(uint32_t nameId) = 0;  // 1
  // A new query run begins: a filter that removes duplicates forgets the
  // ids it saw in the previous run.
  virtual void BeginRun() {}  // 2
};

}  // namespace Internal
}  // namespace Query

#endif  // VN_SFX_INDEX_SEARCH_FILTER_H_
