// read, pread and pread64 of the cold benchmark's executable: the dynamic
// linker binds libvnsearch.so's calls to these (an executable's symbols
// come first), which tell cold_reads.cc of the read, then make it with the
// C library's own. No system header declares them here, so that each keeps
// the C library's ABI on every target (pread's offset is a long, pread64's
// 64 bits, whatever _FILE_OFFSET_BITS says). Visible by default: the
// project builds with hidden symbols.
#include <dlfcn.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace vnbench {
// cold_reads.cc: notes a read of `n` bytes at `offset` (-1: the current one).
void NoteRead(int fd, int64_t offset, size_t n);
}  // namespace vnbench

namespace {

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) ssize_t read(int fd, void* buf, size_t n) {
  using Read = ssize_t (*)(int, void*, size_t);
  static const Read next = Next<Read>("read");
  vnbench::NoteRead(fd, -1, n);
  return next(fd, buf, n);
}

__attribute__((visibility("default"))) ssize_t pread(int fd, void* buf, size_t n, long offset) {
  using Pread = ssize_t (*)(int, void*, size_t, long);
  static const Pread next = Next<Pread>("pread");
  vnbench::NoteRead(fd, offset, n);
  return next(fd, buf, n, offset);
}

__attribute__((visibility("default"))) ssize_t pread64(int fd, void* buf, size_t n,
                                                       int64_t offset) {
  using Pread64 = ssize_t (*)(int, void*, size_t, int64_t);
  static const Pread64 next = Next<Pread64>("pread64");
  vnbench::NoteRead(fd, offset, n);
  return next(fd, buf, n, offset);
}

}  // extern "C"
