// Remembering an object without owning it. Registries of the toolkit (pressed and hovered views,
// focus entries, linked and highlighted views, timers, drag handlers) keep WeakPtrs: when the
// object dies, every WeakPtr to it reads null at once, so a registry forgets the object instead
// of calling into freed memory. The object's teardown forgets its weak references first thing,
// so that handlers run during the teardown already see it gone.
#pragma once

#include <cstdint>
#include <utility>

namespace vorn::toolkit {

class WeakTarget {
 public:
  WeakTarget() = default;
  WeakTarget(const WeakTarget&) = delete;
  WeakTarget& operator=(const WeakTarget&) = delete;

 protected:
  ~WeakTarget() { ForgetWeakReferences(); }
  // Every WeakPtr to this object reads null from now on.
  void ForgetWeakReferences();

 private:
  template <class T>
  friend class WeakPtr;

  // Shared by the object and its WeakPtrs; freed with the last of them.
  struct Anchor {
    WeakTarget* target;
    uint32_t holders;  // the WeakPtrs, plus one while the target still points at it
  };

  // Null when memory ran out: the WeakPtr then reads null, as if the object had died.
  Anchor* AnchorForWeak();
  static void Drop(Anchor* anchor);

  Anchor* anchor_ = nullptr;
};

template <class T>
class WeakPtr {
 public:
  WeakPtr() = default;
  WeakPtr(T* object) : anchor_(object != nullptr ? object->WeakTarget::AnchorForWeak() : nullptr) {}  // NOLINT
  WeakPtr(const WeakPtr& other) : anchor_(other.anchor_) {
    if (anchor_ != nullptr) ++anchor_->holders;
  }
  WeakPtr(WeakPtr&& other) noexcept : anchor_(std::exchange(other.anchor_, nullptr)) {}
  WeakPtr& operator=(WeakPtr other) noexcept {
    std::swap(anchor_, other.anchor_);
    return *this;
  }
  ~WeakPtr() { reset(); }

  void reset() { WeakTarget::Drop(std::exchange(anchor_, nullptr)); }

  T* get() const { return anchor_ != nullptr ? static_cast<T*>(anchor_->target) : nullptr; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const T* object) const { return get() == object; }

 private:
  WeakTarget::Anchor* anchor_ = nullptr;
};

}  // namespace vorn::toolkit
