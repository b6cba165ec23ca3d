// The manifest against what uses it: the directory the builder writes from
// its fixture holds exactly the manifest's files (the optional ones only
// when the build writes them), the rows are consistent with each other and
// with the format pages, and the search's path records name only files of
// the manifest.
#include "indexset/index_set_manifest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "indexer/builder/index_builder.h"
#include "indexset/index_paths.h"
#include "tests/indexer/builder/index_builder_fixture.h"
#include "tests/support/source_dir.h"
#include "tests/support/temp_dir.h"

namespace {

using Query::FileFormat;
using Query::IndexFileRow;
using Query::kIndexSetManifest;

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

std::set<std::string> FilesIn(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.insert(e.path().filename().string());
  return names;
}

std::set<std::string> RowNames(bool withOptional) {
  std::set<std::string> names;
  for (const IndexFileRow& row : kIndexSetManifest) {
    if (withOptional || !row.optional) names.insert(row.name);
  }
  return names;
}

// A default build writes every file of the manifest; one that writes no
// name texts, page minima or range keys and whose Chinese-character generator leaves positions
// unmarked (so no character postings) writes exactly the required ones.
TEST(IndexSetManifest, ListsExactlyTheFilesTheBuilderWrites) {
  struct Case {
    const char* name;
    bool everyOptionalFile;
  };
  for (const Case& c : {Case{"default", true}, Case{"without optional files", false}}) {
    SCOPED_TRACE(c.name);
    vntest::TempDir dir;
    Indexer::BuildOptions options;
    if (!c.everyOptionalFile) {
      options.config.nameTexts = false;
      options.config.pageMinima = false;
      options.config.rangeKeys = false;
      options.config.hanzi = {"alpha-latin-digit-skip-space", "ENM", ""};
    }
    const Indexer::BuildSummary s = Indexer::BuildIndexDirectoryFromText(
        vntest::BuilderFixtureText(), dir.File("out"), options);
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(FilesIn(dir.File("out")), RowNames(c.everyOptionalFile));
  }
}

TEST(IndexSetManifest, RowsAgreeWithTheirFormatsAndWithEachOther) {
  std::set<std::string> names;
  for (const IndexFileRow& row : kIndexSetManifest) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(names.insert(row.name).second) << "named twice";
    const Query::FileFormatRow& format = Query::kFileFormats[static_cast<size_t>(row.format)];
    EXPECT_TRUE(EndsWith(row.name, format.ending));
    EXPECT_TRUE(std::filesystem::is_regular_file(vntest::SourceDir() + "/" + format.page));
    EXPECT_NE(std::string(row.role), "");
    EXPECT_NE(std::string(row.writer), "");
    EXPECT_NE(std::string(row.readers), "");
    // A suffix index, and only one, has a default generator.
    EXPECT_EQ(row.format == FileFormat::kSuffixIndex, std::string(row.generator) != "");
    // A group is lacked as a whole, so none of its files is optional on
    // its own.
    EXPECT_FALSE(row.group != Query::FileGroup::kNone && row.optional);
  }
  // Each suffix index's name texts are its name with the other ending, as
  // the search finds them beside it.
  const std::string index = Query::FormatEnding(FileFormat::kSuffixIndex);
  const std::string texts = Query::FormatEnding(FileFormat::kNameTexts);
  for (const IndexFileRow& row : kIndexSetManifest) {
    if (row.format != FileFormat::kSuffixIndex) continue;
    const std::string name = row.name;
    const std::string textsName = name.substr(0, name.size() - index.size()) + texts;
    EXPECT_TRUE(Query::IsIndexSetFile(textsName)) << textsName;
  }
  EXPECT_EQ(Query::EveryIndexFileName().size(), Query::kIndexFileCount);
  EXPECT_FALSE(Query::IsIndexSetFile("notes.txt"));
}

// Every entry of every path record is the directory and a required file
// of the manifest, the directory alone, or empty.
TEST(IndexSetManifest, PathRecordsNameOnlyRequiredFiles) {
  using Builder = Query::IndexPaths& (*)(const char*, Query::IndexPaths&, size_t);
  const Builder builders[] = {
      Query::BuildIndexPaths,     Query::BuildHanziPaths,
      Query::BuildPinyinPaths,    Query::BuildFullPinyinPaths,
      Query::BuildEnglishPaths,   Query::BuildTelephonePaths,
      Query::BuildCrossroadPaths, Query::BuildEnglishCrossroadPaths,
      Query::BuildAreaPoiPaths,   Query::BuildAreaFullPinyinPaths,
      Query::BuildAreaHanziPaths, Query::BuildAreaEnglishPaths,
  };
  const std::set<std::string> required = RowNames(false);
  const std::string dir = std::string("d") + Query::kPathSeparator;
  for (Builder build : builders) {
    Query::IndexPaths paths;
    build("d", paths, Query::kDirectoryFieldSize);
    for (const char* entry : {paths.mapFile, paths.featureIndexFile, paths.areaDataFile,
                              paths.suffixIndexFile, paths.rankFile, paths.padFile}) {
      const std::string e = entry;
      if (e.empty() || e == dir) continue;
      ASSERT_EQ(e.compare(0, dir.size(), dir), 0) << e;
      EXPECT_EQ(required.count(e.substr(dir.size())), 1u) << e;
    }
  }
}

}  // namespace
