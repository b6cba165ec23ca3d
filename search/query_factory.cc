#include "search/query_factory.h"

#include <atomic>
#include <new>

#include "query/chinese_query.h"

namespace Velnar {
namespace {

// The Chinese query engine; null when it cannot be allocated.
IQuery* DefaultEngine(const char* mapPath, const char* roamPath, const char* configPath,
                      const char* indexPath) {
  return new (std::nothrow) ChineseQuery(mapPath, roamPath, configPath, indexPath);
}

#ifdef VN_TEST_HOOKS
std::atomic<QueryFactory> installed{nullptr};
#endif

}  // namespace

IQuery* CreateQueryEngine(const char* mapPath, const char* roamPath, const char* configPath,
                          const char* indexPath) {
  try {
#ifdef VN_TEST_HOOKS
    if (QueryFactory f = installed.load()) return f(mapPath, roamPath, configPath, indexPath);
#endif
    return DefaultEngine(mapPath, roamPath, configPath, indexPath);
  } catch (...) {
    return nullptr;
  }
}

#ifdef VN_TEST_HOOKS
QueryFactory SetQueryFactory(QueryFactory factory) { return installed.exchange(factory); }
#endif

}  // namespace Velnar
