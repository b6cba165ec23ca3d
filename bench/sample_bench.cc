// Keystroke, result and position-search latency of the library on a
// prepared sample, through libvnsearch.so, with three alternatives asked
// exactly the same question in the same run: a brute-force scan of the
// admitted names in memory, the incremental filter of the previous
// keystroke's matches, and SQLite FTS5 (trigram) in memory.
//
//   VN_BENCH_SAMPLE=build-sample VN_BENCH_INDEX=DIR VN_BENCH_LABEL=small
//   VN_BENCH_OUT=OUTDIR build-bench-rel/bench/sample_bench   (one command line)
//
// VN_BENCH_INDEX holds china-index/ and world-index/ built from the
// sample's sources. Every engine types every sequence (VN_BENCH_SEQUENCES
// of each search, default 400) after a warm-up pass (the library: every
// sequence on another instance; the in-memory alternatives: the first
// VN_BENCH_WARMUP sequences, default 20). Every answer (count up to the
// cap, the set of next characters) is compared with the brute force's.
// VN_BENCH_CHECKED (default: all) lets the alternatives type only the
// first sequences, for maps where a scan of every name takes long: the
// library's answers to those sequences are then the ones compared.
// Besides Google Benchmark's output it writes, to VN_BENCH_OUT:
// keystroke-LABEL.md (the tables), length-LABEL.dat (median latency by
// keyword length, for the plot), length-case-LABEL.txt (median and 99th
// percentile of this library by search and keyword length) and
// keys-LABEL-SAMPLE.txt (the keywords typed, for search_process),
// result-calls-LABEL.txt (the time of every GetResult, in order).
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
#include "indexer/builder/build_config.h"
#include "platform/event.h"
#include "velnar/vnsearch.h"

namespace vnbench {
namespace {

using Clock = std::chrono::steady_clock;

// A variable that is set but empty counts as unset and gives the fallback.
std::string Env(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != 0 ? v : fallback;
}

double Micros(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::micro>(b - a).count();
}

// Takes the vector by value because it sorts it. The result is a measured time, never an average
// of two: of ten times, p = 0.5 gives index 5, the sixth smallest, and p = 0.99 gives index 9, the
// largest. The clamp matters for p = 1, which would point past the end.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
  return v[k];
}

// Read system calls of this process so far (read, pread: the library's
// file block reads, counted from outside it).
double ReadCalls() {
  // The counter covers the whole process, so callers take it before and after a run and use the
  // difference. Reading this file is itself a read call and adds slightly to that difference.
  std::ifstream io("/proc/self/io");
  for (std::string line; std::getline(io, line);)
    if (line.compare(0, 6, "syscr:") == 0) return std::stod(line.substr(6));
  // Without the file or its line the count is 0, and the report then shows 0 reads.
  return 0;
}

// The registered benchmarks keep pointers to a Sample and its cases, and the alternatives keep a
// reference to their case, so neither may move or change once registration has begun.
struct Sample {
  std::string name;  // china, world
  std::string indexDir;
  std::vector<SearchCase> cases;
};

// One keystroke measured: its keyword length, its sequence, its time and
// its answer.
struct Key {
  // In UTF-16 units. Together with `sequence`, an index into SearchCase::sequences, it lets
  // Differences rebuild the keyword without storing it.
  size_t length;
  size_t sequence;
  double us;
  Answer answer;
};

// Carries the measurements from the benchmark functions to WriteReport, which runs after all of
// them. The maps keep the last run under a name, while `lines` and `calls` grow with every run.
struct Store {
  std::map<std::string, std::vector<Key>> keys;  // "sample/case/engine"
  std::map<std::string, double> reads;           // "sample/case": read calls per keystroke
  std::map<std::string, double> buildSeconds;    // "sample/case": FTS5 table built
  std::vector<std::string> lines;                // result and position rows
  std::vector<std::string> calls;                // every result page: its time
};
Store& Results() {
  static Store s;
  return s;
}

size_t warmUp = 20;
size_t checked = static_cast<size_t>(-1);  // sequences the alternatives type
const char* const kEngines[] = {"vnsearch", "brute", "incremental", "fts5"};

// Reports the sum of the keystroke times as the iteration's time, in seconds, so opening handles,
// warming up and copying answers stay out of it. This works only for benchmarks registered with
// UseManualTime.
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

// `len` must be at least 1, as the terms of the first key are at index 0. The question points into
// the case's terms and must not outlive the case.
Question QuestionOf(const SearchCase& c, size_t q, size_t len) {
  Question k;
  k.key = c.sequences[q].substr(0, len);
  if (c.marks == Marks::kTerms) k.terms = &c.terms[q][len - 1];
  return k;
}

// Every sequence typed on one instance; `keys` gets each keystroke's time
// and answer when given.
void TypeAll(void* h, const SearchCase& c, std::vector<Key>* keys) {
  unsigned r = 0, n = 0;
  for (size_t q = 0; q < c.sequences.size(); ++q) {
    // Starts the search afresh for each sequence, so that its first key does not follow on from
    // the last name typed. This call is outside the timing.
    Velnar::VNSearchStartAdvanced(h, r, n);
    for (size_t len = 1; len <= c.sequences[q].size(); ++len) {
      // VNSearchStep takes a pointer to non-const characters, so each key gets its own copy, made
      // before the clock starts.
      std::u16string k = c.sequences[q].substr(0, len);
      const auto t0 = Clock::now();
      const char16_t* next = Velnar::VNSearchStep(h, &k[0], r, n);
      const auto t1 = Clock::now();
      // The warm-up makes exactly the same library calls and skips only the recording.
      if (keys == nullptr) continue;
      Answer a;
      a.count = r;
      // Sorted puts the characters into the ascending, duplicate-free form the alternatives answer
      // in; without it equal sets could compare as different. A null result leaves the set empty.
      if (next != nullptr) a.next = Sorted(std::u16string(next, n));
      keys->push_back({len, q, Micros(t0, t1), a});
    }
  }
}

// Types every sequence twice, on two instances: the first pass warms up and its handle is
// destroyed, the second is measured on a new handle. The stored answers are compared later, in
// WriteReport.
void LibraryKeystrokes(benchmark::State& state, const Sample* s, const SearchCase* c) {
  for (auto _ : state) {
    void* warm = OpenSearch(s->indexDir, *c, 20);
    TypeAll(warm, *c, nullptr);
    Velnar::VNSearchDestroy(warm);
    void* h = OpenSearch(s->indexDir, *c, 20);
    std::vector<Key> keys;
    // Taken after the measured handle is opened, so the reads of opening and of the warm-up are
    // not counted. Those of VNSearchStartAdvanced inside TypeAll are.
    const double before = ReadCalls();
    TypeAll(h, *c, &keys);
    const double reads =
        (ReadCalls() - before) / static_cast<double>(std::max<size_t>(1, keys.size()));
    Velnar::VNSearchDestroy(h);
    Summarise(state, keys);
    state.counters["reads_per_key"] = reads;
    Results().reads[s->name + "/" + c->name] = reads;
    // Moved last, since Summarise and the read count still need the keys.
    Results().keys[s->name + "/" + c->name + "/vnsearch"] = std::move(keys);
  }
}

template <typename Engine>
void Type(Engine& engine, const SearchCase& c, size_t sequences, std::vector<Key>* keys) {
  // Sequences outside and lengths inside, the same order as TypeAll, because answers are compared
  // by their place in the list. It also suits Incremental: each sequence begins with one key,
  // which is never longer than the key before it, so the engine scans anew there and narrows from
  // the second key on.
  for (size_t q = 0; q < std::min(sequences, c.sequences.size()); ++q)
    for (size_t len = 1; len <= c.sequences[q].size(); ++len) {
      // Built before the clock starts, so cutting the keyword and finding its terms cost the
      // engine nothing.
      const Question k = QuestionOf(c, q, len);
      const auto t0 = Clock::now();
      Answer a = engine.Ask(k);
      const auto t1 = Clock::now();
      benchmark::DoNotOptimize(a.count);
      if (keys != nullptr) keys->push_back({len, q, Micros(t0, t1), std::move(a)});
    }
}

template <typename Engine>
void AltKeystrokes(benchmark::State& state, const Sample* s, const SearchCase* c,
                   const char* label) {
  const auto b0 = Clock::now();
  Engine engine(*c);
  Results().buildSeconds[s->name + "/" + c->name + "/" + label] = Micros(b0, Clock::now()) / 1e6;
  for (auto _ : state) {
    Type(engine, *c, warmUp, nullptr);
    std::vector<Key> keys;
    Type(engine, *c, std::min(checked, c->sequences.size()), &keys);
    Summarise(state, keys);
    Results().keys[s->name + "/" + c->name + "/" + label] = std::move(keys);
  }
}

// GetResult of a page of `page` records after every keystroke of a name
// (its first 8 keys at most), every page read once on another instance
// first (the warm-up, as for the keystrokes).
void ResultPage(benchmark::State& state, const Sample* s, const SearchCase* c, int page) {
  static std::vector<Velnar::SearchResult> out(200);
  constexpr size_t kDepth = 8;
  const size_t n = std::min<size_t>(200, c->sequences.size());
  auto typeAll = [&](void* h, std::vector<double>* us, double* delivered) {
    for (size_t q = 0; q < n; ++q) {
      unsigned r = 0, nc = 0;
      Velnar::VNSearchStartAdvanced(h, r, nc);
      const std::u16string& name = c->sequences[q];
      for (size_t d = 1; d <= std::min(kDepth, name.size()); ++d) {
        std::u16string k = name.substr(0, d);
        Velnar::VNSearchStep(h, &k[0], r, nc);
        const auto t0 = Clock::now();
        const short got = Velnar::VNSearchGetResult(h, out.data());
        const auto t1 = Clock::now();
        if (us == nullptr) continue;
        us->push_back(Micros(t0, t1));
        *delivered += got;
        Results().calls.push_back(s->name + " " + c->name + " " + std::to_string(page) + " " +
                                  std::to_string(q) + " " + std::to_string(d) + " " +
                                  std::to_string(got) + " " + std::to_string(us->back()));
      }
    }
  };
  for (auto _ : state) {
    void* warm = OpenSearch(s->indexDir, *c, page);
    typeAll(warm, nullptr, nullptr);
    Velnar::VNSearchDestroy(warm);
    void* h = OpenSearch(s->indexDir, *c, page);
    std::vector<double> us;
    double delivered = 0, total = 0;
    const double before = ReadCalls();
    typeAll(h, &us, &delivered);
    for (double u : us) total += u;
    const double calls = us.empty() ? 1.0 : static_cast<double>(us.size());
    const double reads = (ReadCalls() - before) / calls;
    Velnar::VNSearchDestroy(h);
    state.SetIterationTime(total / 1e6);
    state.counters["records"] = delivered / calls;
    state.counters["p50_us"] = Percentile(us, 0.5);
    state.counters["p99_us"] = Percentile(us, 0.99);
    char line[256];
    std::snprintf(line, sizeof line,
                  "| %s | %s | GetResult, page of %d | %.0f | %.2f | %.2f | %.0f |",
                  s->name.c_str(), c->name.c_str(), page, delivered / calls,
                  Percentile(us, 0.5) / 1000, Percentile(us, 0.99) / 1000, reads);
    Results().lines.push_back(line);
  }
}

std::atomic<int> doneEvents{0};
void OnEvent(unsigned short code, void* data, void*) {
  if (code == Velnar::VN_SEARCH_DONE_EVENT && data != nullptr) ++doneEvents;
}
bool WaitDone(int target) {
  const auto end = Clock::now() + std::chrono::seconds(20);
  while (doneEvents.load() < target)
    if (Clock::now() > end)
      return false;
    else
      std::this_thread::yield();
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
      // Each position gets a new handle, opened before the clock starts.
      void* h = OpenSearch(s->indexDir, *c, 200);
      Velnar::VNSearchSetPos(h, c->positions[q]);
      // Replaces the search type OpenSearch took from the case; the category and input method
      // stay.
      Velnar::VNSearchSetType(h, radius > 0 ? VN_SEARCH_NEAREST : VN_SEARCH_NEARBY);
      // Read before the search is started: an event that arrived before the target was taken would
      // be missed, and the wait would run to its time limit.
      const int target = doneEvents.load() + 1;
      const auto t0 = Clock::now();
      unsigned r = 0, nc = 0;
      if (radius > 0)
        Velnar::VNSearchLonlatNearestInfo(h, '0', radius, 200);
      else
        Velnar::VNSearchStartAdvanced(h, r, nc);
      // The measured time runs to the closing event, not to the return of the call that starts the
      // search.
      const bool ok = WaitDone(target);
      const auto t1 = Clock::now();
      // A search that ran out of time adds neither a time nor results, so the time limit does not
      // enter the percentiles.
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
    // The last cell stays empty because reads are not counted here. The temporary string behind
    // c_str() lives until the whole call ends, so the pointer is valid while the line is
    // formatted.
    std::snprintf(
        line, sizeof line, "| %s | %s | %s | %.0f | %.1f | %.1f | |", s->name.c_str(),
        c->name.c_str(),
        radius > 0 ? ("nearest, " + std::to_string(radius) + " m").c_str() : "nearby listing",
        found / n, Percentile(us, 0.5) / 1000, Percentile(us, 0.99) / 1000);
    Results().lines.push_back(line);
  }
}

// Both bounds are included. The report passes 1 to 1000 for all lengths, far above the 12 keys at
// which the longest sequences are cut.
std::vector<double> Times(const std::vector<Key>& keys, size_t minLen, size_t maxLen) {
  std::vector<double> us;
  for (const Key& k : keys)
    if (k.length >= minLen && k.length <= maxLen) us.push_back(k.us);
  return us;
}

// The keystrokes of `a` and `b` that can be compared: both typed the same
// first sequences (VN_BENCH_CHECKED), so the shorter is a prefix of the
// longer; 0 when they did not.
size_t Comparable(const std::vector<Key>& a, const std::vector<Key>& b) {
  const size_t n = std::min(a.size(), b.size());
  if (n == 0) return 0;
  const bool whole = a.size() == b.size() || (a.size() > n && a[n].sequence != a[n - 1].sequence) ||
                     (b.size() > n && b[n].sequence != b[n - 1].sequence);
  return whole && a[n - 1].sequence == b[n - 1].sequence && a[n - 1].length == b[n - 1].length ? n
                                                                                               : 0;
}

// "next 100 %, count 100 %": the share of keystrokes whose next
// characters and whose count equal the brute force's (with the number
// compared when the brute force typed only the first sequences).
std::string Exactness(const std::vector<Key>& engine, const std::vector<Key>& brute) {
  const size_t n = Comparable(engine, brute);
  if (n == 0) return "not compared";
  size_t next = 0, count = 0;
  for (size_t i = 0; i < n; ++i) {
    next += engine[i].answer.next == brute[i].answer.next;
    count += engine[i].answer.count == brute[i].answer.count;
  }
  char s[128];
  const double share = static_cast<double>(n) / 100;
  std::snprintf(s, sizeof s, "next %.4g %%, count %.4g %%", next / share, count / share);
  std::string out = s;
  if (n < engine.size()) out += " of the first " + std::to_string(n) + " keys";
  return out;
}

// The first `n` keystrokes of `keys`.
std::vector<Key> First(const std::vector<Key>& keys, size_t n) {
  return std::vector<Key>(keys.begin(), keys.begin() + std::min(n, keys.size()));
}

// A few keystrokes where the library's answer differs from the brute
// force's, for the report.
void Differences(std::ostream& md, const std::string& what, const SearchCase& c,
                 const std::vector<Key>& lib, const std::vector<Key>& brute) {
  const size_t n = Comparable(lib, brute);
  int shown = 0;
  for (size_t i = 0; i < n && shown < 3; ++i) {
    if (lib[i].answer == brute[i].answer) continue;
    ++shown;
    md << "- " << what << " `" << Utf8(c.sequences[lib[i].sequence].substr(0, lib[i].length))
       << "`: library count " << lib[i].answer.count << ", next `" << Utf8(lib[i].answer.next)
       << "`; scan count " << brute[i].answer.count << ", next `" << Utf8(brute[i].answer.next)
       << "`\n";
  }
}

void WriteReport(const std::vector<Sample>& samples, const std::string& out,
                 const std::string& label) {
  {
    std::ofstream calls(out + "/result-calls-" + label + ".txt");
    calls
        << "# sample search page sequence keys records microseconds (every GetResult, in order)\n";
    for (const std::string& line : Results().calls) calls << line << "\n";
  }
  std::ofstream md(out + "/keystroke-" + label + ".md");
  md << "Keystrokes (`VNSearchStep` through libvnsearch.so), sample `" << label
     << "`: latency in microseconds, every sequence of every search, after a warm-up pass. "
     << "Exactness: the share of keystrokes whose set of next characters and whose count (capped "
        "at "
     << kCountCap << ") equal the brute-force scan's. Chinese characters: the keyword's terms are "
     << "computed once, outside the timing, from the occurrence counts of its pieces in the "
        "index's "
     << "names (the library's segmentation rule); every engine answers the count only there, "
     << "as the library does.\n\n"
     << "| sample | search | keys | vnsearch median | p99 | reads/key | vnsearch exact | brute "
        "median | p99 | "
        "incremental median | p99 | incremental exact | FTS5 median | p99 | FTS5 exact |\n"
     << "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
  std::ostringstream bands, diffs;
  bands
      << "\nRatios alternative / library by keyword length (×median, ×p99; above 1 the library is "
         "faster), same keystrokes:\n\n"
      << "| sample | search | keys typed | keystrokes | vnsearch median | p99 | brute × | "
         "incremental × | FTS5 × |\n|---|---|---|---|---|---|---|---|---|\n";
  std::ofstream dat(out + "/length-" + label + ".dat");
  dat << "# length vnsearch brute fts5 incremental (median us over every case of the sample)\n";
  std::ofstream byCase(out + "/length-case-" + label + ".txt");
  byCase << "# sample case length keys median_us p99_us (this library)\n";
  char row[1024];
  for (const Sample& s : samples) {
    std::map<size_t, std::vector<double>> byLength[4];
    for (const SearchCase& c : s.cases) {
      const std::string key = s.name + "/" + c.name;
      const std::vector<Key>* e[4];
      for (int i = 0; i < 4; ++i) e[i] = &Results().keys[key + "/" + kEngines[i]];
      const std::vector<Key>& lib = *e[0];
      const std::vector<Key>& brute = *e[1];
      std::map<size_t, std::vector<double>> caseLengths;
      for (const Key& k : lib) caseLengths[k.length].push_back(k.us);
      for (const auto& [len, v] : caseLengths)
        byCase << s.name << " " << c.name << " " << len << " " << v.size() << " "
               << Percentile(v, 0.5) << " " << Percentile(v, 0.99) << "\n";
      double p50[4], p99[4];
      for (int i = 0; i < 4; ++i) {
        const std::vector<double> us = Times(*e[i], 1, 1000);
        p50[i] = Percentile(us, 0.5);
        p99[i] = Percentile(us, 0.99);
      }
      std::snprintf(row, sizeof row,
                    "| %s | %s | %zu | %.1f | %.1f | %.1f | %s | %.1f | %.1f | %.1f | %.1f | %s | "
                    "%.1f | %.1f | %s |\n",
                    s.name.c_str(), c.name.c_str(), lib.size(), p50[0], p99[0],
                    Results().reads[key], Exactness(lib, brute).c_str(), p50[1], p99[1], p50[2],
                    p99[2], Exactness(*e[2], brute).c_str(), p50[3], p99[3],
                    Exactness(*e[3], brute).c_str());
      md << row;
      Differences(diffs, s.name + "/" + c.name, c, lib, brute);
      for (const auto& [lo, hi, name] :
           {std::tuple{1, 3, "1–3"}, std::tuple{4, 8, "4–8"}, std::tuple{9, 1000, "9+"}}) {
        const std::vector<double> l = Times(lib, lo, hi);
        if (l.empty()) continue;
        const double l50 = Percentile(l, 0.5), l99 = Percentile(l, 0.99);
        std::string cells;
        for (int i = 1; i < 4; ++i) {
          const std::vector<double> a = Times(*e[i], lo, hi);
          // The library's times of the same keystrokes as the alternative's.
          const size_t same = Comparable(lib, *e[i]);
          const std::vector<double> b = same == lib.size() ? l : Times(First(lib, same), lo, hi);
          const double b50 = Percentile(b, 0.5), b99 = Percentile(b, 0.99);
          char cell[64];
          if (a.empty() || b50 <= 0)
            std::snprintf(cell, sizeof cell, " — |");
          else
            std::snprintf(cell, sizeof cell, " %.2f, %.2f |", Percentile(a, 0.5) / b50,
                          Percentile(a, 0.99) / b99);
          cells += cell;
        }
        std::snprintf(row, sizeof row, "| %s | %s | %s | %zu | %.1f | %.1f |%s\n", s.name.c_str(),
                      c.name.c_str(), name, l.size(), l50, l99, cells.c_str());
        bands << row;
      }
      for (int i = 0; i < 4; ++i)
        for (const Key& k : *e[i]) byLength[i][k.length].push_back(k.us);
    }
    dat << "# " << s.name << "\n";
    for (const auto& [len, us] : byLength[0]) {
      std::snprintf(row, sizeof row, "%zu %.3f %.3f %.3f %.3f\n", len, Percentile(us, 0.5),
                    Percentile(byLength[1][len], 0.5), Percentile(byLength[3][len], 0.5),
                    Percentile(byLength[2][len], 0.5));
      dat << row;
    }
    dat << "\n\n";
  }
  md << bands.str();
  if (!diffs.str().empty())
    md << "\nKeystrokes where the library's answer differs from the scan (first three of each "
          "search):\n\n"
       << diffs.str();
  md << "\nFTS5 tables built in:";
  for (const auto& [k, sec] : Results().buildSeconds)
    if (k.size() > 5 && k.compare(k.size() - 5, 5, "/fts5") == 0)
      md << " " << k.substr(0, k.size() - 5) << " " << sec << " s;";
  md << "\n\nResult pages and position searches (milliseconds; reads: read calls per call):\n\n"
     << "| sample | search | call | records | median ms | p99 ms | reads "
        "|\n|---|---|---|---|---|---|---|\n";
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
  warmUp = std::stoul(Env("VN_BENCH_WARMUP", "20"));
  if (std::getenv("VN_BENCH_CHECKED") != nullptr)
    checked = std::stoul(Env("VN_BENCH_CHECKED", "0"));

  std::vector<Sample> samples;
  for (const char* name : {"china", "world"}) {
    const std::string path = sampleDir + "/" + name + ".jsonl";
    Source source;
    const auto t0 = Clock::now();
    if (!ReadSource(path, source)) continue;
    // The configuration the index was built with (bench/run.sh) says
    // whether and how its Chinese-character texts fold.
    Indexer::BuildConfig config;
    const std::string hanzi =
        Indexer::LoadBuildConfig(sampleDir + "/" + name + ".config.json", config).ok()
            ? config.hanzi.name
            : std::string("CHN-hanzi-vordex");
    Sample s{name, indexDir + "/" + name + "-index",
             MakeCases(source, name[0] == 'w', sequences, hanzi)};
    std::fprintf(stderr, "%s: source read and cases drawn in %.1f s\n", path.c_str(),
                 Micros(t0, Clock::now()) / 1e6);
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
      // The brute force first: every other engine's answers are compared with its.
      benchmark::RegisterBenchmark((base + "/brute").c_str(), AltKeystrokes<BruteForce>, &s, &c,
                                   "brute")
          ->Iterations(1)
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark((base + "/vnsearch").c_str(), LibraryKeystrokes, &s, &c)
          ->Iterations(1)
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark((base + "/incremental").c_str(), AltKeystrokes<Incremental>, &s,
                                   &c, "incremental")
          ->Iterations(1)
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark((base + "/fts5").c_str(), AltKeystrokes<Fts5Trigram>, &s, &c,
                                   "fts5")
          ->Iterations(1)
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond);
    }
    for (const SearchCase& c : s.cases) {
      for (int page : {10, 50, 200})
        benchmark::RegisterBenchmark(
            ("result/" + label + "/" + s.name + "/" + c.name + "/" + std::to_string(page)).c_str(),
            ResultPage, &s, &c, page)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
      if (c.name != "poi-pinyin" && c.name != "poi-prefix") continue;
      for (int radius : {0, 500, 2000, 10000})
        benchmark::RegisterBenchmark(
            ("position/" + label + "/" + s.name + "/" + c.name + "/" + std::to_string(radius))
                .c_str(),
            Position, &s, &c, radius)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  event::EventHouse::RemoveConsumer(consumer);
  WriteReport(samples, out, label);
  return 0;
}
