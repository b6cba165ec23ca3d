// A file written whole or not at all: the text goes to a temporary file
// beside the target, which takes the target's name only at Commit; a
// pending file that is never committed is removed. Every failure names the
// target and the system's reason.
#ifndef VN_IMPORTER_PENDING_FILE_H_
#define VN_IMPORTER_PENDING_FILE_H_

#include <cstdio>
#include <string>

#include "base/status.h"

namespace Importer {

class PendingFile {
 public:
  PendingFile() = default;
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  VnBase::Status Open(const std::string& path);
  // A line and its line end.
  VnBase::Status WriteLine(const std::string& line);
  // Flushes the text to the disk and closes the temporary file, so that
  // a full disk shows here; the target is still as it was.
  VnBase::Status Close();
  // Closes (when Close was not called) and renames the temporary file to
  // the target.
  VnBase::Status Commit();

 private:
  std::string path_;
  std::string temp_;
  std::FILE* file_ = nullptr;
  bool closed_ = false;  // written and closed, not yet renamed
};

}  // namespace Importer

#endif  // VN_IMPORTER_PENDING_FILE_H_
