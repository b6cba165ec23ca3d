// vnsearch dump of a damaged pad file: every byte it prints lies inside the
// file; a header or keyword value that points past the end is reported as
// a fault of the file, with a failing exit.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/tool_runner.h"

namespace {

using vntest::FixtureIndex;
using vntest::RunTool;
using vntest::ToolRun;

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

TEST(VnsearchDump, APadCutOrPointingPastItsEndIsAFault) {
  ASSERT_FALSE(FixtureIndex().empty());
  const std::string pad = vntest::ReadAll(FixtureIndex() + "/PY.pad");
  ASSERT_GT(pad.size(), 64u);
  const uint32_t alphabet = vntest::U32At(pad, 8);
  ASSERT_GT(alphabet, 4u);
  vntest::TempDir dir;
  const std::string path = dir.File("PY.pad");

  WriteFile(path, pad);
  const ToolRun whole = RunTool({"dump", path});
  EXPECT_EQ(0, whole.exitCode) << whole.err;

  // Cut inside the alphabet: after the header (16 bytes) and two of its
  // characters, then one byte into the third.
  const struct {
    size_t size;
    uint64_t faultAt;
  } cuts[] = {{20, 20}, {21, 20}};
  for (const auto& cut : cuts) {
    SCOPED_TRACE(cut.size);
    WriteFile(path, pad.substr(0, cut.size));
    const ToolRun run = RunTool({"dump", path});
    EXPECT_EQ(1, run.exitCode);
    EXPECT_EQ("vnsearch dump: " + path + ": offset " + std::to_string(cut.faultAt) +
                  ": alphabet passes the end of the file\n",
              run.err);
    EXPECT_EQ(std::string::npos, run.out.find("cell area")) << "nothing past the alphabet";
  }

  // The file cut after its cell table and directories, before the values
  // the directories point at.
  std::string cut = pad;
  cut.resize(pad.size() - 1);
  WriteFile(path, cut);
  const ToolRun values = RunTool({"dump", "--limit", "100000", path});
  EXPECT_EQ(1, values.exitCode);
  EXPECT_NE(std::string::npos, values.err.find("passes the end of the file")) << values.err;
}

// A suffix index cut inside its header and an area data file whose names
// lie past its end are faults of the file, not a crash.
TEST(VnsearchDump, HeadersAndNamesPastTheEndAreFaults) {
  ASSERT_FALSE(FixtureIndex().empty());
  vntest::TempDir dir;
  const std::string index = vntest::ReadAll(FixtureIndex() + "/PY_sfx.idx");
  std::string areas = vntest::ReadAll(FixtureIndex() + "/query.ada");
  ASSERT_GT(index.size(), 296u);
  ASSERT_GT(areas.size(), 24u);
  vntest::PutU32At(areas, 8, 0xFFFFFF00u);  // the names' offset
  const struct {
    std::string name, bytes, fault;
  } cases[] = {
      {"PY_sfx.idx", index.substr(0, 100), "header passes the end of the file"},
      {"query.ada", areas, "area name passes the end of the file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    WriteFile(path, c.bytes);
    const ToolRun run = RunTool({"dump", path});
    EXPECT_EQ(1, run.exitCode);
    EXPECT_NE(std::string::npos, run.err.find(c.fault)) << run.err;
  }
}

}  // namespace
