// The one seam through which a search instance creates its query engine.
// The four paths point into the instance's own SEARCH_SETTING and stay valid
// for the engine's lifetime. A factory returns null when it cannot create an
// engine (a start then fails with null and zero counts).
#ifndef VN_SEARCH_QUERY_FACTORY_H_
#define VN_SEARCH_QUERY_FACTORY_H_

#include "query/iquery.h"

namespace Velnar {

// Creates an engine: the Chinese query engine, or in the tests' build the
// one of the installed factory; never throws.
IQuery* CreateQueryEngine(const char* mapPath, const char* roamPath, const char* configPath,
                          const char* indexPath);

#ifdef VN_TEST_HOOKS
// Only the tests' build of the search (vn_search_testing) can replace the
// engine; libvnsearch.so always creates the Chinese query engine.
using QueryFactory = IQuery* (*)(const char* mapPath, const char* roamPath, const char* configPath,
                                 const char* indexPath);

// Installs `factory` (null restores the default) and returns the previous
// one. Call it while no instance is starting a search.
QueryFactory SetQueryFactory(QueryFactory factory);
#endif  // VN_TEST_HOOKS

}  // namespace Velnar

#endif  // VN_SEARCH_QUERY_FACTORY_H_
