// Before setup resets the machine: the CMOS flag that asked for setup defaults is cleared, and
// drives whose security is enabled stop keeping their settings across the reset, so that they come
// back locked.
#include <cstring>

#include "core/platform/platform_hooks.h"
#include "platform/hw/hardware.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/bbs_table.h"
#include "platform/uefi/protocols/platform_interfaces.h"

namespace vorn::engine {
namespace {

namespace identify = efi::ata_identify;

constexpr uint16_t kUpperCmosIndexPort = 0x72;
constexpr uint16_t kUpperCmosDataPort = 0x73;
constexpr uint8_t kResetFlagsRegister = 0x84;
constexpr uint8_t kResetCmosFlag = 0x02;

// SET FEATURES, disable a SATA feature: Software Settings Preservation.
constexpr uint8_t kSetFeaturesCommand = 0xEF;
constexpr uint8_t kDisableSataFeature = 0x90;
constexpr uint16_t kSoftwareSettingsPreservationFeature = 6;
// A bus driver lists no more devices than this; a longer list is not walked further.
constexpr size_t kMostDevicesPerBus = 256;

bool KeepsSettingsWithSecurityOn(const uint16_t* words) {
  const uint16_t sata = words[identify::kSataCapabilities];
  const uint16_t security = words[identify::kSecurityStatus];
  return sata != identify::kNotReported &&
         (words[identify::kSataFeaturesSupported] & identify::kSoftwareSettingsPreservation) != 0 &&
         (security & identify::kSecurityEnabled) != 0 && (security & identify::kSecurityLocked) == 0;
}

void PreservationOff(efi::AhciBusProtocol& bus, efi::AhciAttachedDevice& device) {
  uint8_t command[efi::kAtaCommandBlockSize] = {};
  command[efi::ata_command_block::kFeatures] = kDisableSataFeature;
  std::memcpy(command + efi::ata_command_block::kSectorCount, &kSoftwareSettingsPreservationFeature,
              sizeof kSoftwareSettingsPreservationFeature);
  command[efi::ata_command_block::kCommand] = kSetFeaturesCommand;
  bus.ExecuteAtaCommand(&bus, &device, command);
}

}  // namespace

void ResetCmosFlagClear() {
  hw::Hardware& hardware = hw::Current();
  hardware.Out8(kUpperCmosIndexPort, kResetFlagsRegister);
  const uint8_t flags = hardware.In8(kUpperCmosDataPort);
  hardware.Out8(kUpperCmosIndexPort, kResetFlagsRegister);
  hardware.Out8(kUpperCmosDataPort, uint8_t(flags & ~kResetCmosFlag));
}

void DriveSettingsPreservationOff() {
  auto buses = fw::LocateHandles(efi::kAhciBusProtocolGuid);
  if (!buses) return;
  for (efi::Handle handle : *buses) {
    auto bus = fw::HandleProtocol<efi::AhciBusProtocol>(handle, efi::kAhciBusProtocolGuid);
    if (!bus) continue;
    efi::ListEntry* head = &(*bus)->devices;
    size_t walked = 0;
    for (efi::ListEntry* link = head->forward; link != nullptr && link != head && walked < kMostDevicesPerBus;
         link = link->forward, ++walked) {
      auto* device = reinterpret_cast<efi::AhciAttachedDevice*>(link);
      if (device->identify != nullptr && KeepsSettingsWithSecurityOn(device->identify)) PreservationOff(**bus, *device);
    }
  }
}

}  // namespace vorn::engine
