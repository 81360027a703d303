/*
 * Brings the setup driver up from a firmware volume and passes control to it. DispatchVolume gives
 * the volume to the DXE core, and the drivers it runs may publish the POST services;
 * PostServicesPresent looks for those, and HandPostOver calls them or fails when they are absent.
 */
#include "board/boot_manager.h"

#include <cstring>

#include "board/board_settings.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/misc.h"
#include "platform/uefi/protocols/post_services.h"

namespace vorn::board {
namespace {

constexpr size_t kPageSize = 4096;

Result<efi::DxeServicesTable*> DxeServices() {
  const auto& system = fw::System();
  for (uintptr_t i = 0; i < system.tableEntryCount; ++i) {
    const auto& entry = system.configurationTable[i];
    if (entry.vendorGuid == efi::kDxeServicesTableGuid) return static_cast<efi::DxeServicesTable*>(entry.vendorTable);
  }
  return Fail(status::kNotFound);
}

// Rounds up, so 4096 bytes take one page and 4097 take two. DispatchVolume frees with the same
// count that the allocation used.
uintptr_t PagesFor(size_t bytes) { return (bytes + kPageSize - 1) / kPageSize; }

Result<void*> CopyToOwnPages(Bytes data) {
  efi::PhysicalAddress pages = 0;
  TRY_STATUS(fw::Boot().AllocatePages(efi::AllocateType::AnyPages, efi::MemoryType::BootServicesData,
                                      PagesFor(data.size()), &pages));
  auto* copy = reinterpret_cast<void*>(uintptr_t(pages));
  std::memcpy(copy, data.data(), data.size());
  return copy;
}

}  // namespace

Result<void> StopWatchdog() { return Check(fw::Boot().SetWatchdogTimer(kWatchdogOff, 0, 0, nullptr)); }

void ConnectAllControllers() {
  uintptr_t count = 0;
  efi::Handle* handles = nullptr;
  if (efi::IsError(
          fw::Boot().LocateHandleBuffer(efi::LocateSearchType::AllHandles, nullptr, nullptr, &count, &handles)))
    return;
  fw::HandleBuffer owned(handles, count);
  // The status is dropped because many handles are no controllers, and one that fails to connect
  // must not keep the rest from their turn.
  for (efi::Handle handle : owned) fw::Boot().ConnectController(handle, nullptr, nullptr, true);
}

Result<void> DispatchVolume(Bytes volume) {
  if (volume.empty()) return Fail(status::kNotFound);
  // Looked up before the copy is made, so a missing table leaves no pages to release.
  auto* dxe = TRY(DxeServices());
  void* copy = TRY(CopyToOwnPages(volume));
  efi::Handle volumeHandle = nullptr;
  const efi::Status processed = dxe->ProcessFirmwareVolume(copy, volume.size(), &volumeHandle);
  if (efi::IsError(processed)) {
    // Refused: nobody holds the copy.
    fw::Boot().FreePages(reinterpret_cast<uintptr_t>(copy), PagesFor(volume.size()));
    return Fail(processed);
  }
  // Processing only makes the volume's drivers known; this call runs those whose dependencies are
  // met. The copy stays allocated even when dispatching fails, since the core now refers to it.
  return Check(dxe->Dispatch());
}

bool PostServicesPresent() { return fw::LocateProtocolRaw(efi::kPostServicesProtocolGuid).ok(); }

Result<void> HandPostOver() {
  auto* services = TRY(fw::LocateProtocol<efi::PostServicesProtocol>(efi::kPostServicesProtocolGuid));
  if (services->PostRunToBoot == nullptr) return Fail(status::kUnsupported);
  return Check(services->PostRunToBoot());
}

}  // namespace vorn::board
