// An owning pointer to a reference-counted toolkit object (a view, a controller, a layout, a
// listener): it takes a reference when it is made from a pointer and gives it back when it goes.
// Held across a call into a handler, it keeps the object alive even when the handler drops the
// object's last other reference.
#pragma once

#include <utility>

namespace vorn::toolkit {

template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  // Takes a reference of its own.
  RefPtr(T* object) : object_(object) {  // NOLINT: implicit on purpose, like a raw pointer
    if (object_ != nullptr) object_->AddRef();
  }
  // Takes over the reference the caller holds (a new view or controller's creator reference).
  static RefPtr Adopt(T* object) {
    RefPtr p;
    p.object_ = object;
    return p;
  }
  RefPtr(const RefPtr& other) : RefPtr(other.object_) {}
  RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  RefPtr& operator=(RefPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~RefPtr() { reset(); }

  void reset() {
    if (T* object = std::exchange(object_, nullptr)) object->Release();
  }
  // Gives the reference up to the caller, who must release it.
  T* leak() { return std::exchange(object_, nullptr); }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

}  // namespace vorn::toolkit
