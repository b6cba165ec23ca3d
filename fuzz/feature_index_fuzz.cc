// The feature index file (IndexFile::kPoiFeatureIndex): opening, feature IDs,
// attributes and first points through the fixture's map data, and FeatureRanges
// of every row and several masks. Input: the file.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "mapdata/feature_range_list.h"
#include "mapdata/map_file_set.h"
#include "mapdata/query_data_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Query;
  // Built on the first input and kept for the life of the process; only the feature index changes
  // from one input to the next.
  static GlobalMapFileSet* map = [] {
    auto* m = new GlobalMapFileSet();
    m->UseMapFiles(vnfuzz::PathIn(vnfuzz::FixtureIndex(), IndexFile::kPoiMapData).c_str());
    return m;
  }();
  static const std::string path = vnfuzz::PathIn(vnfuzz::ScratchDir(), IndexFile::kPoiFeatureIndex);
  if (!vnfuzz::WriteFileAtomically(path, data, size)) return 0;
  QueryDataReader reader;
  if (!reader.OpenFeatureIndex(path.c_str()).ok()) return 0;
  // Set before the reads below, since attributes and positions come through the map data.
  reader.mapFiles = map;
  const int32_t count = reader.FeatureCount();
  std::string value;
  char buffer[64];
  // The IDs sit on both sides of the count: with 10 features, 9 and 10 are tried. With none, the
  // unsigned subtraction wraps to 0xFFFFFFFF, which is also in the list.
  for (uint32_t id : {0u, 1u, 2u, 7u, 63u, static_cast<uint32_t>(count) - 1u,
                      static_cast<uint32_t>(count), 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    reader.ReadAttributeString(id, "pnm", value);
    reader.ReadAttributeString(id, "Pxxx", value);
    reader.ReadAttribute(id, "TEL", buffer, sizeof buffer);
    double lon = 0, lat = 0;
    reader.FeaturePosition(id, lon, lat);
  }
  Internal::FeatureRangeList ranges;
  for (int32_t row = -1; row < 40; ++row) {
    for (int32_t mask : {-1, 0, 1, 2, 5, 31, 1023, 1024, 0x7FFFFFFF}) {
      if (reader.FeatureRanges(row, mask, ranges)) {
        // Ranges that only touch pass, as in 0 to 5 then 5 to 9; 0 to 5 then 4 to 9 traps.
        for (uint32_t i = 0; i < ranges.count(); ++i)
          // Sorted, merged, nothing empty or reversed.
          if (ranges[i].start >= ranges[i].end || (i > 0 && ranges[i - 1].end > ranges[i].start))
            __builtin_trap();
      }
    }
  }
  // Rows far past those of the loop; the result is ignored, as only a crash counts here.
  for (int32_t row : {1000, 65535, 0x7FFFFFFF}) reader.FeatureRanges(row, -1, ranges);
  return 0;
}
