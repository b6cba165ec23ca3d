/*
 * Creates a uniquely named directory, hands out paths inside it and deletes the whole tree when
 * the object goes; a separate helper writes test files.
 */
#include "tests/support/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace vntest {

TempDir::TempDir() {
  const char* base = std::getenv("VN_TEST_TMPDIR");
  std::string root = base != nullptr && *base != 0 ? base : "/tmp";
  std::error_code ec;
  std::filesystem::create_directories(root, ec);
  std::string pattern = root + "/vntest-XXXXXX";
  // mkdtemp fills in the XXXXXX in place and returns null on failure; path_ then stays empty,
  // which tells the destructor to delete nothing.
  if (char* made = mkdtemp(pattern.data())) path_ = made;
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string TempDir::File(const std::string& name) const { return path_ + "/" + name; }

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace vntest
