// Faulty input: a clear message, no crash, and nothing written when the
// import fails (an earlier output stays as it was); records the importer
// cannot use are left out with a note while the rest is imported.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <osmium/io/any_input.hpp>
#include <osmium/io/any_output.hpp>

#include "importer/osm_import.h"
#include "tests/importer/import_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/source_dir.h"
#include "tests/support/temp_dir.h"

namespace {

Importer::ImportSummary Import(const std::string& input, const std::string& output,
                               const char* config = "generic") {
  Importer::ImportOptions options;
  EXPECT_TRUE(Importer::DefaultImportConfig(config, options.config).ok());
  return Importer::ImportOsmFile(input, output, options);
}

// A named cafe, so that a file whose boundary is left out still imports.
const char kCafe[] = "n1 v1 x8.5 y49.5 Tname=Cafe%20%Blau,amenity=cafe\n";
// A closed square of four nodes around the cafe.
const char kSquare[] =
    "n11 v1 x8 y49\nn12 v1 x9 y49\nn13 v1 x9 y50\nn14 v1 x8 y50\n"
    "w21 v1 Tboundary=administrative Nn11,n12,n13,n14,n11\n";

struct NoteCase {
  const char* what;
  std::string opl;
  const char* note;  // a part of the note the import gives
};

TEST(BadInput, UnusableBoundariesAreLeftOutWithANote) {
  const NoteCase cases[] = {
      {"a relation whose ways are missing",
       std::string(kCafe) +
           "r31 v1 Ttype=boundary,boundary=administrative,admin_level=4,name=Nord Mw98@outer,"
           "w99@outer\n",
       "relation 31 (Nord): 2 of its 2 members are not in the file: left out"},
      {"a boundary that does not close",
       std::string(kCafe) +
           "n11 v1 x8 y49\nn12 v1 x9 y49\nn13 v1 x9 y50\n"
           "w21 v1 Tboundary=administrative Nn11,n12,n13\n"
           "r31 v1 Ttype=boundary,boundary=administrative,admin_level=4,name=Nord Mw21@outer\n",
       "relation 31 (Nord): its ways do not close into rings: left out"},
      {"an admin_level the configuration does not map",
       std::string(kCafe) + kSquare +
           "r31 v1 Ttype=boundary,boundary=administrative,admin_level=3,name=Nord Mw21@outer\n",
       "boundary relation 31 (Nord): admin_level \"3\" has no area level in the configuration"},
      {"a boundary without a name",
       std::string(kCafe) + kSquare +
           "r31 v1 Ttype=boundary,boundary=administrative,admin_level=4 Mw21@outer\n",
       "boundary relation 31: no name: left out"},
  };
  for (const NoteCase& c : cases) {
    SCOPED_TRACE(c.what);
    vntest::TempDir dir;
    ASSERT_TRUE(vntest::WriteFile(dir.File("in.opl"), c.opl));
    const Importer::ImportSummary s = Import(dir.File("in.opl"), dir.File("out.jsonl"));
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(0u, s.counts.areas);
    EXPECT_EQ(1u, s.counts.poiNodes);
    ASSERT_EQ(1u, s.notes.size());
    EXPECT_NE(std::string::npos, s.notes[0].find(c.note)) << s.notes[0];
    EXPECT_EQ(std::string::npos, vntest::ReadAll(dir.File("out.jsonl")).find("\"area\""));
  }
}

TEST(BadInput, TextsTheMapDataCannotHoldAreLeftOutNotTheirFeatures) {
  // Code page 936 has no ö; a telephone text of 300 bytes is too long.
  vntest::TempDir dir;
  const std::string opl = "n1 v1 x8.5 y49.5 Tname=咖啡,amenity=cafe,name:en=Café%20%Größe,phone=" +
                          std::string(300, '1') + "\n";
  ASSERT_TRUE(vntest::WriteFile(dir.File("in.opl"), opl));
  const Importer::ImportSummary s = Import(dir.File("in.opl"), dir.File("out.jsonl"), "china");
  ASSERT_TRUE(s.ok) << s.error;
  ASSERT_EQ(1u, s.notes.size());
  EXPECT_NE(std::string::npos, s.notes[0].find("2 attribute texts")) << s.notes[0];
  EXPECT_EQ(
      "{\"type\":\"feature\",\"layer\":\"poi\",\"category\":\"P103\",\"name\":\"咖啡\","
      "\"admin\":0,\"lon\":8.5,\"lat\":49.5}\n",
      vntest::ReadAll(dir.File("out.jsonl")));
}

struct FailureCase {
  const char* what;
  std::string input;   // file name in the test's directory
  std::string bytes;   // written there first, unless empty
  const char* output;  // file name, in the test's directory
  const char* error;   // a part of the error
};

std::string TruncatedPbf(const std::string& dir) {
  // The fixture written as PBF, cut in the middle of its data.
  const std::string pbf = dir + "/whole.osm.pbf";
  {
    osmium::io::Reader reader{vntest::SourceDir() + "/tests/data/osm_fixture.osm"};
    osmium::io::Writer writer{pbf};
    while (osmium::memory::Buffer buffer = reader.read()) writer(std::move(buffer));
    writer.close();
    reader.close();
  }
  const std::string bytes = vntest::ReadAll(pbf);
  return bytes.substr(0, bytes.size() * 2 / 3);
}

TEST(BadInput, AFailedImportWritesNothing) {
  vntest::TempDir scratch;
  const FailureCase cases[] = {
      {"a truncated PBF file", "cut.osm.pbf", TruncatedPbf(scratch.path()), "out.jsonl",
       "cut.osm.pbf: damaged or truncated"},
      {"a missing input", "missing.osm", "", "out.jsonl", "missing.osm"},
      {"an input of no known format", "data.xyz", "<osm/>", "out.jsonl",
       "data.xyz: of no format the importer reads"},
      {"XML that is not OSM", "bad.osm", "<osm><node id=", "out.jsonl", "bad.osm: "},
      {"nothing to import", "empty.opl", "n1 v1 x8.5 y49.5\n", "out.jsonl",
       "no boundary, named road or point of interest"},
      {"an output in a missing directory", "in.opl", kCafe, "no/such/dir/out.jsonl",
       "cannot be written"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    vntest::TempDir dir;
    if (!c.bytes.empty()) {
      ASSERT_TRUE(vntest::WriteFile(dir.File(c.input), c.bytes));
    }
    // An earlier import's output, which a failed one leaves as it was.
    ASSERT_TRUE(vntest::WriteFile(dir.File("out.jsonl"), "earlier\n"));
    const std::set<std::string> before = vntest::Entries(dir.path());
    const Importer::ImportSummary s = Import(dir.File(c.input), dir.File(c.output));
    EXPECT_FALSE(s.ok);
    EXPECT_NE(std::string::npos, s.error.find(c.error)) << s.error;
    EXPECT_EQ(before, vntest::Entries(dir.path())) << "no file added, none left behind";
    EXPECT_EQ("earlier\n", vntest::ReadAll(dir.File("out.jsonl")));
  }
}

}  // namespace
