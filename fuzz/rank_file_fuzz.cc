// The rank file (IndexFile::kNameRank): opening it in the sorter and sorting
// ids inside, at the end of and beyond its table. Input: the file.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "kpad/sorter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = vnfuzz::PathIn(vnfuzz::ScratchDir(), Query::IndexFile::kNameRank);
  if (!vnfuzz::WriteFileAtomically(path, data, size)) return 0;
  Query::DefaultSorter sorter;
  sorter.Open(path.c_str());
  std::vector<uint32_t> ids = {7,  3,    0,          1,          2,          3, 30,
                               29, 1000, 0x3FFFFFFF, 0x40000000, 0xFFFFFFFF, 5};
  std::vector<uint32_t> sorted = ids;
  sorter.SortByRank(sorted);
  // A permutation of its input.
  std::sort(ids.begin(), ids.end());
  std::sort(sorted.begin(), sorted.end());
  if (ids != sorted) __builtin_trap();
  std::vector<uint32_t> none;
  sorter.SortByRank(none);
  return 0;
}
