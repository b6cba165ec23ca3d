// Compiled into libvnplatform_testing.so only (platform/CMakeLists.txt).
#include "platform/qdx_test_hooks.h"

#include <atomic>

namespace {

// kCount closes the enum, so a call added before it gets its own slot in both arrays.
constexpr int kCalls = static_cast<int>(QdxCall::kCount);
std::atomic<unsigned> pendingFailures[kCalls];
std::atomic<unsigned> callCounts[kCalls];

// An enum class can hold any int value, so both ends are checked before the value becomes an array
// index; kCount itself is refused.
bool Known(QdxCall call) { return static_cast<int>(call) >= 0 && static_cast<int>(call) < kCalls; }

}  // namespace

void QdxFailNext(QdxCall call, unsigned count) {
  if (Known(call)) pendingFailures[static_cast<int>(call)] = count;
}

unsigned QdxCallCount(QdxCall call) {
  return Known(call) ? callCounts[static_cast<int>(call)].load() : 0;
}

void QdxResetTestHooks() {
  for (int i = 0; i < kCalls; ++i) {
    pendingFailures[i] = 0;
    callCounts[i] = 0;
  }
}

// Counts the call first, so failed calls are counted too. A lost exchange reloads pending, which
// stops the counter from wrapping below 0: with 1 failure left and two threads, one gets true and
// the other reads 0 and gets false.
bool QdxHookCall(QdxCall call) {
  if (!Known(call)) return false;
  const int i = static_cast<int>(call);
  ++callCounts[i];
  unsigned pending = pendingFailures[i].load();
  while (pending > 0) {
    if (pendingFailures[i].compare_exchange_weak(pending, pending - 1)) return true;
  }
  return false;
}
