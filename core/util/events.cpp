#include "core/util/events.h"

namespace vorn::engine {

Result<fw::EventHandle> TimerEventCreate(efi::EventNotify notify, void* context, efi::TimerDelay type,
                                         uint64_t period100ns, efi::Tpl tpl) {
  return fw::CreateTimer(type, period100ns, notify, context, tpl);
}

void EFIAPI FlagSetNotify(efi::Event, void* context) { *static_cast<volatile bool*>(context) = true; }

void SignalProtocolGuid(const efi::Guid& guid) {
  efi::Handle handle = nullptr;
  if (efi::IsError(fw::Boot().InstallProtocolInterface(&handle, &guid, efi::InterfaceType::Native, nullptr))) return;
  fw::Boot().UninstallProtocolInterface(handle, &guid, nullptr);
}

}  // namespace vorn::engine
