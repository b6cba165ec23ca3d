// The writers when their files cannot grow (a file-size limit, so a write
// past it fails with EFBIG as on a full disk): each answers kIoError with
// what it was writing and the system's reason, whether the write fails at
// once, in a buffer's flush at the close, or in a sorted run of a section
// beyond the memory limit; and a limit at the file's own size is no
// failure.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "indexer/map_data_writer.h"
#include "indexer/rank_file_writer.h"
#include "indexer/suffix_index_writer.h"
#include "platform/qdx_format.h"
#include "tests/support/fake_query_data_reader.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace {

// A source whose id ranges allow every feature for every area.
class Source : public vntest::FakeQueryDataReader {
 public:
  bool FeatureRanges(int32_t, int32_t, Query::Internal::FeatureRangeList& list) override {
    const Query::Internal::FeatureRange all{0, FeatureCount()};
    return list.AssignRanges(&all, 1);
  }
};

// 400 names of 24 letters each, every position marked: 38 KB of entries,
// many times the 4 KB a stdio stream holds before it writes.
Indexer::WriteResult WriteNames(const std::string& path, uint64_t sortMemory) {
  Source source;
  Indexer::SuffixIndexInput in;
  in.generator.name = "CHN-hanzi-vordex-v2";
  in.generator.attributeNames = "N";
  in.areaCount = 1;
  in.sortMemory = sortMemory;
  std::vector<uint32_t> ids;
  for (uint32_t id = 0; id < 400; ++id) {
    std::string text;
    for (uint32_t k = 0; k < 24; ++k) text.push_back(static_cast<char>('A' + (id * 7 + k) % 26));
    source.Set(id, "N", text);
    ids.push_back(id);
  }
  in.sections.push_back({0, ids});
  return Indexer::WriteSuffixIndex(path, in, source);
}

Indexer::WriteResult WriteMap(const std::string& path) {
  Indexer::MapData m;
  m.codePage = 65001;
  m.poiTypeNames = {"Park"};
  m.roadTypeNames = {"AllRoads", "Road"};
  for (uint32_t i = 0; i < 300; ++i) {
    Indexer::MapDataFeature f;
    f.name = "Park " + std::to_string(i);
    f.group = QdxFormat::kGroupPoi;
    f.attributes = {{"N", "P101", f.name}};
    f.points = {{116.0 + i / 1000.0, 39.5}};
    m.features.push_back(f);
  }
  m.areas = {{110000, {115.5, 39.0}, {116.5, 40.0}}};
  return Indexer::WriteMapData(path, m);
}

struct Writer {
  const char* what;
  std::function<Indexer::WriteResult(const std::string&)> write;
  uint64_t limit;        // that the file passes
  const char* expected;  // in the message, with the system's reason
  bool sizeIsLimit;      // the file written whole keeps to a limit at its size
};

const Writer kWriters[] = {
    {"a file written whole",
     [](const std::string& p) {
       return Indexer::WriteRankFile(p, std::vector<uint32_t>(20000, 3));
     },
     1000, "cannot write ", true},
    // Each write lands in the stream's buffer; the close writes it.
    {"a file smaller than the stream's buffer at its close",
     [](const std::string& p) { return Indexer::WriteRankFile(p, std::vector<uint32_t>(200, 3)); },
     100, "cannot write ", true},
    {"the map data, written at offsets", WriteMap, 2000, "cannot write ", true},
    {"a suffix index sorted in memory", [](const std::string& p) { return WriteNames(p, 0); }, 1000,
     "cannot write the index file", true},
    // The header (312 bytes) fits; the first run, of several names, does not.
    {"a sorted run of a suffix index", [](const std::string& p) { return WriteNames(p, 4096); },
     1000, "cannot write the sorted run ", false},
};

TEST(WriteFailure, EveryWriterAnswersTheSystemsReason) {
  const std::string tooLarge = std::strerror(EFBIG);
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.what);
    vntest::TempDir dir;
    const std::string path = dir.File("x_sfx.idx");
    const vntest::LimitedRun failed = vntest::RunWithFileSizeLimit(w.limit, [&](std::string& text) {
      const Indexer::WriteResult r = w.write(path);
      text = std::to_string(static_cast<int>(r.status.code())) + " " + r.status.message();
      return r.ok();
    });
    ASSERT_TRUE(failed.exited);
    EXPECT_FALSE(failed.ok);
    const std::string ioError = std::to_string(static_cast<int>(VnBase::StatusCode::kIoError));
    EXPECT_EQ(failed.text.rfind(ioError + " ", 0), 0u) << failed.text;
    EXPECT_NE(failed.text.find(w.expected), std::string::npos) << failed.text;
    EXPECT_NE(failed.text.find(tooLarge), std::string::npos) << failed.text;
    if (!w.sizeIsLimit) continue;
    const Indexer::WriteResult whole = w.write(dir.File("whole"));
    ASSERT_TRUE(whole.ok()) << whole.status.message();
    ASSERT_GT(whole.bytes, w.limit);
    const vntest::LimitedRun kept =
        vntest::RunWithFileSizeLimit(whole.bytes, [&](std::string& text) {
          const Indexer::WriteResult r = w.write(path);
          text = r.status.message();
          return r.ok();
        });
    ASSERT_TRUE(kept.exited);
    EXPECT_TRUE(kept.ok) << kept.text;
  }
}

}  // namespace
