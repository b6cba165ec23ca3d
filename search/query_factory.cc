/*
 * Picks the function that builds a query engine, the installed one or else the Chinese engine's,
 * and turns any exception from it into null.
 */
#include "search/query_factory.h"

#include <atomic>
#include <new>

#include "query/chinese_query.h"

namespace Velnar {
namespace {

// The Chinese query engine; null when it cannot be allocated.
IQuery* DefaultFactory(const char* mapPath, const char* roamPath, const char* configPath,
                       const char* indexPath) {
  return new (std::nothrow) ChineseQuery(mapPath, roamPath, configPath, indexPath);
}

std::atomic<QueryFactory> installed{nullptr};

}  // namespace

IQuery* CreateQueryEngine(const char* mapPath, const char* roamPath, const char* configPath,
                          const char* indexPath) {
  // Read once, so that an exchange on another thread cannot change the pointer between the test
  // and the call.
  QueryFactory f = installed.load();
  if (f == nullptr) f = DefaultFactory;
  try {
    return f(mapPath, roamPath, configPath, indexPath);
  } catch (...) {
    return nullptr;
  }
}

QueryFactory SetQueryFactory(QueryFactory factory) { return installed.exchange(factory); }

}  // namespace Velnar
