// Event library stand-in (namespace event).
//
// Contract:
// - Event: a posted event, carrying a 16-bit code and a data pointer that the
//   library never dereferences.
// - CustomEvent(code, data): an Event with the given code and pointer.
// - EventHouse::PostEvent(e): delivers *e synchronously, on the posting
//   thread, to every registered consumer, and returns after the last one.
//   The event may be destroyed as soon as PostEvent returns. A null event is
//   ignored. Safe to call from any thread.
// - Stand-in API for applications and tests: AddConsumer registers a
//   function that receives every posted event (code, data, context) and
//   returns a handle for RemoveConsumer, or 0 when it cannot register.
//   Consumers run while the library holds its consumer lock, so a consumer
//   must not add or remove consumers. RemoveConsumer returns after any
//   delivery to that consumer has ended.
#ifndef VN_PLATFORM_EVENT_H_
#define VN_PLATFORM_EVENT_H_

#include "platform/platform_api.h"

namespace event {

class VN_PLATFORM_API Event {
 public:
  Event(unsigned short code, void* data) : code_(code), data_(data) {}
  virtual ~Event();
  unsigned short Code() const { return code_; }
  void* Data() const { return data_; }

 private:
  unsigned short code_;
  void* data_;
};

class VN_PLATFORM_API CustomEvent : public Event {
 public:
  CustomEvent(unsigned short code, void* data) : Event(code, data) {}
  ~CustomEvent() override;
};

using EventConsumer = void (*)(unsigned short code, void* data, void* context);

class VN_PLATFORM_API EventHouse {
 public:
  static void PostEvent(Event* e);

  static int AddConsumer(EventConsumer consumer, void* context);
  static void RemoveConsumer(int handle);
};

}  // namespace event

#endif  // VN_PLATFORM_EVENT_H_
