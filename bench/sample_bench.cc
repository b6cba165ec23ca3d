// Keystroke, result and position-search latency of the library on a
// prepared sample, with SQLite FTS5 (trigram) and a brute-force scan asked
// the same questions in the same run.
//
//   VN_BENCH_SAMPLE=build-sample VN_BENCH_INDEX=DIR VN_BENCH_LABEL=small
//   VN_BENCH_OUT=OUTDIR build-bench-rel/bench/sample_bench   (one command line)
//
// VN_BENCH_INDEX holds china-index/ and world-index/ built from the
// sample's sources. Besides Google Benchmark's output it writes, to
// VN_BENCH_OUT: keystroke-LABEL.md (the tables), length-LABEL.dat (median
// latency by keyword length, for the plot), length-case-LABEL.txt (median
// and 99th percentile of this library by search and keyword length) and
// keys-LABEL-SAMPLE.txt (the keywords typed, for search_process).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/alternatives.h"
#include "bench/bench_cases.h"
#include "bench/typed_texts.h"
#include "indexer/source_parser.h"
#include "mapdata/data_reader.h"
#include "platform/event.h"
#include "velnar/vnsearch.h"

namespace vnbench {
namespace {

using Clock = std::chrono::steady_clock;

std::string Env(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != 0 ? v : fallback;
}

double Micros(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::micro>(b - a).count();
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
  return v[k];
}

struct Sample {
  std::string name;  // china, world
  std::string indexDir;
  std::vector<SearchCase> cases;
};

// One keystroke measured: its keyword length, its sequence and its time.
struct Key {
  size_t length;
  size_t sequence;
  double us;
};

struct Store {
  std::map<std::string, std::vector<Key>> keys;  // "sample/case/engine"
  std::map<std::string, double> reads;           // "sample/case": file reads per keystroke
  std::vector<std::string> lines;                 // result and position rows
};
Store& Results() {
  static Store s;
  return s;
}

size_t altSequences = 40;

void Summarise(benchmark::State& state, const std::vector<Key>& keys) {
  std::vector<double> us;
  double total = 0;
  for (const Key& k : keys) {
    us.push_back(k.us);
    total += k.us;
  }
  state.SetIterationTime(total / 1e6);
  state.counters["keys"] = static_cast<double>(keys.size());
  state.counters["p50_us"] = Percentile(us, 0.5);
  state.counters["p99_us"] = Percentile(us, 0.99);
}

void LibraryKeystrokes(benchmark::State& state, const Sample* s, const SearchCase* c) {
  for (auto _ : state) {
    void* h = OpenSearch(s->indexDir, *c, 20);
    std::vector<Key> keys;
    const uint64_t before = Query::Utility::FileDataReader::ReadCount();
    unsigned r = 0, n = 0;
    uint64_t matches = 0;
    for (size_t q = 0; q < c->sequences.size(); ++q) {
      Velnar::VNSearchStartAdvanced(h, r, n);
      for (size_t len = 1; len <= c->sequences[q].size(); ++len) {
        std::u16string k = c->sequences[q].substr(0, len);
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(Velnar::VNSearchStep(h, &k[0], r, n));
        const auto t1 = Clock::now();
        keys.push_back({len, q, Micros(t0, t1)});
        matches += r;
      }
    }
    const double reads = static_cast<double>(Query::Utility::FileDataReader::ReadCount() - before) /
                         static_cast<double>(std::max<size_t>(1, keys.size()));
    Velnar::VNSearchDestroy(h);
    Summarise(state, keys);
    state.counters["reads_per_key"] = reads;
    state.counters["matches_per_key"] = static_cast<double>(matches) / std::max<size_t>(1, keys.size());
    Results().reads[s->name + "/" + c->name] = reads;
    Results().keys[s->name + "/" + c->name + "/vnsearch"] = keys;
  }
}

template <typename Engine>
void AltKeystrokes(benchmark::State& state, const Sample* s, const SearchCase* c, const char* label) {
  Engine engine(c->texts);
  for (auto _ : state) {
    std::vector<Key> keys;
    for (size_t q = 0; q < std::min(altSequences, c->sequences.size()); ++q) {
      for (size_t len = 1; len <= c->sequences[q].size(); ++len) {
        const std::u16string k = c->sequences[q].substr(0, len);
        const auto t0 = Clock::now();
        AltAnswer a = engine.Ask(k, 20);
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(a.count);
        keys.push_back({len, q, Micros(t0, t1)});
      }
    }
    Summarise(state, keys);
    Results().keys[s->name + "/" + c->name + "/" + label] = keys;
  }
}

// GetResult of a page of `page` records after the first keys of a name.
void ResultPage(benchmark::State& state, const Sample* s, const SearchCase* c, int page) {
  static std::vector<Velnar::SearchResult> out(200);
  for (auto _ : state) {
    void* h = OpenSearch(s->indexDir, *c, page);
    std::vector<double> us;
    double delivered = 0, total = 0;
    const uint64_t before = Query::Utility::FileDataReader::ReadCount();
    const size_t n = std::min<size_t>(200, c->sequences.size());
    for (size_t q = 0; q < n; ++q) {
      unsigned r = 0, nc = 0;
      Velnar::VNSearchStartAdvanced(h, r, nc);
      std::u16string k = c->sequences[q].substr(0, 2);
      Velnar::VNSearchStep(h, &k[0], r, nc);
      const auto t0 = Clock::now();
      const short got = Velnar::VNSearchGetResult(h, out.data());
      const auto t1 = Clock::now();
      us.push_back(Micros(t0, t1));
      total += us.back();
      delivered += got;
    }
    const double reads = static_cast<double>(Query::Utility::FileDataReader::ReadCount() - before) / n;
    Velnar::VNSearchDestroy(h);
    state.SetIterationTime(total / 1e6);
    state.counters["records"] = delivered / n;
    state.counters["p50_us"] = Percentile(us, 0.5);
    state.counters["p99_us"] = Percentile(us, 0.99);
    char line[256];
    std::snprintf(line, sizeof line, "| %s | %s | GetResult, page of %d | %.0f | %.1f | %.1f | %.0f |",
                  s->name.c_str(), c->name.c_str(), page, delivered / n, Percentile(us, 0.5) / 1000,
                  Percentile(us, 0.99) / 1000, reads);
    Results().lines.push_back(line);
  }
}

std::atomic<int> doneEvents{0};
void OnEvent(unsigned short code, void* data, void*) {
  if (code == 2050 && data == nullptr) ++doneEvents;
}
bool WaitDone(int target) {
  const auto end = Clock::now() + std::chrono::seconds(20);
  while (doneEvents.load() < target)
    if (Clock::now() > end) return false;
    else std::this_thread::yield();
  return true;
}

// Nearest (radius > 0) or nearby (radius 0, the ring listing and then one
// key) searches around the positions of the names of the case.
void Position(benchmark::State& state, const Sample* s, const SearchCase* c, int radius) {
  static std::vector<Velnar::SearchResult> out(200);
  for (auto _ : state) {
    std::vector<double> us;
    double found = 0, total = 0;
    const size_t n = std::min<size_t>(50, c->positions.size());
    for (size_t q = 0; q < n; ++q) {
      void* h = OpenSearch(s->indexDir, *c, 200);
      Velnar::VNSearchSetPos(h, c->positions[q]);
      Velnar::VNSearchSetType(h, radius > 0 ? VN_SEARCH_NEAREST : VN_SEARCH_NEARBY);
      const int target = doneEvents.load() + 1;
      const auto t0 = Clock::now();
      unsigned r = 0, nc = 0;
      if (radius > 0) Velnar::VNSearchLonlatNearestInfo(h, '0', radius, 200);
      else Velnar::VNSearchStartAdvanced(h, r, nc);
      const bool ok = WaitDone(target);
      const auto t1 = Clock::now();
      if (ok) {
        us.push_back(Micros(t0, t1));
        total += us.back();
        found += Velnar::VNSearchGetResult(h, out.data());
      }
      Velnar::VNSearchDestroy(h);
    }
    state.SetIterationTime(total / 1e6);
    state.counters["results"] = found / n;
    state.counters["p50_us"] = Percentile(us, 0.5);
    char line[256];
    std::snprintf(line, sizeof line, "| %s | %s | %s | %.0f | %.1f | %.1f | |", s->name.c_str(),
                  c->name.c_str(),
                  radius > 0 ? ("nearest, " + std::to_string(radius) + " m").c_str() : "nearby listing",
                  found / n, Percentile(us, 0.5) / 1000, Percentile(us, 0.99) / 1000);
    Results().lines.push_back(line);
  }
}

double Median(const std::vector<Key>& keys, size_t maxSequence, size_t minLen, size_t maxLen) {
  std::vector<double> us;
  for (const Key& k : keys)
    if (k.sequence < maxSequence && k.length >= minLen && k.length <= maxLen) us.push_back(k.us);
  return Percentile(us, 0.5);
}

void WriteReport(const std::vector<Sample>& samples, const std::string& out, const std::string& label) {
  std::ofstream md(out + "/keystroke-" + label + ".md");
  md << "Keystrokes (`VNSearchStep`), sample `" << label << "`: latency in microseconds; "
     << "ratios are the alternative's median over this library's, on the same keystrokes "
     << "(the first " << altSequences << " sequences).\n\n"
     << "| sample | search | keys | median | p99 | reads/key | brute force ×, all | "
        "brute ×, 1–2 keys | FTS5 ×, all | FTS5 ×, 1–2 keys | FTS5 ×, 3 keys |\n"
     << "|---|---|---|---|---|---|---|---|---|---|---|\n";
  std::ofstream dat(out + "/length-" + label + ".dat");
  dat << "# length vnsearch brute fts5 (median us over every case of the sample)\n";
  std::ofstream byCase(out + "/length-case-" + label + ".txt");
  byCase << "# sample case length keys median_us p99_us (this library)\n";
  char row[512];
  for (const Sample& s : samples) {
    std::map<size_t, std::vector<double>> byLength[3];
    for (const SearchCase& c : s.cases) {
      const std::string key = s.name + "/" + c.name;
      const auto& lib = Results().keys[key + "/vnsearch"];
      const auto& brute = Results().keys[key + "/brute"];
      const auto& fts = Results().keys[key + "/fts5"];
      std::vector<double> us;
      std::map<size_t, std::vector<double>> caseLengths;
      for (const Key& k : lib) {
        us.push_back(k.us);
        caseLengths[k.length].push_back(k.us);
      }
      for (const auto& [len, v] : caseLengths)
        byCase << s.name << " " << c.name << " " << len << " " << v.size() << " " << Percentile(v, 0.5) << " "
               << Percentile(v, 0.99) << "\n";
      auto ratio = [&](const std::vector<Key>& alt, size_t lo, size_t hi) {
        const double l = Median(lib, altSequences, lo, hi);
        return l > 0 ? Median(alt, altSequences, lo, hi) / l : 0.0;
      };
      std::snprintf(row, sizeof row, "| %s | %s | %zu | %.1f | %.1f | %.1f | %.2f | %.2f | %.2f | %.1f | %.2f |\n",
                    s.name.c_str(), c.name.c_str(), lib.size(), Percentile(us, 0.5), Percentile(us, 0.99),
                    Results().reads[key], ratio(brute, 1, 99), ratio(brute, 1, 2), ratio(fts, 1, 99),
                    ratio(fts, 1, 2), ratio(fts, 3, 3));
      md << row;
      const std::vector<Key>* engines[3] = {&lib, &brute, &fts};
      for (int e = 0; e < 3; ++e)
        for (const Key& k : *engines[e])
          if (k.sequence < altSequences) byLength[e][k.length].push_back(k.us);
    }
    dat << "# " << s.name << "\n";
    for (const auto& [len, us] : byLength[0]) {
      std::snprintf(row, sizeof row, "%zu %.3f %.3f %.3f\n", len, Percentile(us, 0.5),
                    Percentile(byLength[1][len], 0.5), Percentile(byLength[2][len], 0.5));
      dat << row;
    }
    dat << "\n\n";
  }
  md << "\nResult pages and position searches (milliseconds; reads: file block reads per call):\n\n"
     << "| sample | search | call | records | median ms | p99 ms | reads |\n|---|---|---|---|---|---|---|\n";
  for (const std::string& l : Results().lines) md << l << "\n";
}

}  // namespace
}  // namespace vnbench

int main(int argc, char** argv) {
  using namespace vnbench;
  const std::string sampleDir = Env("VN_BENCH_SAMPLE", "build-sample");
  const std::string indexDir = Env("VN_BENCH_INDEX", sampleDir.c_str());
  const std::string label = Env("VN_BENCH_LABEL", "small");
  const std::string out = Env("VN_BENCH_OUT", ".");
  const size_t sequences = std::stoul(Env("VN_BENCH_SEQUENCES", "400"));
  altSequences = std::stoul(Env("VN_BENCH_ALT_SEQUENCES", "40"));

  std::vector<Sample> samples;
  for (const char* name : {"china", "world"}) {
    const std::string path = sampleDir + "/" + name + ".jsonl";
    if (!std::ifstream(path).good()) continue;
    Indexer::SourceData source;
    const auto t0 = Clock::now();
    if (!Indexer::ReadSourceFile(path, false, source).ok) continue;
    std::fprintf(stderr, "%s: source read in %.1f s\n", path.c_str(), Micros(t0, Clock::now()) / 1e6);
    Sample s{name, indexDir + "/" + name + "-index", MakeCases(source, name[0] == 'w', sequences)};
    std::ofstream keys(out + "/keys-" + label + "-" + name + ".txt");
    for (const SearchCase& c : s.cases)
      for (const std::u16string& q : c.sequences) keys << c.name << "\t" << Utf8(q) << "\n";
    samples.push_back(std::move(s));
  }
  if (samples.empty()) {
    std::fprintf(stderr, "no sample sources in %s\n", sampleDir.c_str());
    return 1;
  }
  const int consumer = event::EventHouse::AddConsumer(OnEvent, nullptr);

  for (const Sample& s : samples) {
    for (const SearchCase& c : s.cases) {
      const std::string base = "keystroke/" + label + "/" + s.name + "/" + c.name;
      benchmark::RegisterBenchmark((base + "/vnsearch").c_str(), LibraryKeystrokes, &s, &c)
          ->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark((base + "/brute").c_str(), AltKeystrokes<BruteForce>, &s, &c, "brute")
          ->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark((base + "/fts5").c_str(), AltKeystrokes<Fts5Trigram>, &s, &c, "fts5")
          ->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
    }
    for (const SearchCase& c : s.cases) {
      if (c.name != "poi-pinyin" && c.name != "poi-prefix") continue;
      for (int page : {10, 50, 200})
        benchmark::RegisterBenchmark(("result/" + label + "/" + s.name + "/" + c.name + "/" +
                                      std::to_string(page)).c_str(),
                                     ResultPage, &s, &c, page)
            ->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
      for (int radius : {0, 500, 2000, 10000})
        benchmark::RegisterBenchmark(("position/" + label + "/" + s.name + "/" + c.name + "/" +
                                      std::to_string(radius)).c_str(),
                                     Position, &s, &c, radius)
            ->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  event::EventHouse::RemoveConsumer(consumer);
  WriteReport(samples, out, label);
  return 0;
}
