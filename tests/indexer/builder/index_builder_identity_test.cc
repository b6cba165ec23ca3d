// An index directory is the same, byte for byte, whatever the memory budget
// and the number of jobs of its build. For the builder fixture and for a
// source generated from it (3000 features, seed 7) every file with a
// checksum below (the character postings "ZW_chr.idx" among them) has
// exactly the bytes of that checksum, in every build. The full-pinyin files,
// the name texts ("X_txt.idx") and the page minima ("X_min.idx") have none:
// they are the same in every build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "indexer/builder/index_builder.h"
#include "indexer/builder/name_romaniser.h"
#include "indexer/builder/synthetic_source.h"
#include "indexset/index_set_manifest.h"
#include "tests/indexer/builder/index_builder_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

using Checksums = std::map<std::string, uint64_t>;

// FNV-1a, 64 bits.
uint64_t Checksum(const std::string& bytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

using vntest::ReadAll;

std::map<std::string, std::string> ReadDirectory(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& name : Query::EveryIndexFileName()) {
    files[name] = ReadAll(dir + "/" + name);
  }
  return files;
}

const Checksums kFixture = {
    {"Ada_POI.fid", 0x35a9748fd59520e0ull}, {"Ada_POI.qdx", 0x15ed548c39346f36ull},
    {"Ada_PY.pad", 0x8ceaa24f04daa96full},  {"Ada_PY_sfx.idx", 0xe76aa6d28b70b778ull},
    {"ENG.pad", 0xe838c7649c698e26ull},     {"ENG_sfx.idx", 0x8f177487934ff9a0ull},
    {"PY.pad", 0xd4c523cf8ad372f8ull},      {"PY_sfx.idx", 0xa20028a7c381b6fbull},
    {"Poi_Ac.fid", 0xcc252f53db68ca28ull},  {"Poi_Ac.qdx", 0x5f1a666cb5f1e77dull},
    {"TL.pad", 0xd6d0bdc2ceef71abull},      {"TL_sfx.idx", 0xbdc6b281d3299075ull},
    {"ZW_chr.idx", 0x75fcd9b812748954ull},  {"ZW_sfx.idx", 0x3fed29cd9c3b8ab9ull},
    {"enm.rnk", 0xc0bf4b97a6768bf8ull},     {"exrd.rnk", 0xe85f660c9da75e9aull},
    {"name.rnk", 0x1a6e02b0f6cd9617ull},    {"query.ada", 0x46528f6c8de7500aull},
    {"xrd.rnk", 0x3006946961edabe0ull},
};

const Checksums kGenerated = {
    {"Ada_POI.fid", 0x35a9748fd59520e0ull}, {"Ada_POI.qdx", 0x15ed548c39346f36ull},
    {"Ada_PY.pad", 0x8ceaa24f04daa96full},  {"Ada_PY_sfx.idx", 0xe76aa6d28b70b778ull},
    {"ENG.pad", 0x3c0bc69cf838bca0ull},     {"ENG_sfx.idx", 0x21fd2ed05feabaf7ull},
    {"PY.pad", 0x0c4f9d71f0048495ull},      {"PY_sfx.idx", 0x503f1b0694179227ull},
    {"Poi_Ac.fid", 0xf074ad07502161d4ull},  {"Poi_Ac.qdx", 0x7c21fc2d4cc7d713ull},
    {"TL.pad", 0x2133ff853e49880aull},      {"TL_sfx.idx", 0xebe10b06af21e43dull},
    {"ZW_chr.idx", 0x11f07e837fa02c91ull},  {"ZW_sfx.idx", 0xf34508aa31b27f6eull},
    {"enm.rnk", 0xafd113634f4e20c1ull},     {"exrd.rnk", 0x41277e6a69757cb0ull},
    {"name.rnk", 0xccb07395ce0e64e6ull},    {"query.ada", 0x46528f6c8de7500aull},
    {"xrd.rnk", 0x4e25892a5a45f941ull},
};

std::string GeneratedSource() {
  std::ostringstream out;
  Indexer::SyntheticResult r =
      Indexer::WriteSyntheticSourceFromText(vntest::BuilderFixtureText(), 3000, 7, out);
  EXPECT_TRUE(r.ok) << r.error;
  return out.str();
}

struct Setting {
  uint64_t memoryBudget;
  uint32_t jobs;
};

// Budgets down to the least accepted force the sorts of the larger
// indexes into many runs and the feature records into scratch files (a
// quarter of the budget is theirs); 1 job runs every stage in turn.
const Setting kSettings[] = {
    {Indexer::kDefaultMemoryBudget, 1}, {Indexer::kDefaultMemoryBudget, 4},
    {Indexer::kMinMemoryBudget, 1},     {Indexer::kMinMemoryBudget, 4},
    {Indexer::kMinMemoryBudget * 4, 3}, {Indexer::kDefaultMemoryBudget, 0},
};

// `minRunsAtLeastBudget`: sorted runs the least budget must force;
// `spills`: whether it must send the pads' deep suffixes and the map data
// string tables to files.
void ExpectSameFiles(const std::string& source, const Checksums& expected,
                     uint64_t minRunsAtLeastBudget, bool spills) {
  vntest::TempDir dir;
  // The files without a checksum: the same in every build as in the first.
  std::map<std::string, std::string> firstBuilt;
  for (const Setting& s : kSettings) {
    SCOPED_TRACE("budget " + std::to_string(s.memoryBudget) + ", jobs " + std::to_string(s.jobs));
    Indexer::BuildOptions options;
    options.memoryBudget = s.memoryBudget;
    options.jobs = s.jobs;
    Indexer::BuildSummary summary =
        Indexer::BuildIndexDirectoryFromText(source, dir.File("out"), options);
    ASSERT_TRUE(summary.ok) << summary.error;
    if (s.memoryBudget == Indexer::kMinMemoryBudget) {
      EXPECT_GE(summary.sortedRuns, minRunsAtLeastBudget);
    } else if (s.memoryBudget == Indexer::kDefaultMemoryBudget) {
      EXPECT_EQ(summary.sortedRuns, 0u);
    }
    // Both sources' records pass 16 KB, a quarter of the least budget.
    if (s.memoryBudget == Indexer::kMinMemoryBudget) {
      EXPECT_GT(summary.spilledRecordBytes, 0u);
    } else if (s.memoryBudget == Indexer::kDefaultMemoryBudget) {
      EXPECT_EQ(summary.spilledRecordBytes, 0u);
    }
    if (s.memoryBudget == Indexer::kMinMemoryBudget) {
      EXPECT_EQ(summary.deepSuffixBytes > 0, spills);
    } else if (s.memoryBudget == Indexer::kDefaultMemoryBudget) {
      EXPECT_EQ(summary.deepSuffixBytes, 0u);
    }
    // So do the map data string tables.
    if (s.memoryBudget == Indexer::kMinMemoryBudget) {
      EXPECT_EQ(summary.stringBytesSpilled > 0, spills);
    } else if (s.memoryBudget == Indexer::kDefaultMemoryBudget) {
      EXPECT_EQ(summary.stringBytesSpilled, 0u);
    }
    // Nothing else is left in it (the sorted runs and scratch files are
    // gone), nor beside it.
    size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.File("out"))) {
      (void)e;
      ++entries;
    }
    // Besides the files with a checksum: the full-pinyin files, the areas'
    // Chinese-character and English files, the name texts, the page
    // minima, the term followers (of the root and of the areas) and the range
    // keys.
    size_t unchecked = Query::GroupFileNames(Query::FileGroup::kFullPinyin).size() +
                       Query::GroupFileNames(Query::FileGroup::kAreaNames).size();
    for (const std::string& name : Query::EveryIndexFileName()) {
      const bool texts = name.size() > 8 && name.compare(name.size() - 8, 8, "_txt.idx") == 0;
      const bool minima = name.size() > 8 && name.compare(name.size() - 8, 8, "_min.idx") == 0;
      const bool next = name.size() > 8 && (name.compare(name.size() - 8, 8, "_nxt.idx") == 0 ||
                                            name.compare(name.size() - 8, 8, "_anx.idx") == 0);
      const bool ranges = name.size() > 8 && name.compare(name.size() - 8, 8, "_rng.idx") == 0;
      unchecked += texts || minima || next || ranges;
    }
    EXPECT_EQ(entries, expected.size() + unchecked);
    size_t besides = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      besides += e.path().filename() != "out";
    }
    EXPECT_EQ(besides, 0u);
    std::map<std::string, std::string> files = ReadDirectory(dir.File("out"));
    ASSERT_EQ(files.size(), expected.size() + unchecked);
    for (const auto& f : files) {
      if (expected.count(f.first) != 0) {
        EXPECT_EQ(Checksum(f.second), expected.at(f.first)) << f.first;
      } else if (firstBuilt.count(f.first) == 0) {
        EXPECT_FALSE(f.second.empty()) << f.first;
        firstBuilt[f.first] = f.second;
      } else {
        EXPECT_TRUE(f.second == firstBuilt[f.first]) << f.first;
      }
    }
  }
}

TEST(IndexBuilderIdentity, FixtureFilesAreTheSameForEveryBudgetAndJobCount) {
  ExpectSameFiles(vntest::BuilderFixtureText(), kFixture, 0, false);
}

TEST(IndexBuilderIdentity, GeneratedSourceFilesAreTheSameForEveryBudgetAndJobCount) {
  ExpectSameFiles(GeneratedSource(), kGenerated, 20, true);
}

TEST(IndexBuilderIdentity, DerivedTextsAreTheSameForEveryJobCount) {
  if (!Indexer::RomaniserAvailable()) GTEST_SKIP() << "built without ICU";
  // The generated source without any pinyin, English names derived too.
  std::istringstream lines(GeneratedSource());
  std::string source;
  for (std::string line; std::getline(lines, line);) {
    nlohmann::json j = nlohmann::json::parse(line);
    j.erase("pinyin");
    j.erase("english");
    if (j.contains("attributes")) {
      for (const char* key : {"pnm", "pxrd", "ENM", "exrd"}) j["attributes"].erase(key);
    }
    source += j.dump() + "\n";
  }
  vntest::TempDir dir;
  std::map<std::string, std::string> first;
  for (uint32_t jobs : {1u, 4u, 0u, 1u}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    Indexer::BuildOptions options;
    options.jobs = jobs;
    options.config.deriveEnglish = true;
    Indexer::BuildSummary summary =
        Indexer::BuildIndexDirectoryFromText(source, dir.File("out"), options);
    ASSERT_TRUE(summary.ok) << summary.error;
    EXPECT_GT(summary.derivedPinyin, 1000u);
    EXPECT_GT(summary.derivedEnglish, 1000u);
    std::map<std::string, std::string> files = ReadDirectory(dir.File("out"));
    if (first.empty()) first = files;
    for (const auto& f : files) EXPECT_TRUE(f.second == first[f.first]) << f.first;
  }
}

TEST(IndexBuilderIdentity, TooSmallABudgetIsRefused) {
  vntest::TempDir dir;
  Indexer::BuildOptions options;
  options.memoryBudget = Indexer::kMinMemoryBudget - 1;
  Indexer::BuildSummary s =
      Indexer::BuildIndexDirectoryFromText(vntest::BuilderFixtureText(), dir.File("out"), options);
  EXPECT_FALSE(s.ok);
  EXPECT_NE(s.error.find("memory budget"), std::string::npos) << s.error;
}

}  // namespace
