// The texts and points of the planned features, packed: one record per
// feature in large blocks of memory instead of a string object per text
// (a national source has millions of features with eight texts each).
//
// Record: name length (2 bytes) and name, attribute count (2), point
// count (2), then per attribute kind length (1) and kind, code length (1)
// and code, value length (2) and value, then the points as two doubles
// each. Lengths in host byte order; the record lives only in memory.
#ifndef VN_INDEXER_BUILDER_PLANNED_FEATURE_STORE_H_
#define VN_INDEXER_BUILDER_PLANNED_FEATURE_STORE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "indexer/map_data_writer.h"

namespace Indexer {

// A view of one packed record.
class PlannedRecord {
 public:
  explicit PlannedRecord(const char* bytes);

  std::string_view name() const { return name_; }
  uint32_t attributeCount() const { return attributeCount_; }
  uint32_t pointCount() const { return pointCount_; }
  tagLonLat Point(uint32_t i) const;

  struct Attribute {
    std::string_view kind, code, value;
  };
  // Calls f(attribute) for each in stored order until f answers false.
  template <typename F>
  void ForEachAttribute(F f) const {
    const char* p = attributes_;
    for (uint32_t i = 0; i < attributeCount_; ++i) {
      Attribute a;
      p = Next(p, 1, a.kind);
      p = Next(p, 1, a.code);
      p = Next(p, 2, a.value);
      if (!f(a)) return;
    }
  }

  MapDataFeature ToMapData(uint8_t group, uint8_t cls) const;

 private:
  static const char* Next(const char* p, int lengthBytes, std::string_view& out);

  std::string_view name_;
  uint32_t attributeCount_ = 0;
  uint32_t pointCount_ = 0;
  const char* attributes_ = nullptr;
  const char* points_ = nullptr;
};

class PlannedFeatureStore {
 public:
  // Packs `f` (texts within the map data's limits: name 255, kind 5, code
  // 20, value 300 bytes, at most 65535 attributes and points) and answers
  // its reference.
  uint64_t Add(const MapDataFeature& f);
  PlannedRecord Get(uint64_t reference) const {
    return PlannedRecord(blocks_[reference >> 32].get() + static_cast<uint32_t>(reference));
  }
  // Moves the records of `later` behind these; answers what to add to
  // their references.
  uint64_t Append(PlannedFeatureStore&& later);
  // Bytes held.
  uint64_t bytes() const { return uint64_t{blocks_.size()} * kBlockSize; }

 private:
  // Small enough that the partly used last block of each of the many
  // planners of a parallel read wastes little.
  static constexpr uint32_t kBlockSize = 64u << 10;
  std::vector<std::unique_ptr<char[]>> blocks_;
  uint32_t used_ = kBlockSize;  // in the last block
};

}  // namespace Indexer

#endif  // VN_INDEXER_BUILDER_PLANNED_FEATURE_STORE_H_
