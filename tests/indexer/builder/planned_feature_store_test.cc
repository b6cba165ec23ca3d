// The planned feature store answers every record as it was added, whether
// it keeps its blocks in memory or in scratch files, after parts are
// appended, after its records are put in another order, and from several
// threads at once.
#include "indexer/builder/planned_feature_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

using Indexer::MapDataFeature;
using Indexer::PlannedFeatureStore;
using Indexer::PlannedRecord;
using Indexer::ScratchFile;

// Features of every size: texts up to their limits, up to 100 attributes,
// and every 97th with 5000 points (a record larger than a 64 KB block).
std::vector<MapDataFeature> Features(size_t n) {
  std::mt19937 random(11);
  std::vector<MapDataFeature> fs(n);
  for (size_t i = 0; i < n; ++i) {
    MapDataFeature& f = fs[i];
    f.name = std::string(random() % 256, static_cast<char>('a' + i % 26)) + std::to_string(i);
    f.name.resize(std::min<size_t>(f.name.size(), 255));
    const size_t attributes = random() % 101;
    for (size_t a = 0; a < attributes; ++a) {
      f.attributes.push_back({std::string(random() % 6, 'k'), "c" + std::to_string(a),
                              std::string(random() % 301, static_cast<char>('A' + a % 26))});
    }
    const size_t points = i % 97 == 0 ? 5000 : random() % 4;
    for (size_t p = 0; p < points; ++p) f.points.push_back({double(i) / 7, -double(p) / 3});
  }
  return fs;
}

// The record as a feature again; a test compares it with what was added.
void ExpectRecord(const PlannedRecord& r, const MapDataFeature& f, size_t i) {
  const MapDataFeature back = r.ToMapData(f.group, f.cls);
  ASSERT_EQ(back.name, f.name) << "record " << i;
  ASSERT_EQ(back.attributes.size(), f.attributes.size()) << "record " << i;
  for (size_t a = 0; a < f.attributes.size(); ++a) {
    ASSERT_EQ(back.attributes[a].kind, f.attributes[a].kind) << "record " << i;
    ASSERT_EQ(back.attributes[a].code, f.attributes[a].code) << "record " << i;
    ASSERT_EQ(back.attributes[a].value, f.attributes[a].value) << "record " << i;
  }
  ASSERT_EQ(back.points.size(), f.points.size()) << "record " << i;
  for (size_t p = 0; p < f.points.size(); ++p) {
    ASSERT_EQ(back.points[p].lon, f.points[p].lon) << "record " << i;
    ASSERT_EQ(back.points[p].lat, f.points[p].lat) << "record " << i;
  }
}

struct Case {
  const char* what;
  uint64_t limit;  // of memory
  bool files;      // the maker makes scratch files
  size_t parts;    // filled apart and appended
  bool spills;     // expected to go to a file
};

const Case kCases[] = {
    {"in memory, no limit", UINT64_MAX, true, 1, false},
    {"in memory, parts appended", UINT64_MAX, true, 7, false},
    {"spilled at once", 0, true, 1, true},
    {"spilled as parts come", 300u << 10, true, 7, true},
    {"no file can be made", 0, false, 7, false},
};

TEST(PlannedFeatureStore, AnswersEveryRecordWhereverItIsHeld) {
  const std::vector<MapDataFeature> fs = Features(600);
  vntest::TempDir dir;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    int made = 0;
    PlannedFeatureStore store;
    store.SpillBeyond(c.limit, [&]() -> std::unique_ptr<ScratchFile> {
      ++made;
      return c.files ? ScratchFile::Create(dir.path()) : nullptr;
    });
    std::vector<uint64_t> refs;
    for (size_t p = 0; p < c.parts; ++p) {
      PlannedFeatureStore part;
      std::vector<uint64_t> partRefs;
      for (size_t i = fs.size() * p / c.parts; i < fs.size() * (p + 1) / c.parts; ++i) {
        partRefs.push_back(part.Add(fs[i]));
      }
      const uint64_t shift = store.Append(std::move(part));
      for (uint64_t r : partRefs) refs.push_back(r + shift);
    }
    store.SpillAll();
    EXPECT_EQ(store.spilled(), c.spills);
    EXPECT_EQ(store.heldBytes() == 0, c.spills);
    EXPECT_FALSE(store.failed());
    for (size_t i = 0; i < fs.size(); ++i) ExpectRecord(store.Get(refs[i]), fs[i], i);

    // Reversed, every third left out: the others in that order.
    std::vector<size_t> order;
    for (size_t i = fs.size(); i-- > 0;) {
      if (i % 3 != 0) order.push_back(i);
    }
    std::vector<uint64_t> kept;
    for (size_t i : order) kept.push_back(refs[i]);
    store.Reorder(kept.size(), [&](uint64_t k) -> uint64_t& { return kept[k]; });
    EXPECT_FALSE(store.failed());
    // Written in that order: their references rise.
    if (c.spills) {
      EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
    }
    for (size_t k = 0; k < order.size(); ++k) ExpectRecord(store.Get(kept[k]), fs[order[k]], k);
    if (c.spills) {
      EXPECT_EQ(made, 2);  // the first file, and the ordered one
    }
    // Put in order, a spilled store holds the records kept and no more.
    if (c.spills) {
      PlannedFeatureStore alone;
      for (size_t i : order) alone.Add(fs[i]);
      EXPECT_EQ(store.bytes(), alone.bytes());
    }
  }
}

TEST(PlannedFeatureStore, ReadsFromSeveralThreadsAtOnce) {
  const std::vector<MapDataFeature> fs = Features(400);
  vntest::TempDir dir;
  PlannedFeatureStore store;
  std::vector<uint64_t> refs;
  for (const MapDataFeature& f : fs) refs.push_back(store.Add(f));
  store.SpillBeyond(0, [&]() { return ScratchFile::Create(dir.path()); });
  ASSERT_TRUE(store.spilled());
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t]() {
      // Forward, backward and strided: each thread its own window.
      for (size_t k = 0; k < fs.size(); ++k) {
        const size_t i = t == 0 ? k : t == 1 ? fs.size() - 1 - k : (k * 37 + t) % fs.size();
        ExpectRecord(store.Get(refs[i]), fs[i], i);
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_FALSE(store.failed());
}

TEST(PlannedRecord, SizeOfSaysWhenTheBytesAtHandDoNotTell) {
  const std::vector<MapDataFeature> fs = Features(50);
  PlannedFeatureStore store;
  for (size_t i = 0; i < fs.size(); ++i) {
    const uint64_t ref = store.Add(fs[i]);
    // The size from the texts' and points' counts, brute force.
    size_t size = 2 + fs[i].name.size() + 4 + 16 * fs[i].points.size();
    for (const auto& a : fs[i].attributes)
      size += 4 + a.kind.size() + a.code.size() + a.value.size();
    const char* bytes = store.Get(ref).name().data() - 2;
    EXPECT_EQ(PlannedRecord::SizeOf(bytes, size), size) << i;
    EXPECT_EQ(PlannedRecord::SizeOf(bytes, SIZE_MAX), size) << i;
    EXPECT_EQ(PlannedRecord::SizeOf(bytes, 1), 0u) << i;
  }
}

}  // namespace
