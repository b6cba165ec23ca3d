// Thread library stand-in (namespace VnThread).
//
// Contract:
// - Runnable: interface of a thread body. `run` is called once, on the new
//   thread; the runnable is borrowed, never deleted by the library.
// - Thread(Runnable* r): starts a new thread that calls r->run() once. The
//   thread is detached: destroying the Thread object at once (as the search
//   instance does) neither stops nor waits for the started run. A null
//   runnable starts nothing. Any thread may construct a Thread.
//   If the system cannot start a thread, nothing runs (no exception leaves
//   the constructor); StartFailed() tells which happened.
// - Thread::sleep(ms): suspends the calling thread for ms milliseconds.
// - FastMutex: a non-recursive mutex; lock() blocks, unlock() must be called
//   by the thread that locked it. Not copyable.
#ifndef VN_PLATFORM_THREAD_H_
#define VN_PLATFORM_THREAD_H_

#include <mutex>

#include "platform/platform_api.h"

namespace VnThread {

class VN_PLATFORM_API Runnable {
 public:
  virtual ~Runnable();
  virtual void run() = 0;
};

class VN_PLATFORM_API Thread {
 public:
  explicit Thread(Runnable* runnable);
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  bool StartFailed() const { return startFailed_; }

  static void sleep(unsigned long milliseconds);

 private:
  bool startFailed_ = false;
};

class VN_PLATFORM_API FastMutex {
 public:
  FastMutex();
  ~FastMutex();
  FastMutex(const FastMutex&) = delete;
  FastMutex& operator=(const FastMutex&) = delete;

  void lock();
  void unlock();

 private:
  std::mutex mutex_;
};

// Holds a FastMutex for the lifetime of a scope.
class ScopedLock {
 public:
  explicit ScopedLock(FastMutex& m) : m_(m) { m_.lock(); }
  ~ScopedLock() { m_.unlock(); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  FastMutex& m_;
};

}  // namespace VnThread

#endif  // VN_PLATFORM_THREAD_H_
