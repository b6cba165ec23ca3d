// Shared by the fuzz targets: the builder fixture's index directory, built
// once per process into a scratch directory, and fuzz inputs written into
// it in place of one of its files.
//
// Inputs are written to a new name and renamed over the old one, so that
// map data still mapped from an earlier input keeps its own bytes.
#ifndef VN_FUZZ_FUZZ_SUPPORT_H_
#define VN_FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "indexset/index_set_manifest.h"

namespace vnfuzz {

// The fixture's index directory (built on the first call; aborts when the
// fixture cannot be built, since every finding would be meaningless).
const std::string& FixtureIndex();

// A scratch directory of this process (on tmpfs when there is one),
// removed at exit. `n` picks one of several.
std::string ScratchDir(int n = 0);

// `dir` and the name of `file` (indexset/index_set_manifest.h).
inline std::string PathIn(const std::string& dir, Query::IndexFile file) {
  return dir + "/" + Query::FileName(file);
}

// Writes `bytes` to `path` through a rename; false on failure.
bool WriteFileAtomically(const std::string& path, const uint8_t* data, size_t size);
bool WriteFileAtomically(const std::string& path, const std::string& bytes);
std::string ReadWholeFile(const std::string& path);

// Copies every file of the fixture index into `dir` (once per dir).
void CopyFixtureInto(const std::string& dir);

// Splits an input at each occurrence of kSeparator: the pieces of a
// multi-file input (tools write seeds the same way, fuzz/make_seeds.py).
extern const char kSeparator[];
std::vector<std::string> SplitInput(const uint8_t* data, size_t size);

}  // namespace vnfuzz

#endif  // VN_FUZZ_FUZZ_SUPPORT_H_
