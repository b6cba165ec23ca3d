// A directory for an import's temporary files (the node location index,
// the features and road nodes held on disk): made beside the output, so
// that it is on the disk the output goes to, and removed with everything
// in it when the import ends, whether it succeeded or not.
#ifndef VN_IMPORTER_SCRATCH_DIR_H_
#define VN_IMPORTER_SCRATCH_DIR_H_

#include <string>

#include "base/status.h"

namespace Importer {

class ScratchDir {
 public:
  ScratchDir() = default;
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // Makes "<besides>.import-XXXXXX".
  VnBase::Status Make(const std::string& besides);
  // A path inside it.
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace Importer

#endif  // VN_IMPORTER_SCRATCH_DIR_H_
