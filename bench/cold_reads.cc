/*
 * Counts the reads of index files and decides for each whether it had to go to the device.
 * WatchIndexFiles maps the files and raises a flag; from then on NoteRead matches a descriptor to
 * a watched file, asks mincore about the pages and adds to shared atomic counters, which Counts
 * and ColdReadsOf read back. DropIndexFiles empties the cache between measurements. NoteRead has
 * to run before the read it describes, since the read itself makes its pages resident.
 */
#include "bench/cold_reads.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <vector>

namespace vnbench {
namespace {

constexpr uint64_t kPage = 4096;

struct Watched {
  // Device and inode together identify the file, so a read matches through any descriptor,
  // whatever path opened it.
  dev_t dev;
  ino_t ino;
  uint64_t size;
  uint8_t* map;  // PROT_READ, never touched: only for mincore
  std::string path;
};

std::vector<Watched> files;  // set before any search, then only read
std::atomic<bool> watching{false};
std::atomic<uint64_t> calls{0}, coldCalls{0}, bytes{0};
std::atomic<uint64_t> coldOf[kMaxWatched];

uint64_t Pages(uint64_t size) { return (size + kPage - 1) / kPage; }

// Whether every page of [first, last] of `w` is resident.
bool Resident(const Watched& w, uint64_t first, uint64_t last) {
  const uint64_t pages = Pages(w.size);
  if (first >= pages) return true;  // past the end: nothing to read
  if (last >= pages) last = pages - 1;
  unsigned char vec[256];
  for (uint64_t at = first; at <= last;) {
    // One call covers at most 256 pages (1 MB), as vec holds a byte per page; a longer range takes
    // more rounds.
    const uint64_t k = std::min<uint64_t>(last - at + 1, sizeof vec);
    // A failing mincore makes the read count as cold.
    if (mincore(w.map + at * kPage, k * kPage, vec) != 0) return false;
    for (uint64_t i = 0; i < k; ++i)
      if ((vec[i] & 1) == 0) return false;
    at += k;
  }
  return true;
}

uint64_t ResidentOf(const Watched& w) {
  const uint64_t pages = Pages(w.size);
  std::vector<unsigned char> vec(pages);
  if (pages == 0 || mincore(w.map, w.size, vec.data()) != 0) return 0;
  uint64_t n = 0;
  for (unsigned char v : vec) n += v & 1;
  return n;
}

}  // namespace

void NoteRead(int fd, int64_t offset, size_t n) {
  if (!watching.load(std::memory_order_acquire) || n == 0) return;
  struct stat st;
  if (fstat(fd, &st) != 0) return;
  for (size_t f = 0; f < files.size(); ++f) {
    const Watched& w = files[f];
    if (w.dev != st.st_dev || w.ino != st.st_ino) continue;
    // A negative offset stands for the descriptor's current position, which lseek reports without
    // moving it.
    if (offset < 0) offset = lseek(fd, 0, SEEK_CUR);
    if (offset < 0) return;
    calls.fetch_add(1, std::memory_order_relaxed);
    bytes.fetch_add(n, std::memory_order_relaxed);
    const uint64_t first = static_cast<uint64_t>(offset) / kPage;
    // The last page comes from the last byte asked for: offset 4000 with n 200 spans bytes 4000 to
    // 4199, so pages 0 and 1. The n == 0 test above keeps the subtraction from wrapping.
    if (!Resident(w, first, (static_cast<uint64_t>(offset) + n - 1) / kPage)) {
      coldCalls.fetch_add(1, std::memory_order_relaxed);
      if (f < kMaxWatched) coldOf[f].fetch_add(1, std::memory_order_relaxed);
    }
    return;
  }
}

bool WatchIndexFiles(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return false;
  for (dirent* e; (e = readdir(d)) != nullptr;) {
    const std::string path = dir + "/" + e->d_name;
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) continue;
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) continue;
    void* map = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    // The mapping outlives the descriptor and is kept until the process ends.
    close(fd);
    if (map == MAP_FAILED) continue;
    files.push_back({st.st_dev, st.st_ino, static_cast<uint64_t>(st.st_size),
                     static_cast<uint8_t*>(map), path});
  }
  closedir(d);
  // Release pairs with the acquire in NoteRead, so a thread that sees the flag also sees the
  // entries added above.
  watching.store(true, std::memory_order_release);
  return true;
}

size_t WatchedFiles() { return files.size(); }

uint64_t WatchedPages() {
  uint64_t n = 0;
  for (const Watched& w : files) n += Pages(w.size);
  return n;
}

uint64_t ResidentPages() {
  uint64_t n = 0;
  for (const Watched& w : files) n += ResidentOf(w);
  return n;
}

uint64_t DropIndexFiles() {
  for (const Watched& w : files) {
    const int fd = open(w.path.c_str(), O_RDONLY);
    if (fd < 0) continue;
    fdatasync(fd);  // dirty pages (an index just built) are not dropped
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
  }
  return ResidentPages();
}

uint64_t ColdReadsOf(size_t i) {
  return i < kMaxWatched ? coldOf[i].load(std::memory_order_relaxed) : 0;
}

std::string WatchedName(size_t i) {
  if (i >= files.size()) return std::string();
  const std::string& p = files[i].path;
  const size_t slash = p.rfind('/');
  // /idx/china-index/a.bin gives china-index/a.bin, which tells apart files of the same name in
  // two index directories.
  const size_t dirSlash =
      slash == std::string::npos || slash == 0 ? std::string::npos : p.rfind('/', slash - 1);
  const std::string dir =
      slash == std::string::npos
          ? std::string()
          : p.substr(dirSlash == std::string::npos ? 0 : dirSlash + 1,
                     slash - (dirSlash == std::string::npos ? 0 : dirSlash + 1));
  return (dir.empty() ? std::string() : dir + "/") +
         (slash == std::string::npos ? p : p.substr(slash + 1));
}

ReadCounts Counts() {
  return {calls.load(std::memory_order_relaxed), coldCalls.load(std::memory_order_relaxed),
          bytes.load(std::memory_order_relaxed)};
}

}  // namespace vnbench
