// The texts and points of the planned features, packed: one record per
// feature in large blocks instead of a string object per text (a national
// source has millions of features with eight texts each).
//
// Record: name length (2 bytes) and name, attribute count (2), point
// count (2), then per attribute kind length (1) and kind, code length (1)
// and code, value length (2) and value, then the points as two doubles
// each. Lengths in host byte order; the record lives only in this process,
// in memory or in a scratch file of the build (indexer/builder/
// scratch_file.h).
//
// Beyond its memory limit (SpillBeyond) the store writes its blocks to a
// scratch file and frees them; records are then read back through a small
// window of each thread (4 KB for a lone read, growing to 256 KB while the
// reads go forward), so that the memory held is the limit while the store
// fills and the windows once it is complete. Put in order (Reorder), the
// records lie in the order the writing stages read them.
#ifndef VN_INDEXER_BUILDER_PLANNED_FEATURE_STORE_H_
#define VN_INDEXER_BUILDER_PLANNED_FEATURE_STORE_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/parallel_tasks.h"
#include "indexer/builder/scratch_file.h"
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

  // Bytes of the record at `bytes`, of which `available` are at hand: 0
  // when they do not say (more are needed to tell).
  static size_t SizeOf(const char* bytes, size_t available);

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
  PlannedFeatureStore();
  ~PlannedFeatureStore();
  PlannedFeatureStore(PlannedFeatureStore&&) noexcept;
  PlannedFeatureStore& operator=(PlannedFeatureStore&&) noexcept;

  // Packs `f` (texts within the map data's limits: name 255, kind 5, code
  // 20, value 300 bytes, at most 65535 attributes and points) and answers
  // its reference.
  uint64_t Add(const MapDataFeature& f);
  // The record of `reference`. Held in memory: valid while the store
  // lives. Read from the scratch file: valid until the calling thread's
  // next Get of a record of a scratch file.
  PlannedRecord Get(uint64_t reference) const;
  // Moves the records of `later` behind these; answers what to add to
  // their references. Then spills when over the limit.
  uint64_t Append(PlannedFeatureStore&& later);

  // From now on, whenever the blocks held in memory pass `limit` bytes,
  // they go to a scratch file that `maker` makes (the first time) and are
  // freed. Without a file (`maker` answers null) they stay in memory.
  // Reorder reads on spare threads of `threads` (null: the calling thread).
  void SpillBeyond(uint64_t limit, ScratchFileMaker maker, VnBase::ThreadBudget* threads = nullptr);
  // Writes every block held to the scratch file when the store has one
  // (it spilled before).
  void SpillAll();
  // Rewrites the records of the references that `at(0)` .. `at(count - 1)`
  // name, in that order, to a new scratch file, and sets each to its new
  // reference; records no reference names are dropped. Only for a store
  // that spilled (otherwise nothing is done); the old file is closed.
  void Reorder(uint64_t count, const std::function<uint64_t&(uint64_t)>& at);

  // Bytes of the records, in memory and on file.
  uint64_t bytes() const;
  // Bytes of blocks held in memory.
  uint64_t heldBytes() const { return held_; }
  // Bytes written to scratch files (every file, Reorder's included).
  uint64_t spilledBytes() const { return spilled_; }
  bool spilled() const { return file_ != nullptr; }
  // Whether writing or reading a scratch file failed: the records read
  // since may be empty, and the build must fail.
  bool failed() const { return !fault_.empty() || (file_ != nullptr && file_->failed()); }
  // What failed first ("cannot write it (why)", ...); empty when nothing.
  std::string fault() const {
    return !fault_.empty() ? fault_ : file_ != nullptr ? file_->Fault() : std::string();
  }

 private:
  // Small enough that the partly used last block of each of the many
  // planners of a parallel read wastes little.
  static constexpr uint32_t kBlockSize = 64u << 10;
  void SpillIfOver();
  // Every block held to the scratch file, made now if there is none.
  void Spill();

  std::vector<std::unique_ptr<char[]>> blocks_;  // null: in file_, at fileAt_
  std::vector<uint64_t> fileAt_;
  std::vector<uint32_t> lengths_;  // bytes used of each block
  uint32_t used_ = kBlockSize;     // in the last block
  uint64_t held_ = 0;
  uint64_t spilled_ = 0;
  uint64_t limit_ = UINT64_MAX;
  ScratchFileMaker maker_;
  VnBase::ThreadBudget* threads_ = nullptr;
  std::unique_ptr<ScratchFile> file_;
  std::string fault_;  // what failed first, when it is no longer file_'s
};

}  // namespace Indexer

#endif  // VN_INDEXER_BUILDER_PLANNED_FEATURE_STORE_H_
