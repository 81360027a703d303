// A driver that the QEMU tests load through a Driver#### option of the machine's system
// partition: it reports itself healthy under the name its load options give (UTF-16 text), so
// that the Driver Health page has drivers of different names to list. It manages no controller.
#include <algorithm>
#include <cstring>

#include "platform/runtime/image_main.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/driver_health.h"
#include "platform/uefi/protocols/loaded_image.h"
#include "platform/uefi/protocols/misc.h"

using namespace vorn;

namespace {

constexpr size_t kNameCapacity = 40;  // UTF-16 units, the terminator included
efi::Char16 driverName[kNameCapacity] = u"Health probe";

efi::Status EFIAPI HealthStatus(efi::DriverHealthProtocol*, efi::Handle controller, efi::Handle,
                                efi::DriverHealthStatus* status, efi::DriverHealthHiiMessage** messages, void** form) {
  if (controller != nullptr) return efi::status::kUnsupported;  // no controller of its own
  if (status == nullptr) return efi::status::kInvalidParameter;
  *status = efi::DriverHealthStatus(0);
  if (messages != nullptr) *messages = nullptr;
  if (form != nullptr) *form = nullptr;
  return efi::status::kSuccess;
}

efi::Status EFIAPI Repair(efi::DriverHealthProtocol*, efi::Handle, efi::Handle, efi::DriverHealthRepairNotify) {
  return efi::status::kSuccess;
}

efi::Status EFIAPI DriverName(efi::ComponentName2Protocol*, const char*, efi::Char16** name) {
  if (name == nullptr) return efi::status::kInvalidParameter;
  *name = driverName;
  return efi::status::kSuccess;
}

efi::Status EFIAPI ControllerName(efi::ComponentName2Protocol*, efi::Handle, efi::Handle, const char*, efi::Char16**) {
  return efi::status::kUnsupported;
}

efi::DriverHealthProtocol health{HealthStatus, Repair};
char languages[] = "en-US";
efi::ComponentName2Protocol names{DriverName, ControllerName, languages};

// The name from the load options: whole UTF-16 units, cut to the room there is.
void NameFromLoadOptions(efi::Handle image) {
  auto loaded = fw::HandleProtocol<efi::LoadedImageProtocol>(image, efi::kLoadedImageProtocolGuid);
  if (!loaded || (*loaded)->loadOptions == nullptr) return;
  const size_t units = std::min<size_t>((*loaded)->loadOptionsSize / sizeof(efi::Char16), kNameCapacity - 1);
  if (units == 0) return;
  std::memcpy(driverName, (*loaded)->loadOptions, units * sizeof(efi::Char16));
  driverName[units] = 0;
}

}  // namespace

efi::Status VornDriverMain(efi::Handle image, efi::SystemTable*) {
  NameFromLoadOptions(image);
  efi::Handle handle = image;
  return fw::Boot().InstallMultipleProtocolInterfaces(&handle, &efi::kDriverHealthProtocolGuid, &health,
                                                      &efi::kComponentName2ProtocolGuid, &names, nullptr);
}
