// Runs a call that must not block on a FIFO, with a watchdog: when the call
// has not returned within the time given, every FIFO named is opened for
// writing (which releases a reader blocked in open) and the call is
// reported as blocked, so a regression fails the test instead of hanging
// the suite.
#ifndef VN_TESTS_SUPPORT_FIFO_WATCHDOG_H_
#define VN_TESTS_SUPPORT_FIFO_WATCHDOG_H_

#include <functional>
#include <string>
#include <vector>

namespace vntest {

// Makes a FIFO at `path` (replacing a file there); true on success.
bool MakeFifo(const std::string& path);

// True when `call` returned within `seconds`; false when the watchdog had
// to release it.
bool ReturnsWithoutBlocking(const std::function<void()>& call,
                            const std::vector<std::string>& fifos, int seconds = 10);

}  // namespace vntest

#endif  // VN_TESTS_SUPPORT_FIFO_WATCHDOG_H_
