// What the views, the compositor and the view timers need of the main loop: raising the render,
// composite and animation requests that the next pass serves, and a periodic tick. The
// application object implements MainLoop and installs itself with SetMainLoop; until one is
// installed, requests are only remembered by their senders and no timer can be registered (host
// tests of the views drive the passes themselves).
#pragma once

#include <cstdint>

namespace vorn::toolkit {

enum class NotifyKind : uint32_t { kRender = 1, kComposite = 2, kAnimation = 3 };

// Registered with the application for one kind; told when a pass serves that kind.
class NotifyHandler {
 public:
  virtual void OnEvent(NotifyKind kind, uint32_t argument) = 0;

 protected:
  ~NotifyHandler() = default;
};

// A periodic timer of the application.
class TickHandler {
 public:
  virtual void OnTick() = 0;

 protected:
  ~TickHandler() = default;
};

class MainLoop {
 public:
  static constexpr int32_t kNoSlot = -1;

  // Sets the request flag of the kind; the next pass notifies the handlers of that kind.
  virtual void RequestNotify(NotifyKind kind) = 0;
  // First free timer entry, last fired now; kNoSlot when all are taken.
  virtual int32_t AddTimer(TickHandler& handler, int32_t periodMs) = 0;
  virtual void RemoveTimer(int32_t slot) = 0;

 protected:
  ~MainLoop() = default;
};

// Null until the application installs itself.
MainLoop* CurrentMainLoop();
void SetMainLoop(MainLoop* loop);

}  // namespace vorn::toolkit
