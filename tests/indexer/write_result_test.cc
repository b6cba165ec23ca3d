// The result every WriteX answers: ok with the size of the file written,
// or a reason, for each whole-file writer given a sound input, a refused
// one and a directory that does not exist.
#include "indexer/write_result.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "indexer/area_data_writer.h"
#include "indexer/feature_index_writer.h"
#include "indexer/map_data_writer.h"
#include "indexer/rank_file_writer.h"
#include "platform/qdx_format.h"
#include "tests/support/temp_dir.h"

namespace {

using Indexer::WriteResult;

// One row of the table both table-driven tests walk. The flag picks the input: true gives one the
// writer accepts, false one it must refuse with a reason that is not an I/O error.
struct Writer {
  const char* name;
  std::function<WriteResult(const std::string& path, bool sound)> write;
};

// One area with a name is enough for the area data writer to accept; its refused counterpart is an
// empty list.
Indexer::AreaEntry Root() {
  Indexer::AreaEntry root;
  root.names = {"All"};
  return root;
}

const Writer kWriters[] = {
    {"area data",
     [](const std::string& path, bool sound) {
       return Indexer::WriteAreaData(path, sound ? std::vector<Indexer::AreaEntry>{Root()}
                                                 : std::vector<Indexer::AreaEntry>{});
     }},
    {"feature index",
     [](const std::string& path, bool sound) {
       Indexer::FeatureIndexInput in;
       in.columnCount = 1;
       in.areaParent = {-1};
       // The refused input differs from the sound one only in this 5, in an index of one column
       // and one area.
       in.features = {{QdxFormat::MakeFeatureId(1, 0), sound ? 0u : 5u, 0}};
       return Indexer::WriteFeatureIndex(path, in);
     }},
    {"map data",
     [](const std::string& path, bool sound) {
       Indexer::MapData map;
       Indexer::MapDataFeature f;
       // 256 bytes is one past the limit, so this also pins the boundary.
       f.name = sound ? "Name" : std::string(256, 'n');  // at most 255 bytes
       f.points = {{116.0, 39.0}};
       map.features = {f};
       return Indexer::WriteMapData(path, map);
     }},
    {"map data, features called for",
     [](const std::string& path, bool sound) {
       Indexer::MapData map;
       if (!sound) map.features.resize(1);  // features both held and called for
       // With a sound input the map holds no features, and the one announced by the count 1 comes
       // from this callback.
       return Indexer::WriteMapDataFeatures(path, map, 1, [](uint64_t, Indexer::MapDataFeature& f) {
         f.name = "Name";
         f.points = {{116.0, 39.0}};
       });
     }},
    {"rank file",
     [](const std::string& path, bool) {
       // The flag is ignored here, so the refusal test has to leave this row out.
       return Indexer::WriteRankFile(path, {1, 2, 3});
     }},
};

TEST(WriteResultTest, EveryWriterAnswersTheSizeOrAReason) {
  vntest::TempDir dir;
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    // Each row writes to the same path, so from the second row on a writer replaces the file
    // before it. The size check below would then also catch a tail left from a longer predecessor.
    const std::string path = dir.File("file");
    const WriteResult good = w.write(path, true);
    ASSERT_TRUE(good.ok()) << good.status.message();
    EXPECT_TRUE(static_cast<bool>(good));
    EXPECT_TRUE(good.status.message().empty());
    EXPECT_EQ(good.bytes, std::filesystem::file_size(path));

    // The directory "missing" is never created, so even a sound input fails, and the message must
    // name the path.
    const std::string missing = dir.File("missing/file");
    const WriteResult unwritable = w.write(missing, true);
    EXPECT_FALSE(unwritable.ok());
    EXPECT_EQ(VnBase::StatusCode::kIoError, unwritable.status.code());
    EXPECT_NE(unwritable.status.message().find(missing), std::string::npos)
        << unwritable.status.message();
    EXPECT_EQ(unwritable.bytes, 0u);
  }
}

TEST(WriteResultTest, RefusedInputsSayWhyAndWriteNothing) {
  vntest::TempDir dir;
  for (const Writer& w : kWriters) {
    // The match is by text: rename the row in kWriters and this test would hand it a false flag it
    // ignores, then fail because the write succeeds.
    if (std::string(w.name) == "rank file") continue;  // no rank list is refused below 2^30
    SCOPED_TRACE(w.name);
    // A path of its own for each row, so that a file found at the end can only come from this
    // refusal.
    const std::string path = dir.File(std::string("refused ") + w.name);
    const WriteResult refused = w.write(path, false);
    EXPECT_FALSE(refused.ok());
    EXPECT_NE(VnBase::StatusCode::kIoError, refused.status.code());
    EXPECT_FALSE(refused.status.message().empty());
    // A refusal is about the input, so unlike an I/O error its message does not carry the path.
    EXPECT_EQ(refused.status.message().find(path), std::string::npos) << refused.status.message();
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

TEST(WriteResultTest, WholeFileReplacesAndReportsItsSize) {
  vntest::TempDir dir;
  const std::string path = dir.File("f");
  // Longer than what follows: if the old 64 bytes were not cut off, the file size below would not
  // be 3.
  ASSERT_TRUE(vntest::WriteFile(path, std::string(64, 'x')));
  const WriteResult r = Indexer::WriteWholeFile(path, "abc");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.bytes, 3u);
  EXPECT_EQ(std::filesystem::file_size(path), 3u);
  // Empty content is a success of 0 bytes. A failed write reports 0 bytes as well, so only ok()
  // tells the two apart.
  const WriteResult empty = Indexer::WriteWholeFile(path, "");
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty.bytes, 0u);
}

}  // namespace
