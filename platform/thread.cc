// Thread library stand-in on the C++ standard library's threads.
#include "platform/thread.h"

#include <chrono>
#include <system_error>
#include <thread>

namespace VnThread {

Runnable::~Runnable() = default;

Thread::Thread(Runnable* runnable) {
  if (runnable == nullptr) return;
  try {
    // The lambda copies the pointer and does not capture this, since the detached run may outlive
    // the Thread object; the runnable itself must therefore stay alive until its run() has
    // returned.
    std::thread([runnable] { runnable->run(); }).detach();
  } catch (const std::system_error&) {
    startFailed_ = true;
  }
}

Thread::~Thread() = default;

void Thread::sleep(unsigned long milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

FastMutex::FastMutex() = default;
FastMutex::~FastMutex() = default;
void FastMutex::lock() { mutex_.lock(); }
void FastMutex::unlock() { mutex_.unlock(); }

}  // namespace VnThread
