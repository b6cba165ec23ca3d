// The prepared sample sources (scripts/data/prepare.sh small DIR), built
// into index directories once per test suite, and the text rules of their
// indexes written out independently of the keyword generators, so that
// expected answers come from a scan of the source lines.
#ifndef VN_TESTS_QUERY_SAMPLE_DATA_FIXTURE_H_
#define VN_TESTS_QUERY_SAMPLE_DATA_FIXTURE_H_

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "indexer/build_config.h"
#include "indexer/index_builder.h"
#include "indexer/source_parser.h"
#include "tests/query/engine_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/typed_text_rules.h"

namespace vntest {

// VN_SAMPLE_DIR, or build-sample/ in the source tree (where scripts/test.sh
// prepares it).
inline std::string SampleDirectory() {
  if (const char* dir = std::getenv("VN_SAMPLE_DIR")) return dir;
  const char* base = std::getenv("VN_SOURCE_DIR");
  return std::string(base ? base : ".") + "/build-sample";
}

// One prepared sample ("china" or "world"): its source records and the
// index directory built from them with its configuration.
class SampleIndex {
 public:
  explicit SampleIndex(const std::string& name) {
    sourcePath = SampleDirectory() + "/" + name + ".jsonl";
    const std::string configPath = SampleDirectory() + "/" + name + ".config.json";
    present = std::ifstream(sourcePath).good() && std::ifstream(configPath).good();
    if (!present) return;
    read = Indexer::ReadSourceFile(sourcePath, true, source);
    Indexer::BuildOptions options;
    options.strict = true;
    // A small budget and several jobs: the files are the same as with the
    // defaults, so every answer checked here holds for such a build too.
    options.memoryBudget = 4 * Indexer::kMinMemoryBudget;
    options.jobs = 4;
    if (!Indexer::LoadBuildConfig(configPath, options.config, configError)) return;
    config = options.config;
    summary = Indexer::BuildIndexDirectoryFromFile(sourcePath, dir.File("index"), options);
  }
  std::string Directory() const { return dir.File("index"); }
  const char* Missing() const { return "run scripts/data/prepare.sh small build-sample first"; }

  bool present = false;
  std::string sourcePath;
  std::string configError;
  Indexer::BuildConfig config;
  TempDir dir;
  Indexer::SourceReadResult read;
  Indexer::SourceData source;
  Indexer::BuildSummary summary;
};

inline std::string Attr(const Indexer::SourceFeature& f, const std::string& key) {
  for (const auto& a : f.attributes)
    if (a.key == key) return a.value;
  return "";
}

// A search text and the positions where a keyword may begin.
struct Text {
  std::u16string text;
  std::vector<bool> marks;
};

inline Text MarkAll(std::u16string t) { return {t, std::vector<bool>(t.size(), true)}; }

inline Text MarkFirst(std::u16string t) {
  Text x{t, std::vector<bool>(t.size(), false)};
  if (!t.empty()) x.marks[0] = true;
  return x;
}

inline Text MarkWords(std::u16string t) {
  Text x{t, std::vector<bool>(t.size(), false)};
  for (size_t i = 0; i < t.size(); ++i) x.marks[i] = i == 0 || (t[i] != u' ' && t[i - 1] == u' ');
  return x;
}

// The texts holding `key` at a marked position, and what may follow it;
// `entries` counts the marked positions that match.
inline unsigned Scan(const std::vector<Text>& texts, const std::u16string& key,
                     std::set<char16_t>* next = nullptr, std::vector<size_t>* hits = nullptr,
                     unsigned* entries = nullptr) {
  unsigned count = 0;
  if (entries != nullptr) *entries = 0;
  for (size_t n = 0; n < texts.size(); ++n) {
    const Text& t = texts[n];
    bool hit = false;
    for (size_t i = 0; i + key.size() <= t.text.size(); ++i) {
      if (!t.marks[i] || t.text.compare(i, key.size(), key) != 0) continue;
      hit = true;
      if (entries != nullptr) ++*entries;
      if (next != nullptr && i + key.size() < t.text.size()) next->insert(t.text[i + key.size()]);
    }
    count += hit;
    if (hit && hits != nullptr) hits->push_back(n);
  }
  return count;
}

}  // namespace vntest

#endif  // VN_TESTS_QUERY_SAMPLE_DATA_FIXTURE_H_
