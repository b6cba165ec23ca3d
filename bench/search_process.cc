// A process that only searches, as a navigation application does: it types
// the keywords of a keys file (written by sample_bench), reads a page of
// 200 results after each sequence, and prints its peak resident memory and
// the open time of a search (instance set-up and the start that opens the
// index files).
//
//   search_process INDEX_DIR KEYS_FILE [china|world] [PAGE|every-key]
//
// With every-key it reads the page of 200 after every keystroke instead of
// after every sequence. With PAGE (a record count), it times result pages instead: for each
// search of the keys file that sample_bench times pages of, every
// sequence's first two keys then a GetResult of PAGE records, and prints
// the median, 99th percentile and largest time of the calls, twice (the
// first pass after the open, then a second one over the same keys).
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_cases.h"
#include "bench/typed_texts.h"
#include "velnar/vnsearch.h"

using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// The settings of each case by name (as bench_cases.cc makes them).
vnbench::SearchCase CaseNamed(const std::string& name, bool world) {
  vnbench::Source none;
  for (vnbench::SearchCase& c : vnbench::MakeCases(none, world, 0))
    if (c.name == name) return c;
  return {};
}

// The result pages of `c` over its sequences, twice; prints their times.
void TimePages(const std::string& dir, const vnbench::SearchCase& c,
               const std::vector<std::u16string>& sequences, int page) {
  static Velnar::SearchResult results[200];
  void* h = vnbench::OpenSearch(dir, c, page);
  for (int pass = 1; pass <= 2; ++pass) {
    std::vector<double> us;
    double records = 0;
    for (const std::u16string& q : sequences) {
      unsigned r = 0, n = 0;
      Velnar::VNSearchStartAdvanced(h, r, n);
      std::u16string k = q.substr(0, 2);
      Velnar::VNSearchStep(h, &k[0], r, n);
      const auto t0 = Clock::now();
      records += Velnar::VNSearchGetResult(h, results);
      us.push_back(Ms(t0, Clock::now()) * 1000);
    }
    std::sort(us.begin(), us.end());
    std::printf(
        "pages %-12s pass %d: %zu pages of %d (%.1f records), median %.1f us, p99 %.1f us, max "
        "%.1f us\n",
        c.name.c_str(), pass, us.size(), page, records / std::max<size_t>(1, us.size()),
        us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)], us.back());
  }
  Velnar::VNSearchDestroy(h);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: search_process INDEX_DIR KEYS_FILE [china|world] [PAGE|every-key]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const bool world = argc > 3 && std::string(argv[3]) == "world";
  std::map<std::string, std::vector<std::u16string>> keys;
  std::ifstream in(argv[2]);
  for (std::string line; std::getline(in, line);) {
    const size_t tab = line.find('\t');
    if (tab != std::string::npos)
      keys[line.substr(0, tab)].push_back(vnbench::Utf16(line.substr(tab + 1)));
  }
  const bool everyKey = argc > 4 && std::string(argv[4]) == "every-key";
  size_t pages = 0;
  if (argc > 4 && !everyKey) {
    const int page = std::max(1, std::min(200, std::atoi(argv[4])));
    for (const auto& [name, sequences] : keys) {
      if (name != "poi-pinyin" && name != "poi-prefix" && name != "poi-hanzi") continue;
      std::vector<std::u16string> first(
          sequences.begin(), sequences.begin() + std::min<size_t>(200, sequences.size()));
      TimePages(dir, CaseNamed(name, world), first, page);
    }
    return 0;
  }
  static Velnar::SearchResult results[200];
  size_t typed = 0;
  for (const auto& [name, sequences] : keys) {
    const vnbench::SearchCase c = CaseNamed(name, world);
    // Open time: a fresh instance up to its first answer, 20 times.
    std::vector<double> open;
    for (int i = 0; i < 20; ++i) {
      const auto t0 = Clock::now();
      void* h = vnbench::OpenSearch(dir, c, 200);
      unsigned r = 0, n = 0;
      Velnar::VNSearchStartAdvanced(h, r, n);
      open.push_back(Ms(t0, Clock::now()));
      Velnar::VNSearchDestroy(h);
    }
    std::sort(open.begin(), open.end());
    void* h = vnbench::OpenSearch(dir, c, 200);
    for (const std::u16string& q : sequences) {
      unsigned r = 0, n = 0;
      Velnar::VNSearchStartAdvanced(h, r, n);
      for (size_t len = 1; len <= q.size(); ++len, ++typed) {
        std::u16string k = q.substr(0, len);
        Velnar::VNSearchStep(h, &k[0], r, n);
        if (everyKey) {
          Velnar::VNSearchGetResult(h, results);
          ++pages;
        }
      }
      if (!everyKey) {
        Velnar::VNSearchGetResult(h, results);
        ++pages;
      }
    }
    Velnar::VNSearchDestroy(h);
    std::printf("open %-12s median %.2f ms, max %.2f ms\n", name.c_str(), open[open.size() / 2],
                open.back());
  }
  // Where the resident memory is now: every mapping holding 1 MB or more.
  std::ifstream maps("/proc/self/smaps");
  std::string mapping;
  for (std::string line; std::getline(maps, line);) {
    if (line.compare(0, 4, "Rss:") == 0) {
      const long kb = std::stol(line.substr(4));
      if (kb >= 1024) std::printf("  resident %6.1f MB  %s\n", kb / 1024.0, mapping.c_str());
    } else if (!line.empty() && line.find(':') != 3 && line.find(':') > 20) {
      mapping = line;
    }
  }
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  std::printf("typed %zu keystrokes, read %zu pages of 200; peak resident memory %.1f MB\n", typed,
              pages, u.ru_maxrss / 1024.0);
  return 0;
}
