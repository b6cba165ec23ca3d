// The reads of an index directory's files from a cold page cache, seen from
// outside the library: its files are mapped (never touched) so that mincore
// tells which of their 4 KB pages are resident, posix_fadvise drops them,
// and the library's read and pread calls on them are counted by an
// interposer (cold_reads.cc defines read, pread and pread64 in the
// executable, which the dynamic linker binds libvnsearch.so's calls to).
// A read call is cold when a page it asks for is not resident before it:
// on a head unit's eMMC or SD card each costs about one random read.
#ifndef VN_BENCH_COLD_READS_H_
#define VN_BENCH_COLD_READS_H_

#include <cstdint>
#include <string>

namespace vnbench {

struct ReadCounts {
  uint64_t calls = 0;      // read/pread calls on the index files
  uint64_t coldCalls = 0;  // of them, asking for a page not resident before
  uint64_t bytes = 0;      // asked for by them
};

// Maps every regular file of `dir` (not its subdirectories) for mincore and
// starts counting reads of them. False when the directory cannot be read.
bool WatchIndexFiles(const std::string& dir);
// The files watched and their size in pages.
size_t WatchedFiles();
uint64_t WatchedPages();
// Resident pages of the watched files now (mincore).
uint64_t ResidentPages();
// Drops every watched file from the page cache (written back first, then
// POSIX_FADV_DONTNEED).
// Answers the pages still resident after it.
uint64_t DropIndexFiles();
// The counts since the watch began.
ReadCounts Counts();
// Most files watched whose cold reads are told apart (ColdReadsOf).
constexpr size_t kMaxWatched = 192;
// The cold reads of watched file i (in the order WatchedName gives) since
// the watch began; files past kMaxWatched count under none.
uint64_t ColdReadsOf(size_t i);
// The file name (without its directory) of watched file i, and the name
// of its directory.
std::string WatchedName(size_t i);

}  // namespace vnbench

#endif  // VN_BENCH_COLD_READS_H_
