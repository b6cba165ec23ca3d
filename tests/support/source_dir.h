// Where a test finds the source tree: $VN_SOURCE_DIR when set (CTest sets
// it), else the source directory compiled in, so that a test executable
// also runs on its own from any directory.
#ifndef VN_TESTS_SUPPORT_SOURCE_DIR_H_
#define VN_TESTS_SUPPORT_SOURCE_DIR_H_

#include <cstdlib>
#include <string>

#ifndef VN_SOURCE_DIR
#error "VN_SOURCE_DIR: the test target compiles the source directory in"
#endif

namespace vntest {

inline std::string SourceDir() {
  const char* base = std::getenv("VN_SOURCE_DIR");
  return base != nullptr && *base != 0 ? base : VN_SOURCE_DIR;
}

}  // namespace vntest

#endif  // VN_TESTS_SUPPORT_SOURCE_DIR_H_
