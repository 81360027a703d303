// The driver's one link to the firmware: the system table it was started with, and typed,
// scope-owning wrappers over the boot services that every layer uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/base/result.h"
#include "platform/uefi/system_table.h"

namespace vorn::fw {

// Set once at entry (and by each host test's firmware); a second call keeps the first binding
// unless `replace` is set, which only the host tests use between machines.
void Bind(efi::Handle image, efi::SystemTable* system, bool replace = false);
void Unbind();
bool IsBound();

efi::Handle ImageHandle();
efi::SystemTable& System();
efi::BootServices& Boot();
efi::RuntimeServices& Runtime();

// ---- Pool memory -----------------------------------------------------------------------------

// Boot-services data, the pool type the driver uses throughout.
Result<void*> PoolAllocate(size_t size);
Result<void*> PoolAllocateZero(size_t size);
void PoolFree(void* block);

struct PoolDeleter {
  void operator()(void* block) const { PoolFree(block); }
};
// A pool block owned by scope. Memory handed to another driver is released with `release()`.
template <typename T = uint8_t>
using PoolPtr = std::unique_ptr<T, PoolDeleter>;

template <typename T = uint8_t>
Result<PoolPtr<T>> PoolNew(size_t bytes, bool zero = true) {
  void* block = TRY(zero ? PoolAllocateZero(bytes) : PoolAllocate(bytes));
  return PoolPtr<T>(static_cast<T*>(block));
}

// Frees the block and clears the pointer; does nothing for a null pointer.
template <typename T>
void FreeAndNull(T*& block) {
  if (block != nullptr) {
    PoolFree(const_cast<void*>(static_cast<const void*>(block)));
    block = nullptr;
  }
}

// ---- Protocols -------------------------------------------------------------------------------

// The interface as the firmware reports it, null included (a GUID installed as a bare marker):
// for presence checks.
Result<void*> LocateProtocolRaw(const efi::Guid& guid);
Result<void*> HandleProtocolRaw(efi::Handle handle, const efi::Guid& guid);

// A typed interface to call through: a GUID that another driver installed with a null interface
// is EFI_NOT_FOUND here rather than a null pointer that looks found.
template <typename Protocol>
Result<Protocol*> LocateProtocol(const efi::Guid& guid) {
  void* interface = TRY(LocateProtocolRaw(guid));
  if (interface == nullptr) return Fail(status::kNotFound);
  return static_cast<Protocol*>(interface);
}
template <typename Protocol>
Result<Protocol*> HandleProtocol(efi::Handle handle, const efi::Guid& guid) {
  void* interface = TRY(HandleProtocolRaw(handle, guid));
  if (interface == nullptr) return Fail(status::kNotFound);
  return static_cast<Protocol*>(interface);
}

// A handle buffer from LocateHandleBuffer, freed with its owner.
class HandleBuffer {
 public:
  HandleBuffer() = default;
  HandleBuffer(efi::Handle* handles, size_t count) : handles_(handles), count_(count) {}
  efi::Handle* begin() const { return handles_.get(); }
  efi::Handle* end() const { return handles_.get() + count_; }
  size_t size() const { return count_; }
  efi::Handle operator[](size_t i) const { return handles_.get()[i]; }

 private:
  PoolPtr<efi::Handle> handles_;
  size_t count_ = 0;
};
Result<HandleBuffer> LocateHandles(const efi::Guid& protocol);

// ---- Task priority ---------------------------------------------------------------------------

// Raises the task priority for its scope.
class TplGuard {
 public:
  explicit TplGuard(efi::Tpl level) : previous_(Boot().RaiseTpl(level)) {}
  ~TplGuard() { Boot().RestoreTpl(previous_); }
  TplGuard(const TplGuard&) = delete;
  TplGuard& operator=(const TplGuard&) = delete;
  efi::Tpl Previous() const { return previous_; }

 private:
  efi::Tpl previous_;
};

// The priority the caller runs at, read without changing it.
efi::Tpl CurrentTpl();

// ---- Events ----------------------------------------------------------------------------------

// An event closed by its destructor.
class EventHandle {
 public:
  EventHandle() = default;
  explicit EventHandle(efi::Event event) : event_(event) {}
  EventHandle(EventHandle&& other) noexcept : event_(std::exchange(other.event_, nullptr)) {}
  EventHandle& operator=(EventHandle&& other) noexcept {
    if (this != &other) {
      Close();
      event_ = std::exchange(other.event_, nullptr);
    }
    return *this;
  }
  ~EventHandle() { Close(); }

  efi::Event get() const { return event_; }
  explicit operator bool() const { return event_ != nullptr; }
  efi::Event release() { return std::exchange(event_, nullptr); }
  void Close();

 private:
  efi::Event event_ = nullptr;
};

Result<EventHandle> CreateEvent(uint32_t type, efi::Tpl tpl = efi::tpl::kCallback, efi::EventNotify notify = nullptr,
                                void* context = nullptr);
// An event of the group (CreateEventEx): signalling any event of the group runs every notify.
Result<EventHandle> CreateEventInGroup(uint32_t type, efi::Tpl tpl, efi::EventNotify notify, const efi::Guid& group,
                                       void* context = nullptr);
// A timer event armed at once; `period100ns` is in the firmware's 100 ns units.
Result<EventHandle> CreateTimer(efi::TimerDelay delay, uint64_t period100ns, efi::EventNotify notify = nullptr,
                                void* context = nullptr, efi::Tpl tpl = efi::tpl::kCallback);

constexpr uint64_t Milliseconds(uint64_t ms) { return ms * 10'000; }

void Stall(uint64_t microseconds);

}  // namespace vorn::fw
