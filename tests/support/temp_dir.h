// A fresh directory for one test's files, removed with its contents at the
// end of the scope. Lives under $VN_TEST_TMPDIR (set by CTest) or /tmp.
#ifndef VN_TESTS_SUPPORT_TEMP_DIR_H_
#define VN_TESTS_SUPPORT_TEMP_DIR_H_

#include <string>

namespace vntest {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string File(const std::string& name) const;

 private:
  std::string path_;
};

// Writes `bytes` to `path`, replacing it; true on success.
bool WriteFile(const std::string& path, const std::string& bytes);

}  // namespace vntest

#endif  // VN_TESTS_SUPPORT_TEMP_DIR_H_
