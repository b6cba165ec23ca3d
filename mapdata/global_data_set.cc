// The process-wide data set and its mutex, constructed when the library is
// loaded (the set closed, its header zero). At unload the mutex goes first,
// then the data set is closed: members are destroyed in reverse order.
#include "mapdata/data_set.h"

namespace Query {
namespace Utility {

namespace {

struct GlobalSet {
  DataSet set;
  VnThread::FastMutex mutex;
};

GlobalSet global;

}  // namespace

DataSet& GlobalDataSet() { return global.set; }

VnThread::FastMutex& GlobalDataSetMutex() { return global.mutex; }

VnBase::Status LoadGlobalDataSet(const char* path) {
  VnThread::ScopedLock lock(global.mutex);
  return global.set.Load(path);
}

}  // namespace Utility
}  // namespace Query
