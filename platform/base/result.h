// Result<T>: a value or the UEFI status that explains why there is none. Every fallible
// operation of the driver returns one; TRY() passes a failure up to the caller.
#pragma once

#include <new>
#include <type_traits>
#include <utility>

#include "platform/uefi/base.h"

namespace vorn {

using efi::Status;
namespace status = efi::status;

// The failure half of a Result, so that `return Fail(status::kNotFound);` converts to any Result.
struct Failure {
  Status status;
};
constexpr Failure Fail(Status s) { return Failure{s}; }

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(const T& value) : ok_(true) { new (&value_) T(value); }
  Result(T&& value) : ok_(true) { new (&value_) T(std::move(value)); }
  template <typename U, typename = std::enable_if_t<
                            std::is_constructible_v<T, U&&> && !std::is_same_v<std::decay_t<U>, T> &&
                            !std::is_same_v<std::decay_t<U>, Failure> && !std::is_same_v<std::decay_t<U>, Result>>>
  Result(U&& value) : ok_(true) {
    new (&value_) T(std::forward<U>(value));
  }
  Result(Failure failure) : ok_(false), status_(failure.status) {}

  Result(const Result& other) : ok_(other.ok_), status_(other.status_) {
    if (ok_) new (&value_) T(other.value_);
  }
  Result(Result&& other) noexcept : ok_(other.ok_), status_(other.status_) {
    if (ok_) new (&value_) T(std::move(other.value_));
  }
  Result& operator=(Result other) noexcept {
    Destroy();
    ok_ = other.ok_;
    status_ = other.status_;
    if (ok_) new (&value_) T(std::move(other.value_));
    return *this;
  }
  ~Result() { Destroy(); }

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  // The status: success when a value is held.
  Status status() const { return ok_ ? status::kSuccess : status_; }

  T& value() & { return value_; }
  const T& value() const& { return value_; }
  T&& value() && { return std::move(value_); }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }
  T& operator*() & { return value_; }
  const T& operator*() const& { return value_; }

  T value_or(T fallback) const& { return ok_ ? value_ : fallback; }

 private:
  void Destroy() {
    // The analyzer loses ok_ when TRY returns from inside its statement expression.
    if (ok_) value_.~T();  // NOLINT(clang-analyzer-core.uninitialized.Branch)
    ok_ = false;
  }

  bool ok_;
  Status status_ = status::kSuccess;
  union {
    T value_;
  };
};

// Result<void>: only a status.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : status_(failure.status) {}
  // A raw status converts directly: success and warnings are success.
  static Result FromStatus(Status s) { return efi::IsError(s) ? Result(Fail(s)) : Result(); }

  bool ok() const { return !efi::IsError(status_); }
  explicit operator bool() const { return ok(); }
  Status status() const { return status_; }

 private:
  Status status_ = status::kSuccess;
};

inline Result<void> Ok() { return {}; }
inline Result<void> Check(Status s) { return Result<void>::FromStatus(s); }

namespace detail {
template <typename T>
inline T&& TakeValue(Result<T>&& r) {
  return std::move(r).value();
}
inline void TakeValue(Result<void>&&) {}
}  // namespace detail

}  // namespace vorn

// Evaluates a Result; on failure returns its status from the enclosing function, else yields the value.
#define TRY(expression)                                                         \
  ({                                                                            \
    auto vorn_try_result_ = (expression);                                       \
    if (!vorn_try_result_.ok()) return ::vorn::Fail(vorn_try_result_.status()); \
    ::vorn::detail::TakeValue(std::move(vorn_try_result_));                     \
  })

// For a raw firmware status: returns it as a failure when it is an error.
#define TRY_STATUS(expression)                                                   \
  do {                                                                           \
    const ::efi::Status vorn_try_status_ = (expression);                         \
    if (::efi::IsError(vorn_try_status_)) return ::vorn::Fail(vorn_try_status_); \
  } while (0)
