// Two builds of the builder fixture of the same layout, the second with
// 东来顺饭庄 renamed 东来福饭庄 (and its pinyin DongLaiShun.. DongLaiFu..),
// and a directory holding the second's core files with the first's
// optional files, as a deploy that copies only the core files over an old
// directory leaves it.
#ifndef VN_TESTS_SUPPORT_MIXED_BUILDS_H_
#define VN_TESTS_SUPPORT_MIXED_BUILDS_H_

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "indexer/builder/index_builder.h"
#include "indexset/index_set_manifest.h"
#include "tests/support/source_dir.h"

namespace vntest {

inline std::string ReplacedAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Builds both into `oldDir` and `mixedDir` and copies the old build's
// optional files into the mixed one; answers how many were copied (0 when
// a build failed).
inline size_t BuildMixedDirectory(const std::string& oldDir, const std::string& mixedDir) {
  std::ifstream in(SourceDir() + "/tests/data/builder_fixture.jsonl");
  std::stringstream fixture;
  fixture << in.rdbuf();
  const std::string renamed = ReplacedAll(ReplacedAll(fixture.str(), "东来顺饭庄", "东来福饭庄"),
                                          "DongLaiShun", "DongLaiFu");
  if (renamed == fixture.str()) return 0;
  const Indexer::BuildOptions options;
  if (!Indexer::BuildIndexDirectoryFromText(fixture.str(), oldDir, options).ok ||
      !Indexer::BuildIndexDirectoryFromText(renamed, mixedDir, options).ok)
    return 0;
  size_t copied = 0;
  for (const std::string& name : Query::OptionalIndexFileNames()) {
    const std::string from = oldDir + "/" + name;
    if (!std::filesystem::exists(from)) continue;
    std::filesystem::copy_file(from, mixedDir + "/" + name,
                               std::filesystem::copy_options::overwrite_existing);
    ++copied;
  }
  return copied;
}

}  // namespace vntest

#endif  // VN_TESTS_SUPPORT_MIXED_BUILDS_H_
