// The parts of a builder source (JSON Lines, docs/source-format.md) that
// the benchmarks type and restrict by, read by the benchmark itself so
// that it needs nothing of the library but its shared object and public
// header. Lines are taken as they are; the builder's checks are not
// repeated (the prepared samples pass them).
#ifndef VN_BENCH_SOURCE_LINES_H_
#define VN_BENCH_SOURCE_LINES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "velnar/vnsearch.h"

namespace vnbench {

enum class Layer { kPoi, kRoad, kCrossroad };

struct Area {
  int32_t code = 0;
  int32_t parent = 0;
  int level = 0;
  std::string name, pinyin;
  tagLonLat centre{0, 0};
};

struct Feature {
  Layer layer = Layer::kPoi;
  std::string category;  // "P101"
  std::string name;
  int32_t admin = 0;
  std::string pnm, enm, tel;  // the attributes typed
  tagLonLat position{0, 0};
};

struct Source {
  std::vector<Area> areas;
  std::vector<Feature> features;
};

// Reads `path` into `out`; false when it cannot be opened.
bool ReadSource(const std::string& path, Source& out);

}  // namespace vnbench

#endif  // VN_BENCH_SOURCE_LINES_H_
