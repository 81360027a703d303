#include "core/boot/device_health.h"

#include <algorithm>
#include <vector>

#include "platform/services/firmware.h"
#include "platform/uefi/protocols/driver_health.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::engine {
namespace {

constexpr uint32_t kOpenedByDriverOrChild = efi::open_protocol::kByDriver | efi::open_protocol::kByChildController;

// The agents that opened a protocol of `handle` by driver or child controller, and whether one of
// those opens names `target` itself.
bool OpensOf(efi::Handle handle, efi::Handle target, std::vector<efi::Handle>& agents) {
  efi::Guid** protocols = nullptr;
  uintptr_t protocolCount = 0;
  if (efi::IsError(fw::Boot().ProtocolsPerHandle(handle, &protocols, &protocolCount))) return false;
  fw::PoolPtr<efi::Guid*> ownedProtocols(protocols);
  for (uintptr_t p = 0; p < protocolCount; ++p) {
    efi::OpenProtocolInformationEntry* entries = nullptr;
    uintptr_t entryCount = 0;
    if (efi::IsError(fw::Boot().OpenProtocolInformation(handle, protocols[p], &entries, &entryCount))) continue;
    fw::PoolPtr<efi::OpenProtocolInformationEntry> ownedEntries(entries);
    for (uintptr_t e = 0; e < entryCount; ++e) {
      if ((entries[e].attributes & kOpenedByDriverOrChild) == 0) continue;
      if (entries[e].agentHandle == target || entries[e].controllerHandle == target) return true;
      agents.push_back(entries[e].agentHandle);
    }
  }
  return false;
}

}  // namespace

bool HandleOpenedByChain(efi::Handle handle, efi::Handle target) {
  // Walked with a list of handles still to look at, each handle once, so that no handle graph
  // deepens the stack or loops.
  std::vector<efi::Handle> pending = {handle};
  std::vector<efi::Handle> seen;
  while (!pending.empty()) {
    const efi::Handle next = pending.back();
    pending.pop_back();
    if (next == nullptr || std::find(seen.begin(), seen.end(), next) != seen.end()) continue;
    seen.push_back(next);
    if (OpensOf(next, target, pending)) return true;
  }
  return false;
}

bool DriverHealthManagesHandle(efi::Handle target) {
  auto drivers = fw::LocateHandles(efi::kDriverHealthProtocolGuid);
  if (!drivers) return false;
  for (efi::Handle driver : *drivers)
    if (HandleOpenedByChain(driver, target)) return true;
  return false;
}

Result<void> BootDeviceHealthRepair(const efi::DevicePathProtocol* path) {
  auto* remaining = const_cast<efi::DevicePathProtocol*>(path);
  efi::Handle device = nullptr;
  TRY_STATUS(fw::Boot().LocateDevicePath(&efi::kDevicePathProtocolGuid, &remaining, &device));
  if (!DriverHealthManagesHandle(device)) return Fail(status::kUnsupported);

  auto* health = TRY(fw::HandleProtocol<efi::DriverHealthProtocol>(device, efi::kDriverHealthProtocolGuid));
  efi::DriverHealthStatus state = efi::DriverHealthStatus::Healthy;
  TRY_STATUS(health->GetHealthStatus(health, device, nullptr, &state, nullptr, nullptr));
  TRY(fw::LocateProtocolRaw(efi::kFormBrowser2ProtocolGuid));

  if (state == efi::DriverHealthStatus::RepairRequired &&
      efi::IsError(health->Repair(health, device, nullptr, nullptr)))
    return Fail(status::kUnsupported);
  if (efi::IsError(health->GetHealthStatus(health, device, nullptr, &state, nullptr, nullptr)) ||
      state != efi::DriverHealthStatus::Healthy)
    return Fail(status::kUnsupported);
  return Ok();
}

}  // namespace vorn::engine
