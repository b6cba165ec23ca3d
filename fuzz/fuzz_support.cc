/*
 * Gives the fuzz targets their files on disk: a private root directory per process, holding the
 * scratch directories and one built fixture index. The root is made on first use by whichever
 * function needs it, so targets have no set-up order to follow. Paths and finished work are
 * remembered in statics without locks, so calls belong on one thread.
 */
#include "fuzz/fuzz_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "indexer/builder/index_builder.h"
#include "tests/support/file_bytes.h"

namespace vnfuzz {
namespace fs = std::filesystem;

const char kSeparator[] = "\n--vnfuzz-file--\n";

namespace {

std::string& Root() {
  static std::string root;
  return root;
}

void RemoveRoot() {
  std::error_code ec;
  if (!Root().empty()) fs::remove_all(Root(), ec);
}

const std::string& RootDir() {
  if (Root().empty()) {
    const char* base = std::getenv("VN_FUZZ_TMPDIR");
    std::string b = base != nullptr ? base : (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    std::string templ = b + "/vnfuzz.XXXXXX";
    std::vector<char> t(templ.begin(), templ.end());
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer ending in
    // zero.
    t.push_back('\0');
    if (mkdtemp(t.data()) == nullptr) std::abort();
    Root() = t.data();
    // Registered after Root() has built its string; exit work runs in reverse order, so RemoveRoot
    // still finds the string alive.
    std::atexit(RemoveRoot);
  }
  return Root();
}

}  // namespace

std::string ScratchDir(int n) {
  std::string d = RootDir() + "/scratch" + std::to_string(n);
  mkdir(d.c_str(), 0700);
  return d;
}

const std::string& FixtureIndex() {
  static std::string dir;
  if (dir.empty()) {
    std::string out = RootDir() + "/fixture";
    Indexer::BuildOptions options;
    options.strict = true;
    Indexer::BuildSummary s = Indexer::BuildIndexDirectoryFromFile(
        std::string(VN_SOURCE_DIR) + "/tests/data/builder_fixture.jsonl", out, options);
    if (!s.ok) {
      std::fprintf(stderr, "fuzz: cannot build the fixture index: %s\n", s.error.c_str());
      std::abort();
    }
    dir = out;
  }
  return dir;
}

bool WriteFileAtomically(const std::string& path, const uint8_t* data, size_t size) {
  const std::string tmp = path + ".new";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  // fclose comes first in the test so that the file is closed even after a short write, and a
  // failed final flush counts as failure.
  if (std::fclose(f) != 0 || !ok) return false;
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes) {
  return WriteFileAtomically(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string ReadWholeFile(const std::string& path) { return vntest::ReadAll(path); }

// A later call for the same directory does not restore files replaced since, so a caller must
// rewrite those itself.
void CopyFixtureInto(const std::string& dir) {
  static std::set<std::string> done;
  if (done.count(dir)) return;
  for (const auto& e : fs::directory_iterator(FixtureIndex())) {
    fs::copy_file(e.path(), dir + "/" + e.path().filename().string(),
                  fs::copy_options::overwrite_existing);
  }
  done.insert(dir);
}

// There is always one piece more than there are separators: empty input gives one empty piece, and
// two separators in a row give an empty piece between them. Callers may therefore read piece 0
// unchecked.
std::vector<std::string> SplitInput(const uint8_t* data, size_t size) {
  std::vector<std::string> pieces;
  const std::string all(reinterpret_cast<const char*>(data), size);
  const size_t sep = std::strlen(kSeparator);
  size_t from = 0;
  for (;;) {
    const size_t at = all.find(kSeparator, from);
    if (at == std::string::npos) {
      pieces.push_back(all.substr(from));
      return pieces;
    }
    pieces.push_back(all.substr(from, at - from));
    from = at + sep;
  }
}

}  // namespace vnfuzz
