// Every file under a directory with its bytes, to tell that a step left a
// directory exactly as it was (or that it still does not exist); and what
// a step left beside it.
#ifndef VN_TESTS_SUPPORT_DIRECTORY_SNAPSHOT_H_
#define VN_TESTS_SUPPORT_DIRECTORY_SNAPSHOT_H_

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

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

// The entries beside `dir` whose names begin with its name and a dot (a
// build's temporary directory, a directory moved aside), sorted.
inline std::vector<std::string> Leftovers(const std::string& dir) {
  namespace fs = std::filesystem;
  std::vector<std::string> found;
  const std::string base = fs::path(dir).filename().string() + ".";
  for (const fs::directory_entry& e : fs::directory_iterator(fs::path(dir).parent_path())) {
    const std::string name = e.path().filename().string();
    if (name.rfind(base, 0) == 0) found.push_back(name);
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace vntest

#endif  // VN_TESTS_SUPPORT_DIRECTORY_SNAPSHOT_H_
