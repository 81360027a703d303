// Marks the engine sets while it calls a driver's Config Access callback: a driver may call back
// into the engine from inside (Form Browser2, package updates), and the engine defers work that
// must not run under it, such as taking the package notification queue.
#pragma once

namespace vorn::engine {

struct CallbackMarks {
  bool insideDriverCallback = false;  // a driver's Callback is running
  bool callbacksRunning = false;      // a sweep or a single call of driver callbacks is under way
};

CallbackMarks& EngineCallbackMarks();

}  // namespace vorn::engine
