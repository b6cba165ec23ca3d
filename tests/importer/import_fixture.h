// What the import tests set up alike: the names a directory holds (to tell
// that an import left nothing behind), the options of the shipped "china"
// configuration, and imports that must write the same source every time.
#ifndef VN_TESTS_IMPORTER_IMPORT_FIXTURE_H_
#define VN_TESTS_IMPORTER_IMPORT_FIXTURE_H_

#include <dirent.h>

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "importer/osm_import.h"
#include "tests/support/file_bytes.h"

namespace vntest {

// The names of the entries of `dir`; none when it cannot be read.
inline std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    ::closedir(d);
  }
  return names;
}

// `options` with the shipped "china" import configuration; false when it
// cannot be read.
inline bool WithChinaConfig(Importer::ImportOptions& options) {
  return Importer::DefaultImportConfig("china", options.config).ok();
}

// Imports whose sources must be the same bytes: the first kept, each later
// one compared with it. Import fails fatally (ASSERT_NO_FATAL_FAILURE)
// when an import fails or writes nothing.
class SameSource {
 public:
  void Import(const std::string& input, const std::string& output,
              const Importer::ImportOptions& options) {
    const Importer::ImportSummary s = Importer::ImportOsmFile(input, output, options);
    ASSERT_TRUE(s.ok) << s.error;
    const std::string source = ReadAll(output);
    ASSERT_FALSE(source.empty());
    if (first_.empty()) first_ = source;
    EXPECT_EQ(first_, source);
  }

 private:
  std::string first_;
};

}  // namespace vntest

#endif  // VN_TESTS_IMPORTER_IMPORT_FIXTURE_H_
