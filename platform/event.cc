// Event library stand-in: a registry of consumers, delivered synchronously.
#include "platform/event.h"

#include <mutex>
#include <new>
#include <vector>

namespace event {
namespace {

struct Registration {
  int handle;
  EventConsumer consumer;
  void* context;
};

// Built on the first call, so a consumer can be registered during static initialisation whatever
// order the files initialise in.
std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}

std::vector<Registration>& Registry() {
  static std::vector<Registration> r;
  return r;
}

// Guarded by RegistryMutex. Starts at 1 because 0 is AddConsumer's failure answer.
int nextHandle = 1;

}  // namespace

Event::~Event() = default;
CustomEvent::~CustomEvent() = default;

void EventHouse::PostEvent(Event* e) {
  if (e == nullptr) return;
  std::lock_guard<std::mutex> lock(RegistryMutex());
  // Consumers run in registration order under a non-recursive mutex, so a consumer must not call
  // PostEvent either.
  for (const Registration& r : Registry()) r.consumer(e->Code(), e->Data(), r.context);
}

int EventHouse::AddConsumer(EventConsumer consumer, void* context) {
  if (consumer == nullptr) return 0;
  std::lock_guard<std::mutex> lock(RegistryMutex());
  try {
    Registry().push_back({nextHandle, consumer, context});
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // Advances only after the push succeeded, so a failed registration uses up no handle.
  return nextHandle++;
}

void EventHouse::RemoveConsumer(int handle) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  std::vector<Registration>& r = Registry();
  for (size_t i = 0; i < r.size(); ++i) {
    if (r[i].handle == handle) {
      r.erase(r.begin() + static_cast<long>(i));
      return;
    }
  }
}

}  // namespace event
