// The node location index is a choice that changes nothing in the output:
// in memory or in a file, run after run, the source is the same bytes.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "importer/osm_import.h"
#include "tests/support/source_dir.h"
#include "tests/support/temp_dir.h"

namespace {

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(LocationIndex, EveryIndexGivesTheSameSource) {
  vntest::TempDir dir;
  const std::string fixture = vntest::SourceDir() + "/tests/data/osm_fixture.osm";
  std::string first;
  for (const std::string& index :
       {std::string("flex_mem"), std::string("flex_mem"), std::string("sparse_mem_array"),
        "sparse_file_array," + dir.File("locations.bin"),
        "dense_file_array," + dir.File("dense.bin")}) {
    SCOPED_TRACE(index);
    Importer::ImportOptions options;
    ASSERT_TRUE(Importer::DefaultImportConfig("china", options.config).ok());
    options.locationIndex = index;
    const Importer::ImportSummary s =
        Importer::ImportOsmFile(fixture, dir.File("out.jsonl"), options);
    ASSERT_TRUE(s.ok) << s.error;
    const std::string source = Contents(dir.File("out.jsonl"));
    ASSERT_FALSE(source.empty());
    if (first.empty()) first = source;
    EXPECT_EQ(first, source);
  }
}

TEST(LocationIndex, AnUnknownIndexIsAFailure) {
  vntest::TempDir dir;
  Importer::ImportOptions options;
  ASSERT_TRUE(Importer::DefaultImportConfig("china", options.config).ok());
  options.locationIndex = "no_such_map";
  const Importer::ImportSummary s = Importer::ImportOsmFile(
      vntest::SourceDir() + "/tests/data/osm_fixture.osm", dir.File("out.jsonl"), options);
  EXPECT_FALSE(s.ok);
  EXPECT_NE(std::string::npos, s.error.find("no_such_map")) << s.error;
  EXPECT_FALSE(std::ifstream(dir.File("out.jsonl")).good());
}

}  // namespace
