// Keystrokes from a cold page cache, through libvnsearch.so: before each
// keyword sequence every file of the index directories is dropped from
// the page cache (posix_fadvise POSIX_FADV_DONTNEED, checked with mincore)
// and a fresh search instance is opened; the sequence is typed key by key
// (the sequences of sample_bench, bench/bench_cases.h) and a page of 50
// read after the last key. Each step (the open: instance and start; each
// keystroke; the page) reports the library's read calls on the index
// files, those asking for a page not resident before (cold reads: about
// one random device read each), the index pages that became resident
// (with the kernel's read-ahead) and the time measured here; the time on
// a head unit is estimated at 0.1 ms (eMMC) and 1 ms (SD card) per cold
// read. How reads are counted: bench/cold_reads.h.
//
//   cold_bench SAMPLE_DIR INDEX_DIR [SEQUENCES] [instance|process] [china|world]
//
// INDEX_DIR holds china-index/ and world-index/ built from SAMPLE_DIR's
// sources; SEQUENCES (default 100) sequences per search. `instance`
// (the default) opens each sequence's instance in this process, whose
// library keeps its process-wide block caches (a few MB) across instances,
// as an application running on does when the kernel dropped its pages;
// `process` types each sequence in a child forked before any search, a
// start after power-on. Writes Markdown tables to standard output.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_cases.h"
#include "bench/cold_reads.h"
#include "bench/source_lines.h"
#include "indexer/builder/build_config.h"
#include "velnar/vnsearch.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Step {
  double cold = 0, calls = 0, pages = 0, ms = 0;
  uint32_t coldOf[vnbench::kMaxWatched] = {};  // cold reads by watched file
};

// The counts and time since `Mark` was made.
struct Mark {
  vnbench::ReadCounts counts = vnbench::Counts();
  uint64_t resident = vnbench::ResidentPages();
  std::vector<uint64_t> coldOf = ColdOfEach();
  Clock::time_point at = Clock::now();

  static std::vector<uint64_t> ColdOfEach() {
    std::vector<uint64_t> v(std::min(vnbench::WatchedFiles(), vnbench::kMaxWatched));
    for (size_t i = 0; i < v.size(); ++i) v[i] = vnbench::ColdReadsOf(i);
    return v;
  }

  Step Since() const {
    const auto now = Clock::now();  // first: the mincore below is not timed
    const vnbench::ReadCounts c = vnbench::Counts();
    Step s;
    s.cold = static_cast<double>(c.coldCalls - counts.coldCalls);
    s.calls = static_cast<double>(c.calls - counts.calls);
    s.pages = static_cast<double>(vnbench::ResidentPages() - resident);
    s.ms = std::chrono::duration<double, std::milli>(now - at).count();
    for (size_t i = 0; i < coldOf.size(); ++i)
      s.coldOf[i] = static_cast<uint32_t>(vnbench::ColdReadsOf(i) - coldOf[i]);
    return s;
  }
};

// Median, 99th percentile and largest of `v` (sorted here).
std::string Spread(std::vector<double> v, double scale = 1, int decimals = 0) {
  std::sort(v.begin(), v.end());
  char out[96];
  const size_t n = v.size();
  std::snprintf(out, sizeof out, "%.*f / %.*f / %.*f", decimals, v[n / 2] * scale, decimals,
                v[std::min(n - 1, n * 99 / 100)] * scale, decimals, v.back() * scale);
  return out;
}

void PrintRow(const std::string& step, const std::vector<Step>& steps) {
  if (steps.empty()) return;
  std::vector<double> cold, calls, pages, ms;
  for (const Step& s : steps) {
    cold.push_back(s.cold);
    calls.push_back(s.calls);
    pages.push_back(s.pages);
    ms.push_back(s.ms);
  }
  std::printf("| %s | %zu | %s | %s | %s | %s | %s | %s |\n", step.c_str(), steps.size(),
              Spread(cold).c_str(), Spread(calls).c_str(), Spread(pages).c_str(),
              Spread(cold, 0.1, 1).c_str(), Spread(cold, 1.0, 0).c_str(),
              Spread(ms, 1.0, 2).c_str());
}

// Opens a fresh instance (instance and start), types `q` key by key and
// reads a page of 50: the steps in that order.
std::vector<Step> Type(const std::string& dir, const vnbench::SearchCase& c,
                       const std::u16string& q) {
  static Velnar::SearchResult results[50];
  std::vector<Step> steps;
  const Mark m;
  void* h = vnbench::OpenSearch(dir, c, 50);
  unsigned r = 0, n = 0;
  Velnar::VNSearchStartAdvanced(h, r, n);
  steps.push_back(m.Since());
  for (size_t len = 1; len <= q.size(); ++len) {
    std::u16string k = q.substr(0, len);
    const Mark key;
    Velnar::VNSearchStep(h, &k[0], r, n);
    steps.push_back(key.Since());
  }
  const Mark get;
  Velnar::VNSearchGetResult(h, results);
  steps.push_back(get.Since());
  Velnar::VNSearchDestroy(h);
  return steps;
}

// Type in a child process, which starts with none of the library's
// process-wide state (its block caches): the parent never searches. Empty
// when the child fails.
std::vector<Step> InChild(const std::string& dir, const vnbench::SearchCase& c,
                          const std::u16string& q) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t child = fork();
  if (child < 0) return {};
  if (child == 0) {
    close(fds[0]);
    const std::vector<Step> steps = Type(dir, c, q);
    const size_t bytes = steps.size() * sizeof(Step);
    bool ok = true;
    for (size_t done = 0; ok && done < bytes;) {
      const ssize_t k =
          write(fds[1], reinterpret_cast<const char*>(steps.data()) + done, bytes - done);
      ok = k > 0;
      done += ok ? static_cast<size_t>(k) : 0;
    }
    _exit(ok ? 0 : 1);
  }
  close(fds[1]);
  std::vector<Step> steps;
  Step s;
  size_t got = 0;
  for (ssize_t k; (k = read(fds[0], reinterpret_cast<char*>(&s) + got, sizeof s - got)) > 0;) {
    got += static_cast<size_t>(k);
    if (got == sizeof s) {
      steps.push_back(s);
      got = 0;
    }
  }
  close(fds[0]);
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return {};
  return steps;
}

// The keystrokes' cold reads by file: every file with any, most first,
// with its share.
void PrintByFile(const std::vector<std::vector<Step>>& byLength) {
  std::vector<std::pair<uint64_t, size_t>> sums(
      std::min(vnbench::WatchedFiles(), vnbench::kMaxWatched));
  uint64_t total = 0;
  for (size_t i = 0; i < sums.size(); ++i) sums[i].second = i;
  for (const std::vector<Step>& steps : byLength)
    for (const Step& s : steps)
      for (size_t i = 0; i < sums.size(); ++i) {
        sums[i].first += s.coldOf[i];
        total += s.coldOf[i];
      }
  std::sort(sums.begin(), sums.end(),
            [](const std::pair<uint64_t, size_t>& a, const std::pair<uint64_t, size_t>& b) {
              return a.first > b.first || (a.first == b.first && a.second < b.second);
            });
  std::printf("Keystrokes' cold reads by file (%llu):", static_cast<unsigned long long>(total));
  for (const auto& f : sums) {
    if (f.first == 0) break;
    std::printf(" %s %llu (%.0f %%);", vnbench::WatchedName(f.second).c_str(),
                static_cast<unsigned long long>(f.first), 100.0 * f.first / total);
  }
  std::printf("\n\n");
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vnbench;
  if (argc < 3) {
    std::fprintf(
        stderr,
        "usage: cold_bench SAMPLE_DIR INDEX_DIR [SEQUENCES] [instance|process] [china|world]\n");
    return 2;
  }
  const std::string sampleDir = argv[1], indexDir = argv[2];
  const size_t sequences = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 100;
  const bool freshProcess = argc > 4 && std::string(argv[4]) == "process";
  const std::string only = argc > 5 ? argv[5] : "";
  std::vector<std::string> names;
  for (const char* name : {"china", "world"})
    if (only.empty() || only == name) names.push_back(name);
  for (const std::string& name : names)
    if (!WatchIndexFiles(indexDir + "/" + name + "-index")) {
      std::fprintf(stderr, "cannot read %s/%s-index\n", indexDir.c_str(), name.c_str());
      return 1;
    }
  std::printf("# Cold reads: %zu index files, %llu pages of 4 KB\n\n", WatchedFiles(),
              static_cast<unsigned long long>(WatchedPages()));
  uint64_t worstDrop = 0;
  size_t drops = 0;
  std::printf("Each sequence from a fresh %s.\n\n",
              freshProcess ? "process (none of the library's process-wide caches)"
                           : "instance in one process (the library's process-wide caches kept)");
  for (const std::string& name : names) {
    Source source;
    if (!ReadSource(sampleDir + "/" + name + ".jsonl", source)) {
      std::fprintf(stderr, "cannot read %s/%s.jsonl\n", sampleDir.c_str(), name.c_str());
      return 1;
    }
    // The configuration the index was built with says how its
    // Chinese-character texts fold.
    Indexer::BuildConfig config;
    const std::string hanzi =
        Indexer::LoadBuildConfig(sampleDir + "/" + name + ".config.json", config).ok()
            ? config.hanzi.name
            : std::string("CHN-hanzi-vordex");
    const std::string dir = indexDir + "/" + name + "-index";
    for (const SearchCase& c : MakeCases(source, name == "world", sequences, hanzi)) {
      std::vector<Step> open, page, whole;
      std::vector<std::vector<Step>> byLength;
      for (const std::u16string& q : c.sequences) {
        worstDrop = std::max(worstDrop, DropIndexFiles());
        ++drops;
        const std::vector<Step> steps = freshProcess ? InChild(dir, c, q) : Type(dir, c, q);
        if (steps.size() != q.size() + 2) {
          std::fprintf(stderr, "a sequence of %s failed\n", c.name.c_str());
          return 1;
        }
        Step total;
        for (const Step& s : steps) {
          total.cold += s.cold;
          total.calls += s.calls;
          total.pages += s.pages;
          total.ms += s.ms;
        }
        open.push_back(steps.front());
        for (size_t len = 1; len <= q.size(); ++len) {
          if (byLength.size() < len) byLength.resize(len);
          byLength[len - 1].push_back(steps[len]);
        }
        page.push_back(steps.back());
        whole.push_back(total);
      }
      std::printf("## %s / %s (%zu sequences)\n\n", name.c_str(), c.name.c_str(),
                  c.sequences.size());
      std::printf(
          "| step | n | cold reads | read calls | new pages | est. ms at 0.1 ms | est. ms at 1 ms "
          "| measured ms |\n|---|---|---|---|---|---|---|---|\n");
      PrintRow("open", open);
      for (size_t len = 0; len < byLength.size(); ++len)
        PrintRow("key " + std::to_string(len + 1), byLength[len]);
      PrintRow("page of 50", page);
      PrintRow("search", whole);
      std::printf("\n");
      PrintByFile(byLength);
      std::fflush(stdout);
    }
  }
  std::printf(
      "Each cell: median / p99 / max. Dropped the index files %zu times: at most %llu of %llu "
      "pages resident after a drop (mincore).\n",
      drops, static_cast<unsigned long long>(worstDrop),
      static_cast<unsigned long long>(WatchedPages()));
  return 0;
}
