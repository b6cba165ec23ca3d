// Every file under a directory with its bytes, to tell that a step left a
// directory exactly as it was (or that it still does not exist).
#ifndef VN_TESTS_SUPPORT_DIRECTORY_SNAPSHOT_H_
#define VN_TESTS_SUPPORT_DIRECTORY_SNAPSHOT_H_

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/file_bytes.h"

namespace vntest {

// Path below `dir` -> bytes, directories with an empty value and a "/" at
// the end; empty when `dir` does not exist.
inline std::map<std::string, std::string> DirectorySnapshot(const std::string& dir) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = fs::relative(it->path(), dir).string();
    if (it->is_directory())
      files[name + "/"] = "";
    else
      files[name] = ReadAll(it->path().string());
  }
  return files;
}

}  // namespace vntest

#endif  // VN_TESTS_SUPPORT_DIRECTORY_SNAPSHOT_H_
