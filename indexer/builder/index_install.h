// The install step of a build: whether OUTDIR may be replaced, putting the
// finished temporary directory in its place, and clearing up after builds
// that were interrupted.
//
// - Nothing that is not a file of an index set is ever deleted: OUTDIR
//   holding anything else is refused at the start and again at install
//   time, and a file that appears in between stays where it is, with a
//   note saying so.
// - The new directory and OUTDIR are swapped in one step (renameat2 with
//   RENAME_EXCHANGE), so OUTDIR exists at every instant; where the kernel
//   or file system lacks the exchange, OUTDIR is moved aside first and a
//   build killed in between leaves it as OUTDIR.old-XXXXXX.
// - A build holds an exclusive lock (flock) on its temporary directory
//   while it runs. The next build recovers a missing OUTDIR from such a
//   leftover and removes the leftovers (OUTDIR.tmp-XXXXXX, OUTDIR.old-XXXXXX)
//   that no running build holds, again deleting index set files only.
#ifndef VN_INDEXER_BUILDER_INDEX_INSTALL_H_
#define VN_INDEXER_BUILDER_INDEX_INSTALL_H_

#include <memory>
#include <string>
#include <vector>

#include "base/status.h"

namespace Indexer {

// Ok when `dir` does not exist, or is a directory holding only files of
// an index set; a failure about `dir` saying why not otherwise.
VnBase::Status ReplaceableDirectory(const std::string& dir, bool& exists);

// Recovers and removes what interrupted builds of `dir` left; one note per
// thing done or left.
void ClearInterruptedBuilds(const std::string& dir, std::vector<std::string>& notes);

// Puts the finished `temp` in place of `dir`; the old index set is deleted,
// anything else found in it is left with a note. A failure about `dir`
// (and `dir` as it was) when `dir` now holds a foreign file or a rename
// fails.
VnBase::Status InstallIndexDirectory(const std::string& temp, const std::string& dir,
                                     std::vector<std::string>& notes);

// An exclusive lock on a build's temporary directory, held for the life of
// the object (released when the process ends, however it ends).
class BuildDirectoryLock {
 public:
  explicit BuildDirectoryLock(const std::string& dir);
  ~BuildDirectoryLock();
  BuildDirectoryLock(const BuildDirectoryLock&) = delete;
  BuildDirectoryLock& operator=(const BuildDirectoryLock&) = delete;

 private:
  int fd_ = -1;
};

// The temporary directory of a build of `dir` (dir.tmp-XXXXXX), made when
// first asked for (a build that reads a small source asks once its files
// are to be written, a large one as soon as its records go to scratch
// files) and locked while the object lives. Removed with what it holds
// when the object goes, unless Installed() was called.
class TemporaryBuildDirectory {
 public:
  explicit TemporaryBuildDirectory(std::string dir) : dir_(std::move(dir)) {}
  ~TemporaryBuildDirectory();
  TemporaryBuildDirectory(const TemporaryBuildDirectory&) = delete;
  TemporaryBuildDirectory& operator=(const TemporaryBuildDirectory&) = delete;

  // Its path, made now if it is not yet; empty when it cannot be made,
  // Error() then saying why.
  const std::string& Path();
  std::string Error() const;
  // It was put in place of `dir`: nothing to remove.
  void Installed() { installed_ = true; }

 private:
  std::string dir_;
  std::string path_;
  std::unique_ptr<BuildDirectoryLock> lock_;
  bool tried_ = false;
  bool installed_ = false;
  int error_ = 0;  // why the directory could not be made
};

}  // namespace Indexer

#endif  // VN_INDEXER_BUILDER_INDEX_INSTALL_H_
