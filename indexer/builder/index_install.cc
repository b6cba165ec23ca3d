#include "indexer/builder/index_install.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "indexer/builder/index_builder.h"
#include "indexset/index_set_manifest.h"

using VnBase::Status;

namespace Indexer {
namespace {

namespace fs = std::filesystem;

using Query::IsIndexSetFile;

// Opens directory `path` (not following a link) and takes its lock without
// waiting; -1 when it cannot be opened or another process holds the lock.
int LockDirectory(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Deletes the index set files of `path` and then the directory; anything
// else stays, with a note naming it.
void RemoveIndexSet(const std::string& path, std::vector<std::string>& notes) {
  std::error_code ec;
  std::string foreign;
  for (const fs::directory_entry& e : fs::directory_iterator(path, ec)) {
    const std::string name = e.path().filename().string();
    std::error_code kind;
    if (IsIndexSetFile(name) && e.symlink_status(kind).type() == fs::file_type::regular) {
      fs::remove(e.path(), kind);
    } else if (foreign.empty()) {
      foreign = name;
    }
  }
  if (!foreign.empty()) {
    notes.push_back(path + ": kept, it holds \"" + foreign +
                    "\", which is no file of an index set");
    return;
  }
  fs::remove(path, ec);
}

// True when `path` holds every file of an index set and nothing else; a
// set built before a group of files existed (the full-pinyin files, the
// areas' Chinese-character and English files) lacks all of the group, and
// any set may hold or lack each optional file.
bool CompleteIndexSet(const std::string& path) {
  static const std::set<std::string> optional(Query::OptionalIndexFileNames().begin(),
                                              Query::OptionalIndexFileNames().end());
  std::error_code ec;
  std::set<std::string> found;
  for (const fs::directory_entry& e : fs::directory_iterator(path, ec)) {
    std::error_code kind;
    const std::string name = e.path().filename().string();
    if (!IsIndexSetFile(name) || e.symlink_status(kind).type() != fs::file_type::regular) {
      return false;
    }
    if (optional.count(name) == 0) found.insert(name);
  }
  if (ec) return false;
  for (const Query::IndexFileRow& row : Query::kIndexSetManifest) {
    if (row.optional || found.count(row.name) != 0) continue;
    if (row.group == Query::FileGroup::kNone) return false;
    // A group's file may be missing only with the whole group.
    for (const std::string& name : Query::GroupFileNames(row.group)) {
      if (found.count(name) != 0) return false;
    }
  }
  return true;
}

// " (why)": the reason the last failed call gave.
std::string Why() { return std::string(" (") + std::strerror(errno) + ")"; }

int RenameExchange(const std::string& a, const std::string& b) {
  return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
}

// The older way, where the exchange is missing: move `dir` aside (locked,
// so that no other build takes it for a leftover), then `temp` in place.
Status InstallByTwoRenames(const std::string& temp, const std::string& dir,
                           std::vector<std::string>& notes) {
  std::string old = dir + ".old-XXXXXX";
  std::vector<char> name(old.begin(), old.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) {
    return Status::IoError("cannot make room to replace it" + Why()).In(dir);
  }
  old = name.data();
  ::rmdir(old.c_str());
  const int lock = LockDirectory(dir);
  if (lock < 0) return Status::IoError("another build is replacing it").In(dir);
  Status status;
  if (::rename(dir.c_str(), old.c_str()) != 0) {
    status = Status::IoError("cannot move the old index directory aside" + Why()).In(dir);
  } else if (::rename(temp.c_str(), dir.c_str()) != 0) {
    status = Status::IoError("cannot move the new index directory in place" + Why()).In(dir);
    ::rename(old.c_str(), dir.c_str());
  }
  ::close(lock);
  if (status.ok()) RemoveIndexSet(old, notes);
  return status;
}

}  // namespace

Status ReplaceableDirectory(const std::string& dir, bool& exists) {
  std::error_code ec;
  fs::file_status st = fs::symlink_status(dir, ec);
  exists = fs::exists(st);
  if (!exists) return Status();
  if (!fs::is_directory(st))
    return Status::InvalidArgument("exists and is not a directory").In(dir);
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    std::string name = e.path().filename().string();
    std::error_code kind;
    if (!IsIndexSetFile(name) || e.symlink_status(kind).type() != fs::file_type::regular) {
      return Status::InvalidArgument("holds \"" + name +
                                     "\", which is no file of an index set; not replacing it")
          .In(dir);
    }
  }
  if (ec) return Status::IoError("cannot be read (" + ec.message() + ")").In(dir);
  return Status();
}

void ClearInterruptedBuilds(const std::string& dir, std::vector<std::string>& notes) {
  const fs::path target(dir);
  const std::string base = target.filename().string();
  fs::path parent = target.parent_path();
  if (parent.empty()) parent = ".";
  struct Leftover {
    std::string path;
    bool old;  // moved aside by an install, so it was a complete index set
    int lock;
  };
  std::vector<Leftover> leftovers;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(parent, ec)) {
    const std::string name = e.path().filename().string();
    const bool tmp = name.rfind(base + ".tmp-", 0) == 0;
    const bool old = name.rfind(base + ".old-", 0) == 0;
    if ((!tmp && !old) || name.size() != base.size() + 11) continue;
    std::error_code kind;
    if (e.symlink_status(kind).type() != fs::file_type::directory) continue;
    const int lock = LockDirectory(e.path().string());
    if (lock < 0) continue;  // a build that is running holds it
    leftovers.push_back({e.path().string(), old, lock});
  }
  if (!fs::exists(fs::symlink_status(target, ec))) {
    // Killed between moving OUTDIR aside and moving the new one in: put
    // back the set that was in place, else a finished new one.
    for (bool wantOld : {true, false}) {
      for (Leftover& l : leftovers) {
        if (l.path.empty() || l.old != wantOld || !CompleteIndexSet(l.path)) continue;
        if (::rename(l.path.c_str(), dir.c_str()) == 0) {
          notes.push_back(dir + ": recovered from " + l.path + ", left by an interrupted build");
          l.path.clear();
          break;
        }
      }
      if (fs::exists(fs::symlink_status(target, ec))) break;
    }
  }
  for (Leftover& l : leftovers) {
    if (!l.path.empty()) {
      std::vector<std::string> kept;
      RemoveIndexSet(l.path, kept);
      notes.push_back(kept.empty() ? l.path + ": removed, left by an interrupted build"
                                   : kept.front() + " (left by an interrupted build)");
    }
    ::close(l.lock);
  }
}

Status InstallIndexDirectory(const std::string& temp, const std::string& dir,
                             std::vector<std::string>& notes) {
  // Files may have been added to `dir` while the build ran: check again.
  bool exists = false;
  const Status replaceable = ReplaceableDirectory(dir, exists);
  if (!replaceable.ok()) {
    return Status(replaceable.code(),
                  replaceable.message() + " (found when the new index set was to be put in place)")
        .In(replaceable.file());
  }
  if (!exists) {
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, dir.c_str(), RENAME_NOREPLACE) == 0 ||
        ((errno == EINVAL || errno == ENOSYS) && ::rename(temp.c_str(), dir.c_str()) == 0)) {
      return Status();
    }
    if (errno != EEXIST && errno != ENOTEMPTY) {
      return Status::IoError("cannot move the new index directory in place" + Why()).In(dir);
    }
    // Made by someone else meanwhile: replace it like any other.
    VN_RETURN_IF_FAILED(ReplaceableDirectory(dir, exists));
  }
  if (RenameExchange(temp, dir) == 0) {
    // `temp` now holds the old set; a file that was added to it after the
    // check above stays there.
    RemoveIndexSet(temp, notes);
    return Status();
  }
  if (errno != EINVAL && errno != ENOSYS) {
    return Status::IoError("cannot swap the new index directory in place" + Why()).In(dir);
  }
  return InstallByTwoRenames(temp, dir, notes);
}

std::string TemporaryBuildDirectory::Error() const {
  return std::strerror(error_ != 0 ? error_ : EIO);
}

BuildDirectoryLock::BuildDirectoryLock(const std::string& dir) : fd_(LockDirectory(dir)) {}

BuildDirectoryLock::~BuildDirectoryLock() {
  if (fd_ >= 0) ::close(fd_);
}

TemporaryBuildDirectory::~TemporaryBuildDirectory() {
  if (path_.empty() || installed_) return;
  std::error_code ec;
  fs::remove_all(path_, ec);
}

const std::string& TemporaryBuildDirectory::Path() {
  if (tried_) return path_;
  tried_ = true;
  std::string temp = dir_ + ".tmp-XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) {
    error_ = errno;
    return path_;
  }
  path_ = name.data();
  lock_ = std::make_unique<BuildDirectoryLock>(path_);  // not a leftover for a concurrent build
  return path_;
}

}  // namespace Indexer
