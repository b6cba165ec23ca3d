#include "tests/support/fifo_watchdog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

namespace vntest {

bool MakeFifo(const std::string& path) {
  std::remove(path.c_str());
  return ::mkfifo(path.c_str(), 0600) == 0;
}

bool ReturnsWithoutBlocking(const std::function<void()>& call,
                            const std::vector<std::string>& fifos, int seconds) {
  std::future<void> done = std::async(std::launch::async, call);
  if (done.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready) {
    done.get();
    return true;
  }
  // Blocked: give every reader waiting in open() a writer that closes at
  // once (end of file), until the call returns.
  while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    for (const std::string& f : fifos) {
      const int fd = ::open(f.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
  }
  done.get();
  return false;
}

}  // namespace vntest
