// Time and file reads per keystroke of keypad searches through the exported
// functions of libvnsearch.so, on an index built from a JSON Lines source
// (the builder fixture unless VN_BENCH_SOURCE names another, e.g. a
// prepared sample). The builder is linked to build that index only.
//
//   cmake -B build-bench -DVN_BUILD_BENCH=ON && cmake --build build-bench
//   VN_SOURCE_DIR=$PWD build-bench/bench/keystroke_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "indexer/builder/index_builder.h"
#include "indexset/index_set_manifest.h"
#include "velnar/vnsearch.h"

namespace {

struct BenchIndex {
  BenchIndex() {
    const char* source = std::getenv("VN_BENCH_SOURCE");
    const char* base = std::getenv("VN_SOURCE_DIR");
    std::string path = source != nullptr
                           ? source
                           : std::string(base ? base : ".") + "/tests/data/builder_fixture.jsonl";
    char pattern[] = "/tmp/vnbench-XXXXXX";
    const char* made = mkdtemp(pattern);
    dir = std::string(made ? made : "/tmp") + "/index";
    Indexer::BuildOptions options;
    ok = Indexer::BuildIndexDirectoryFromFile(path, dir, options).ok;
  }
  std::string dir;
  bool ok = false;
};

// Read system calls of this process so far (the library's file block
// reads, counted from outside it).
double ReadCalls() {
  std::ifstream io("/proc/self/io");
  for (std::string line; std::getline(io, line);)
    if (line.compare(0, 6, "syscr:") == 0) return std::stod(line.substr(6));
  return 0;
}

BenchIndex& Index() {
  static BenchIndex index;
  return index;
}

void* StartSearch(VN_SearchStatusType type, int inputMethod) {
  void* h = Velnar::VNSearchCreate();
  Velnar::SEARCH_SETTING s;
  std::memset(&s, 0, sizeof s);
  std::snprintf(s.indexPath, sizeof s.indexPath, "%s", Index().dir.c_str());
  std::snprintf(s.mapPath, sizeof s.mapPath, "%s/%s", Index().dir.c_str(),
                Query::FileName(Query::IndexFile::kPoiMapData));
  s.inputMethod = inputMethod;
  s.maxResults = 20;
  Velnar::VNSearchSetSetting(h, s);
  Velnar::VNSearchSetCountryID(h, 0);
  Velnar::VNSearchSetPOICategory(h, 1);
  Velnar::VNSearchSetType(h, type);
  unsigned r = 0, n = 0;
  Velnar::VNSearchStartAdvanced(h, r, n);
  return h;
}

// One keystroke: a Step with the keyword typed so far.
void BM_Keystroke(benchmark::State& state, VN_SearchStatusType type, int inputMethod,
                  std::u16string keyword) {
  if (!Index().ok) {
    state.SkipWithError("the index did not build");
    return;
  }
  void* h = StartSearch(type, inputMethod);
  unsigned r = 0, n = 0;
  const double readsBefore = ReadCalls();
  for (auto _ : state) {
    std::u16string k = keyword;
    benchmark::DoNotOptimize(Velnar::VNSearchStep(h, &k[0], r, n));
  }
  state.counters["matches"] = r;
  // Read calls per keystroke (index, pad, area data and rank files).
  state.counters["reads"] =
      benchmark::Counter(ReadCalls() - readsBefore, benchmark::Counter::kAvgIterations);
  Velnar::VNSearchDestroy(h);
}

BENCHMARK_CAPTURE(BM_Keystroke, road_pinyin_pad, VN_SEARCH_ROAD, 1, std::u16string(u"CA"));
BENCHMARK_CAPTURE(BM_Keystroke, road_pinyin_cache, VN_SEARCH_ROAD, 1, std::u16string(u"CAJ"));
BENCHMARK_CAPTURE(BM_Keystroke, road_hanzi_count, VN_SEARCH_ROAD, 0, std::u16string(u"长安"));
BENCHMARK_CAPTURE(BM_Keystroke, poi_english, VN_SEARCH_POI, 2, std::u16string(u"HOT"));
// Full pinyin: a keyword the pad holds, and one past its depth (from a
// later syllable), answered from the suffix arrays.
BENCHMARK_CAPTURE(BM_Keystroke, road_fullpinyin_pad, VN_SEARCH_ROAD, 3, std::u16string(u"JIE"));
BENCHMARK_CAPTURE(BM_Keystroke, road_fullpinyin_deep, VN_SEARCH_ROAD, 3, std::u16string(u"DAJIE"));

// Delivering every result record of one search.
void BM_GetResult(benchmark::State& state) {
  if (!Index().ok) {
    state.SkipWithError("the index did not build");
    return;
  }
  void* h = StartSearch(VN_SEARCH_POI, 1);
  static Velnar::SearchResult results[200];
  for (auto _ : state) benchmark::DoNotOptimize(Velnar::VNSearchGetResult(h, results));
  Velnar::VNSearchDestroy(h);
}
BENCHMARK(BM_GetResult);

}  // namespace

BENCHMARK_MAIN();
