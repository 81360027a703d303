// The handlers that only call a platform interface or touch one variable of the platform's.
#include <cstring>

#include "core/boot/boot_menu.h"
#include "core/boot/boot_options.h"
#include "core/boot/legacy_bios.h"
#include "core/platform/platform_hooks.h"
#include "platform/services/variables.h"
#include "platform/uefi/protocols/misc.h"
#include "platform/uefi/protocols/platform_interfaces.h"

namespace vorn::engine {
namespace {

namespace attribute = efi::variable_attribute;

using efi::kLastBootGuid;
using efi::kUpdateCountGuid;
// The boot menu was used: the platform's legacy boot menu need not show again.
constexpr uint32_t kBootMenuUsedMark = 0x55AA55AA;
constexpr uint32_t kNvBsRt = attribute::kNonVolatile | attribute::kBootServiceAccess | attribute::kRuntimeAccess;

template <typename Interface>
Interface* Locate(const efi::Guid& guid) {
  auto found = fw::LocateProtocol<Interface>(guid);
  return found ? *found : nullptr;
}

}  // namespace

void PlatformKeyPoll(uintptr_t, uintptr_t) {
  if (auto* poll = Locate<efi::PlatformKeyPoll>(efi::kPlatformKeyPollGuid)) poll->Poll(poll, 0);
}

void SetupEnterPlatformCall() {
  if (auto* loader = Locate<efi::PlatformOsLoader>(efi::kPlatformOsLoaderGuid)) loader->SetupEntered();
}

void BootNotifyBefore() {
  if (auto* notify = Locate<efi::PlatformBootNotify>(efi::kPlatformBootNotifyGuid)) notify->BeforeBoot();
}

void BootNotifyAfter() {
  if (auto* notify = Locate<efi::PlatformBootNotify>(efi::kPlatformBootNotifyGuid)) notify->AfterBoot();
}

void LastBootClear() {
  static_cast<void>(fw::VariableWrite(u"LastBoot", kLastBootGuid, attribute::kNonVolatile, Bytes()));
}

void LegacyBootRetry() {
  auto current = fw::VariableReadAlloc(u"BootCurrent", efi::kGlobalVariableGuid);
  if (!current || current->size != sizeof(uint16_t)) return;
  uint16_t number;
  std::memcpy(&number, current->data.get(), sizeof number);
  const BootOptionRecord* option = BootOptionFind(number);
  if (option == nullptr || !option->IsBbs() || option->legacyDeviceCount < 2) return;
  auto bios = LegacyBiosLocate();
  if (!bios || !BbsTable::Get()) return;
  auto* path = const_cast<efi::DevicePathProtocol*>(option->PathPointer());
  // Each call tries the group's next device; it returns only when that one did not boot either.
  for (uint16_t retry = 1; retry < option->legacyDeviceCount; ++retry) (*bios)->LegacyBoot(*bios, path, 0, nullptr);
}

void BootMenuMarkAndBoot() {
  static_cast<void>(fw::VariableWrite(u"BbsPopupCalled", kLastBootGuid, attribute::kBootServiceAccess,
                                      AsBytes(&kBootMenuUsedMark, sizeof kBootMenuUsedMark)));
  BootNowBootSelected();
}

void UpdateCountIncrement() {
  uint32_t count = 0;
  if (auto stored = fw::VariableReadAlloc(u"SetUpdateCountVar", kUpdateCountGuid);
      stored && stored->size >= sizeof count)
    std::memcpy(&count, stored->data.get(), sizeof count);
  ++count;
  static_cast<void>(fw::VariableWrite(u"SetUpdateCountVar", kUpdateCountGuid, kNvBsRt, AsBytes(&count, sizeof count)));
}

}  // namespace vorn::engine
