/*
 * A forked child lowers its own file size limit, runs the call and sends a one-character verdict
 * and the text through a pipe. The parent reads the pipe to its end, reaps the child and only then
 * fills in the result. If the pipe or the fork fails, the result keeps its defaults, with exited
 * false.
 */
#include "tests/support/file_size_limit.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace vntest {
namespace {

bool WriteAll(int fd, const std::string& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

// End of file comes only once every write end is closed, so the parent closes its own copy first.
std::string ReadToEnd(int fd) {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return bytes;
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace

LimitedRun RunWithFileSizeLimit(uint64_t limit, const std::function<bool(std::string&)>& call) {
  LimitedRun run;
  int fds[2];
  if (::pipe(fds) != 0) return run;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return run;
  }
  if (child == 0) {
    ::close(fds[0]);
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit r{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    if (::setrlimit(RLIMIT_FSIZE, &r) != 0) ::_exit(2);
    std::string text;
    const bool ok = call(text);
    // The answer first, then its text: the pipe is no file, so the limit
    // does not touch it.
    if (!WriteAll(fds[1], std::string(1, ok ? '1' : '0') + text)) ::_exit(3);
    ::_exit(0);
  }
  ::close(fds[1]);
  // Read before waiting: a child blocked on a full pipe would never exit.
  const std::string answer = ReadToEnd(fds[0]);
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // Exit codes 2 (limit not set) and 3 (answer not written) count as not exited.
  run.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !answer.empty();
  if (run.exited) {
    // "0disk full" gives ok false and text "disk full".
    run.ok = answer[0] == '1';
    run.text = answer.substr(1);
  }
  return run;
}

}  // namespace vntest
