// The area data file (IndexFile::kAreaData): loading, records, hierarchy walks
// and code lookups, on a private data set and on the process-wide one. Input:
// the file.
#include <cstdint>
#include <string>
#include <vector>

#include "area/area_code_lookup.h"
#include "area/area_hierarchy.h"
#include "fuzz/fuzz_support.h"
#include "mapdata/data_set.h"

namespace {

const char* const kCodes[] = {"110000", "110101", "110105", "310000", "440100",
                              "4401",   "1",      "0",      "-1",     "110101110101"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Query;
  static const std::string path = vnfuzz::PathIn(vnfuzz::ScratchDir(), Query::IndexFile::kAreaData);
  if (!vnfuzz::WriteFileAtomically(path, data, size)) return 0;
  Utility::DataSet set;
  if (set.Load(path.c_str()).ok()) {
    // The cap is tested before the cast, so a record count too large for int32_t becomes 64
    // instead of a negative number, and a huge claimed count cannot stretch the walk.
    const int32_t count =
        set.header.recordCount > 64 ? 64 : static_cast<int32_t>(set.header.recordCount);
    std::vector<uint32_t> children;
    uint8_t record[Utility::kDataSetRecordSize];
    // Both ends step outside the table: with 3 records the rows asked for are -1, 0, 1, 2 and 3.
    // With more than 64 records, row 64 is an ordinary one.
    for (int32_t a = -1; a <= count; ++a) {
      set.ReadRecord(a, record);
      Internal::DescendantCount(set, a);
      Internal::ChildCount(set, a);
      Internal::Children(set, a, children);
      Internal::Depth(set, a);
    }
    for (const char* code : kCodes) {
      Internal::FindAreaByCode(set, code);
      uint32_t length = static_cast<uint32_t>(std::string(code).size());
      Internal::FindAreaStep(set, -1, code, length);
      // Set again because the call above was given the same variable. For "1" and "0", two
      // characters take in the terminating zero, still inside the literal.
      length = 2;
      Internal::FindAreaStep(set, 0, code, length);
    }
  }
  // Runs even when the private set refused the file.
  Utility::LoadGlobalDataSet(path.c_str());
  for (int32_t code : {110101, 440100, 310000, 1, -7}) Internal::LookupAreaCode(code);
  return 0;
}
