// The toolkit's singletons (application, window manager, screen surface, pointer dispatcher,
// animation manager, deferred updates, view timers, default controller) are made on first use.
// Setup can be entered more than once in a boot, so each can also be reset: the next Instance()
// then starts afresh.
#pragma once

#include <utility>

namespace vorn::toolkit {

// Derive as `class CThing : public Singleton<CThing>`, with a private default constructor and
// `friend class Singleton<CThing>;`.
template <class T>
class Singleton {
 public:
  static T& Instance() {
    if (instance_ == nullptr) instance_ = new T();
    return *instance_;
  }
  static bool Exists() { return instance_ != nullptr; }
  static void Reset() { delete std::exchange(instance_, nullptr); }

 protected:
  Singleton() = default;
  ~Singleton() = default;

 private:
  static inline T* instance_ = nullptr;
};

}  // namespace vorn::toolkit
