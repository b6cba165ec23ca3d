// The builder's source model: administrative areas and map features as the
// source file (docs/source-format.md) describes them, before any index is
// planned. Texts are UTF-8 as read; the builder converts them into the map
// data's code page when it plans the index set.
#ifndef VN_INDEXER_BUILDER_SOURCE_MODEL_H_
#define VN_INDEXER_BUILDER_SOURCE_MODEL_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/qdx_types.h"

namespace Indexer {

// An administrative area. The root of the hierarchy (code 0, the whole
// map) is implicit: areas whose parent code is 0 hang directly below it.
struct SourceArea {
  int32_t code = 0;        // > 0, unique
  int32_t parentCode = 0;  // 0: the root
  int32_t level = 0;       // 0, 1 or 2 (VN_ADA_LEVEL0 .. VN_ADA_LEVEL2)
  std::string name;        // Chinese name, required
  std::string pinyin;      // may be empty
  std::string english;     // may be empty
  // The source gave the field (even empty): it is never derived then.
  bool hasPinyin = false;
  bool hasEnglish = false;
  tagLonLat southWest{0, 0};
  tagLonLat northEast{0, 0};
  uint32_t line = 0;  // source line, for messages
};

enum class SourceLayer { kPoi, kRoad, kCrossroad };

struct SourceAttribute {
  std::string key;    // attribute code, e.g. "pnm", "TEL"
  std::string value;  // may be empty
};

// A point of interest, road or crossroad. For a crossroad, `name` is the
// name of the road it lies on (the crossroad filter compares it with the
// selected road); the crossing road's names are the attributes "xrd",
// "pxrd" and "exrd", the road's English name "ENM".
struct SourceFeature {
  SourceLayer layer = SourceLayer::kPoi;
  std::string category;                     // "P" and three digits; empty: the layer's default
  std::string name;                         // required
  int32_t adminCode = 0;                    // an area's code, 0: the root
  std::vector<tagLonLat> points;            // at least one
  std::vector<SourceAttribute> attributes;  // in source order
  bool hasRank = false;
  uint32_t rank = 0;
  uint32_t line = 0;
};

struct SourceData {
  std::vector<SourceArea> areas;
  std::vector<SourceFeature> features;
};

// One fault in the source, reported with its line (0: not tied to a line).
struct SourceIssue {
  uint32_t line = 0;
  std::string message;
};

}  // namespace Indexer

#endif  // VN_INDEXER_BUILDER_SOURCE_MODEL_H_
