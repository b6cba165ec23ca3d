#include "search/query_factory.h"

#include <atomic>
#include <new>

namespace Velnar {
namespace {

// No engine exists yet in this build: searches start nothing.
IQuery* DefaultFactory(const char*, const char*, const char*, const char*) {
  return nullptr;
}

std::atomic<QueryFactory> installed{nullptr};

}  // namespace

IQuery* CreateQueryEngine(const char* mapPath, const char* roamPath,
                          const char* configPath, const char* indexPath) {
  QueryFactory f = installed.load();
  if (f == nullptr) f = DefaultFactory;
  try {
    return f(mapPath, roamPath, configPath, indexPath);
  } catch (...) {
    return nullptr;
  }
}

QueryFactory SetQueryFactory(QueryFactory factory) {
  return installed.exchange(factory);
}

}  // namespace Velnar
