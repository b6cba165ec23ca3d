// Thread and event stand-ins: a detached run that outlives its Thread
// object, and synchronous delivery to registered consumers.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform/event.h"
#include "platform/thread.h"

namespace {

// Setting `done` is the last thing run() does with the object, so the waiting test may let it go
// once it sees true.
class Flag : public VnThread::Runnable {
 public:
  void run() override {
    // Holds the run back, so that the Thread object is normally gone before `done` is set.
    VnThread::Thread::sleep(5);
    done = true;
  }
  // Atomic because the run writes it while the test thread polls it.
  std::atomic<bool> done{false};
};

TEST(Thread, RunGoesOnAfterTheThreadObjectIsGone) {
  Flag flag;
  {
    VnThread::Thread t(&flag);
    EXPECT_FALSE(t.StartFailed());
  }
  // Bounded waiting: 5000 passes of at least a millisecond give the run about five seconds before
  // the test fails instead of hanging.
  for (int i = 0; i < 5000 && !flag.done; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(flag.done);
  VnThread::Thread none(nullptr);  // starts nothing
}

struct Seen {
  int count = 0;
  unsigned short code = 0;
  void* data = nullptr;
};

// The context is the Seen given at registration, which keeps the consumers' records apart.
void Record(unsigned short code, void* data, void* context) {
  Seen* s = static_cast<Seen*>(context);
  ++s->count;
  s->code = code;
  s->data = data;
}

TEST(Event, ConsumersReceiveEveryPostedEventUntilRemoved) {
  Seen a, b;
  int ha = event::EventHouse::AddConsumer(Record, &a);
  int hb = event::EventHouse::AddConsumer(Record, &b);
  ASSERT_NE(0, ha);
  ASSERT_NE(ha, hb);
  EXPECT_EQ(0, event::EventHouse::AddConsumer(nullptr, nullptr));
  int payload = 0;
  {
    // The event is gone before the checks, which works because PostEvent delivers before it
    // returns; the payload lives outside the block.
    event::CustomEvent e(2050, &payload);
    event::EventHouse::PostEvent(&e);
  }
  EXPECT_EQ(1, a.count);
  EXPECT_EQ(2050, a.code);
  EXPECT_EQ(&payload, a.data);
  event::EventHouse::RemoveConsumer(ha);
  event::CustomEvent e2(7, nullptr);
  event::EventHouse::PostEvent(&e2);
  event::EventHouse::PostEvent(nullptr);
  EXPECT_EQ(1, a.count);
  // One from each real event; posting null reaches nobody.
  EXPECT_EQ(2, b.count);
  EXPECT_EQ(7, b.code);
  // b is a local, so leaving its consumer registered would let a later post write through a
  // dangling pointer.
  event::EventHouse::RemoveConsumer(hb);
}

}  // namespace
