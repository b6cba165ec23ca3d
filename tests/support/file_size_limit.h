// Runs a call as if the disk filled up: in a child process whose files may
// not grow past a limit (RLIMIT_FSIZE with SIGXFSZ ignored, so a write past
// it fails with EFBIG instead of killing the process), without filling the
// machine's disk.
#ifndef VN_TESTS_SUPPORT_FILE_SIZE_LIMIT_H_
#define VN_TESTS_SUPPORT_FILE_SIZE_LIMIT_H_

#include <cstdint>
#include <functional>
#include <string>

namespace vntest {

struct LimitedRun {
  bool exited = false;  // the child ended by returning from `call`
  bool ok = false;      // what `call` answered
  std::string text;     // and the text it gave
};

// `call` in a forked child whose files may hold at most `limit` bytes;
// what it answered, passed back through a pipe. The child ends with _exit,
// so nothing of the parent's (open files, test state) is flushed twice.
// The child has the calling thread only: threads the parent keeps (a
// library's pool) are not there.
LimitedRun RunWithFileSizeLimit(uint64_t limit, const std::function<bool(std::string&)>& call);

// Whether a child forked while the parent has other threads may start
// threads: not under the thread sanitizer, which ends such a child.
#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadsInForkedChildren = false;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kThreadsInForkedChildren = false;
#else
constexpr bool kThreadsInForkedChildren = true;
#endif
#else
constexpr bool kThreadsInForkedChildren = true;
#endif

}  // namespace vntest

#endif  // VN_TESTS_SUPPORT_FILE_SIZE_LIMIT_H_
