#include "platform/services/firmware.h"

namespace vorn::fw {
namespace {

struct Binding {
  efi::Handle image = nullptr;
  efi::SystemTable* system = nullptr;
};
Binding binding;

}  // namespace

void Bind(efi::Handle image, efi::SystemTable* system, bool replace) {
  if (binding.system != nullptr && !replace) return;
  binding = Binding{image, system};
}
void Unbind() { binding = Binding{}; }
bool IsBound() { return binding.system != nullptr; }

efi::Handle ImageHandle() { return binding.image; }
efi::SystemTable& System() { return *binding.system; }
efi::BootServices& Boot() { return *binding.system->bootServices; }
efi::RuntimeServices& Runtime() { return *binding.system->runtimeServices; }

Result<void*> PoolAllocate(size_t size) {
  void* block = nullptr;
  TRY_STATUS(Boot().AllocatePool(efi::MemoryType::BootServicesData, size, &block));
  return block;
}

Result<void*> PoolAllocateZero(size_t size) {
  void* block = TRY(PoolAllocate(size));
  Boot().SetMem(block, size, 0);
  return block;
}

void PoolFree(void* block) {
  if (block != nullptr) Boot().FreePool(block);
}

Result<void*> LocateProtocolRaw(const efi::Guid& guid) {
  void* interface = nullptr;
  TRY_STATUS(Boot().LocateProtocol(&guid, nullptr, &interface));
  return interface;
}

Result<void*> HandleProtocolRaw(efi::Handle handle, const efi::Guid& guid) {
  void* interface = nullptr;
  TRY_STATUS(Boot().HandleProtocol(handle, &guid, &interface));
  return interface;
}

Result<HandleBuffer> LocateHandles(const efi::Guid& protocol) {
  uintptr_t count = 0;
  efi::Handle* handles = nullptr;
  TRY_STATUS(Boot().LocateHandleBuffer(efi::LocateSearchType::ByProtocol, &protocol, nullptr, &count, &handles));
  return HandleBuffer(handles, count);
}

efi::Tpl CurrentTpl() {
  const efi::Tpl current = Boot().RaiseTpl(efi::tpl::kHighLevel);
  Boot().RestoreTpl(current);
  return current;
}

void EventHandle::Close() {
  // NOLINTNEXTLINE(clang-analyzer-core.UndefinedBinaryOperatorResult): as in Result, a failed TRY
  if (event_ != nullptr) {
    Boot().CloseEvent(event_);
    event_ = nullptr;
  }
}

Result<EventHandle> CreateEvent(uint32_t type, efi::Tpl tpl, efi::EventNotify notify, void* context) {
  efi::Event event = nullptr;
  TRY_STATUS(Boot().CreateEvent(type, tpl, notify, context, &event));
  return EventHandle(event);
}

Result<EventHandle> CreateEventInGroup(uint32_t type, efi::Tpl tpl, efi::EventNotify notify, const efi::Guid& group,
                                       void* context) {
  efi::Event event = nullptr;
  TRY_STATUS(Boot().CreateEventEx(type, tpl, notify, context, &group, &event));
  return EventHandle(event);
}

Result<EventHandle> CreateTimer(efi::TimerDelay delay, uint64_t period100ns, efi::EventNotify notify, void* context,
                                efi::Tpl tpl) {
  const uint32_t type = efi::event_type::kTimer | (notify != nullptr ? efi::event_type::kNotifySignal : 0);
  EventHandle event = TRY(CreateEvent(type, tpl, notify, context));
  TRY_STATUS(Boot().SetTimer(event.get(), delay, period100ns));
  return event;
}

void Stall(uint64_t microseconds) { Boot().Stall(microseconds); }

}  // namespace vorn::fw
