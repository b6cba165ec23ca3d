// An index directory built once from the builder fixture
// (tests/data/builder_fixture.jsonl), the fixture's records for computing
// expected answers, and helpers that drive a search instance only through
// the exported functions.
#ifndef VN_TESTS_QUERY_ENGINE_FIXTURE_H_
#define VN_TESTS_QUERY_ENGINE_FIXTURE_H_

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "indexer/builder/index_builder.h"
#include "indexer/builder/source_parser.h"
#include "platform/code_page.h"
#include "tests/support/source_dir.h"
#include "tests/support/temp_dir.h"
#include "velnar/vnsearch.h"

namespace vntest {

inline std::string FixturePath() { return SourceDir() + "/tests/data/builder_fixture.jsonl"; }

inline std::u16string Utf16(const std::string& utf8) {
  std::vector<char16_t> w(utf8.size() + 1);
  if (!MbyteToWchar(65001, utf8.c_str(), w.data(), static_cast<unsigned>(2 * w.size()))) return u"";
  return std::u16string(w.data());
}

// A UTF-8 text in the map data's code page (GBK).
inline std::string Gbk(const std::string& utf8) {
  std::u16string w = Utf16(utf8);
  std::vector<char> b(2 * w.size() + 2);
  if (!WcharToMbyte(936, w.c_str(), b.data(), static_cast<unsigned>(b.size()))) return "";
  return std::string(b.data());
}

class EngineIndex {
 public:
  EngineIndex() {
    Indexer::ReadSourceFile(FixturePath(), true, source);
    Indexer::BuildOptions options;
    options.strict = true;
    // A small budget and several jobs: the files are the same as with the
    // defaults, so every answer checked here holds for such a build too.
    options.memoryBudget = 4 * Indexer::kMinMemoryBudget;
    options.jobs = 4;
    summary = Indexer::BuildIndexDirectoryFromFile(FixturePath(), dir.File("index"), options);
  }
  std::string Directory() const { return dir.File("index"); }

  TempDir dir;
  Indexer::SourceData source;
  Indexer::BuildSummary summary;
};

// Settings naming the directory and its map data.
inline Velnar::SEARCH_SETTING SettingsFor(const std::string& directory, int inputMethod,
                                          int maxResults) {
  Velnar::SEARCH_SETTING s;
  std::memset(&s, 0, sizeof s);
  std::snprintf(s.indexPath, sizeof s.indexPath, "%s", directory.c_str());
  std::snprintf(s.mapPath, sizeof s.mapPath, "%s/Poi_Ac.qdx", directory.c_str());
  s.inputMethod = inputMethod;
  s.maxResults = maxResults;
  return s;
}

struct KeyAnswer {
  std::u16string next;
  unsigned resultCount = 0;
  unsigned nextCount = 0;
  bool isNull = true;
};

inline KeyAnswer Answer(const char16_t* next, unsigned resultCount, unsigned nextCount) {
  KeyAnswer a;
  a.isNull = next == nullptr;
  if (next != nullptr) a.next = next;
  a.resultCount = resultCount;
  a.nextCount = nextCount;
  return a;
}

inline KeyAnswer Start(void* h) {
  unsigned r = 0, n = 0;
  const char16_t* next = Velnar::VNSearchStartAdvanced(h, r, n);
  return Answer(next, r, n);
}

inline KeyAnswer Step(void* h, const std::u16string& keyword) {
  std::u16string k = keyword;
  unsigned r = 0, n = 0;
  const char16_t* next = Velnar::VNSearchStep(h, &k[0], r, n);
  return Answer(next, r, n);
}

}  // namespace vntest

#endif  // VN_TESTS_QUERY_ENGINE_FIXTURE_H_
