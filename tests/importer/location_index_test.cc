// The node location index is a choice that changes nothing in the output:
// in memory or in a file, run after run, the source is the same bytes.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "importer/osm_import.h"
#include "tests/importer/import_fixture.h"
#include "tests/support/source_dir.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(LocationIndex, EveryIndexGivesTheSameSource) {
  vntest::TempDir dir;
  const std::string fixture = vntest::SourceDir() + "/tests/data/osm_fixture.osm";
  vntest::SameSource sources;
  for (const std::string& index :
       {std::string("flex_mem"), std::string("flex_mem"), std::string("sparse_mem_array"),
        "sparse_file_array," + dir.File("locations.bin"),
        "dense_file_array," + dir.File("dense.bin")}) {
    SCOPED_TRACE(index);
    Importer::ImportOptions options;
    ASSERT_TRUE(vntest::WithChinaConfig(options));
    options.locationIndex = index;
    ASSERT_NO_FATAL_FAILURE(sources.Import(fixture, dir.File("out.jsonl"), options));
  }
}

TEST(LocationIndex, AnUnknownIndexIsAFailure) {
  vntest::TempDir dir;
  Importer::ImportOptions options;
  ASSERT_TRUE(vntest::WithChinaConfig(options));
  options.locationIndex = "no_such_map";
  const Importer::ImportSummary s = Importer::ImportOsmFile(
      vntest::SourceDir() + "/tests/data/osm_fixture.osm", dir.File("out.jsonl"), options);
  EXPECT_FALSE(s.ok);
  EXPECT_NE(std::string::npos, s.error.find("no_such_map")) << s.error;
  EXPECT_FALSE(std::ifstream(dir.File("out.jsonl")).good());
}

}  // namespace
