// An import's output does not depend on how it keeps to its memory: the
// node locations in memory or in a file, the road way nodes sorted in
// memory or in many runs on disk, the lines made on one thread or several
// give the same bytes; and the temporary
// directory is gone after the import, whether it succeeded or failed.
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "importer/osm_import.h"
#include "tests/importer/import_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/source_dir.h"
#include "tests/support/temp_dir.h"

namespace {

// Two districts side by side, each with a grid of `k` rows ("RowN") and
// `k` columns ("ColN") split into ways of two blocks, and a restaurant
// at every crossing of the western one.
struct Grid {
  int k = 6;
  std::string Opl() const {
    std::ostringstream o;
    // Boundary corners: ids 1-8; crossings from 100.
    const double west[2] = {100.0, 101.0};
    for (int d = 0; d < 2; ++d) {
      const double x0 = west[d], x1 = west[d] + 1.0;
      const int b = 1 + 4 * d;
      o << "n" << b << " x" << x0 << " y30\n"
        << "n" << b + 1 << " x" << x1 << " y30\n"
        << "n" << b + 2 << " x" << x1 << " y31\n"
        << "n" << b + 3 << " x" << x0 << " y31\n";
    }
    for (int d = 0; d < 2; ++d)
      for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) {
          o << "n" << Crossing(d, i, j) << " x" << west[d] + 0.1 + 0.8 * j / (k - 1) << " y"
            << 30.1 + 0.8 * i / (k - 1);
          if (d == 0) o << " Tamenity=restaurant,name=Food" << i << "x" << j;
          o << "\n";
        }
    int way = 100;
    for (int d = 0; d < 2; ++d) {
      const int b = 1 + 4 * d;
      o << "w" << 1 + d << " Nn" << b << ",n" << b + 1 << ",n" << b + 2 << ",n" << b + 3 << ",n"
        << b << "\n";
    }
    for (int d = 0; d < 2; ++d) {
      for (int column = 0; column < 2; ++column)
        for (int line = 0; line < k; ++line)
          for (int start = 0; start + 1 < k; start += 2) {
            o << "w" << way++ << " Thighway=residential,name=" << (column ? "Col" : "Row") << line
              << " N";
            for (int c = start; c <= std::min(start + 2, k - 1); ++c) {
              o << (c == start ? "" : ",") << "n"
                << (column ? Crossing(d, c, line) : Crossing(d, line, c));
            }
            o << "\n";
          }
    }
    for (int d = 0; d < 2; ++d) {
      o << "r" << 1 + d << " Ttype=boundary,boundary=administrative,admin_level=4,name=District"
        << d << " Mw" << 1 + d << "@outer\n";
    }
    return o.str();
  }
  int Crossing(int d, int i, int j) const { return 100 + (d * k + i) * k + j; }
};

int CountLines(const std::string& text, const std::string& piece) {
  int n = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) n += line.find(piece) != std::string::npos;
  return n;
}

struct Way {
  const char* what;
  std::string index;  // --locations; empty: chosen by the budget
  uint64_t budget;
  unsigned jobs;  // threads that make the lines
};

// `locations`: a file of the caller's for the index, new for each import.
std::vector<Way> Ways(const std::string& locations) {
  return {{"default budget, one thread", "", uint64_t{1} << 30, 1},
          {"a budget of a byte: locations and road nodes on disk", "", 1, 3},
          {"locations in memory, road nodes on disk", "flex_mem", 1, 0},
          {"a file of its own", "sparse_file_array," + locations, 1 << 20, 7}};
}

TEST(ImportBudget, EveryWayOfKeepingToTheBudgetGivesTheSameSource) {
  vntest::TempDir dir;
  const Grid grid;
  ASSERT_TRUE(vntest::WriteFile(dir.File("grid.opl"), grid.Opl()));
  for (const std::string& input :
       {vntest::SourceDir() + "/tests/data/osm_fixture.osm", dir.File("grid.opl")}) {
    SCOPED_TRACE(input);
    vntest::SameSource sources;
    vntest::TempDir own;
    for (const Way& w : Ways(own.File("locations"))) {
      SCOPED_TRACE(w.what);
      vntest::TempDir out;
      Importer::ImportOptions options;
      ASSERT_TRUE(vntest::WithChinaConfig(options));
      options.locationIndex = w.index;
      options.memoryBudget = w.budget;
      options.jobs = w.jobs;
      ASSERT_NO_FATAL_FAILURE(sources.Import(input, out.File("out.jsonl"), options));
      // Only the outputs are left.
      EXPECT_EQ((std::set<std::string>{"out.jsonl", "out.config.json"}),
                vntest::Entries(out.path()));
    }
  }
}

TEST(ImportBudget, TheGridsRoadsAndCrossroadsAreThoseItWasDrawnWith) {
  vntest::TempDir dir;
  const Grid grid;
  ASSERT_TRUE(vntest::WriteFile(dir.File("grid.opl"), grid.Opl()));
  Importer::ImportOptions options;
  ASSERT_TRUE(vntest::WithChinaConfig(options));
  options.memoryBudget = 1;
  const Importer::ImportSummary s =
      Importer::ImportOsmFile(dir.File("grid.opl"), dir.File("out.jsonl"), options);
  ASSERT_TRUE(s.ok) << s.error;
  const std::string source = vntest::ReadAll(dir.File("out.jsonl"));
  // Each line of each district is one road; each crossing one crossroad
  // (a record on each road); a point of interest at each western crossing.
  const int k = grid.k;
  EXPECT_EQ(2 * 2 * k, CountLines(source, "\"layer\":\"road\""));
  EXPECT_EQ(2 * 2 * k * k, CountLines(source, "\"layer\":\"crossroad\""));
  EXPECT_EQ(k * k, CountLines(source, "\"layer\":\"poi\""));
  EXPECT_EQ(2, CountLines(source, "\"type\":\"area\""));
}

TEST(ImportBudget, AFailedImportLeavesNothingBehind) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"nothing to import", "n1 x1 y2\nn2 x1 y3\nw1 Nn1,n2\n"},
      {"a way before its nodes are known",
       "w1 Thighway=residential,name=A Nn1,n2\nn1 x1 y2\n"
       "q\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vntest::TempDir in, out;
    ASSERT_TRUE(vntest::WriteFile(in.File("in.opl"), c.text));
    Importer::ImportOptions options;
    ASSERT_TRUE(vntest::WithChinaConfig(options));
    options.memoryBudget = 1;  // the temporary directory holds the locations too
    const Importer::ImportSummary s =
        Importer::ImportOsmFile(in.File("in.opl"), out.File("out.jsonl"), options);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(std::set<std::string>{}, vntest::Entries(out.path()));
  }
}

TEST(ImportBudget, ThreadsByTheBudgetAndTheCores) {
  const uint64_t mib = uint64_t{1} << 20;
  const struct {
    uint64_t budget;
    unsigned cores, jobs;
  } cases[] = {{1, 8, 1},          {256 * mib, 8, 1},         {1024 * mib, 8, 4},
               {1024 * mib, 2, 2}, {64 * 1024 * mib, 15, 15}, {1024 * mib, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.budget) + " bytes, " + std::to_string(c.cores) + " cores");
    EXPECT_EQ(c.jobs, Importer::DefaultJobs(c.budget, c.cores));
  }
}

TEST(ImportBudget, LargeFilesKeepTheirNodeLocationsOnDisk) {
  const uint64_t gib = uint64_t{1} << 30;
  const struct {
    uint64_t bytes;
    const char* format;
    bool compressed;
    uint64_t budget;
    bool onDisk;
  } cases[] = {
      {1 << 20, "pbf", false, gib, false},
      {2 * gib, "pbf", false, gib, true},
      {2 * gib, "pbf", false, 64 * gib, false},
      {gib / 2, "xml", false, gib, false},
      {gib, "xml", true, gib, true},
      {1 << 20, "opl", false, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.bytes) + " " + c.format);
    EXPECT_EQ(c.onDisk,
              Importer::PlanImport(c.bytes, c.format, c.compressed, c.budget).locationsOnDisk);
  }
}

}  // namespace
