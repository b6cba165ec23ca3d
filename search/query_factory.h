// The one seam through which a search instance creates its query engine.
// The four paths point into the instance's own SEARCH_SETTING and stay valid
// for the engine's lifetime. A factory returns null when it cannot create an
// engine (a start then fails with null and zero counts).
#ifndef VN_SEARCH_QUERY_FACTORY_H_
#define VN_SEARCH_QUERY_FACTORY_H_

#include "query/iquery.h"

namespace Velnar {

using QueryFactory = IQuery* (*)(const char* mapPath, const char* roamPath, const char* configPath,
                                 const char* indexPath);

// Creates an engine with the installed factory (the default one when none
// is installed: the Chinese query engine); never throws.
IQuery* CreateQueryEngine(const char* mapPath, const char* roamPath, const char* configPath,
                          const char* indexPath);

// Installs `factory` (null restores the default) and returns the previous
// one. For tests; call it while no instance is starting a search.
QueryFactory SetQueryFactory(QueryFactory factory);

}  // namespace Velnar

#endif  // VN_SEARCH_QUERY_FACTORY_H_
