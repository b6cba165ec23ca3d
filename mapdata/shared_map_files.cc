#include "mapdata/shared_map_files.h"

#include <sys/stat.h>

#include <new>
#include <string>
#include <vector>

#include "platform/thread.h"

namespace Query {

namespace {

struct Entry {
  std::string path;
  FileIdentity identity;
  std::weak_ptr<MapFileSet> set;
};

struct Registry {
  VnThread::FastMutex mutex;
  std::vector<Entry> entries;  // a handful: one per map data file in use
};

Registry& TheRegistry() {
  static auto* registry = new Registry;  // never freed: holders may outlive static destruction
  return *registry;
}

// A set opened on `path`, with the identity of the file it opened; null
// when it does not open.
std::shared_ptr<MapFileSet> OpenSet(const char* path, FileIdentity& identity) {
  // A file replaced between the two looks is another file than the one
  // looked at first: open again, once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const FileIdentity before = FileIdentityOf(path);
    auto set = std::make_shared<GlobalMapFileSet>();
    if (!set->UseMapFiles(path)) return nullptr;
    identity = FileIdentityOf(path);
    if (identity == before) return set;
    if (attempt == 1) {
      identity = FileIdentity{};  // not shared: which file it holds is unknown
      return set;
    }
  }
  return nullptr;
}

}  // namespace

FileIdentity FileIdentityOf(const char* path) {
  struct stat st;
  if (path == nullptr || ::stat(path, &st) != 0) return FileIdentity{};
  return FileIdentity{static_cast<int64_t>(st.st_dev), static_cast<int64_t>(st.st_ino),
                      static_cast<int64_t>(st.st_size), static_cast<int64_t>(st.st_mtim.tv_sec),
                      static_cast<int64_t>(st.st_mtim.tv_nsec)};
}

std::shared_ptr<MapFileSet> AcquireMapFiles(const char* path) {
  if (path == nullptr || *path == 0) return nullptr;
  Registry& registry = TheRegistry();
  try {
    VnThread::ScopedLock lock(registry.mutex);
    const FileIdentity now = FileIdentityOf(path);
    std::vector<Entry>& entries = registry.entries;
    std::shared_ptr<MapFileSet> found;
    for (size_t i = 0; i < entries.size();) {
      std::shared_ptr<MapFileSet> set = entries[i].set.lock();
      if (set == nullptr) {  // closed: its last holder let go
        if (i + 1 != entries.size()) entries[i] = std::move(entries.back());
        entries.pop_back();
        continue;
      }
      if (found == nullptr && now[1] != 0 && entries[i].identity == now && entries[i].path == path)
        found = std::move(set);
      ++i;
    }
    if (found != nullptr) return found;
    FileIdentity identity{};
    std::shared_ptr<MapFileSet> opened = OpenSet(path, identity);
    if (opened != nullptr && identity[1] != 0) entries.push_back(Entry{path, identity, opened});
    return opened;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace Query
