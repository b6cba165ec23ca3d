/*
 * Wraps mkdtemp and the matching clean-up: the destructor unlinks the entries first, since rmdir
 * removes only an empty directory.
 */
#include "importer/scratch_dir.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

namespace Importer {

ScratchDir::~ScratchDir() {
  if (path_.empty()) return;
  // Only files are made in it.
  if (DIR* dir = ::opendir(path_.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") ::unlink(File(name).c_str());
    }
    ::closedir(dir);
  }
  ::rmdir(path_.c_str());
}

VnBase::Status ScratchDir::Make(const std::string& besides) {
  std::string pattern = besides + ".import-XXXXXX";
  // mkdtemp writes the unique name over the six X in place, so it needs a writable string.
  if (::mkdtemp(&pattern[0]) == nullptr) {
    return VnBase::Status::IoError(
        besides + ": cannot be written (no temporary directory beside it: " + std::strerror(errno) +
        ")");
  }
  // Set on success only; while it is empty the destructor removes nothing.
  path_ = pattern;
  return VnBase::Status::Ok();
}

}  // namespace Importer
