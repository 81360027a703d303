// Questions the board features ask of the platform: the board's type, from a register of its
// embedded controller, whether the processor is of the family that tunes without a power-saving
// mode, and whether a storage controller is an add-in one rather than the chipset's.
#include <algorithm>

#include "core/platform/platform_hooks.h"
#include "core/platform/platform_settings.h"
#include "platform/hw/hardware.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/pci_io.h"

namespace vorn::engine {
namespace {

constexpr uint32_t kBoardTypeRegister = 0x83B0;
constexpr uint8_t kBoardTypeMask = 0x0F;
constexpr uint8_t kBoardFlagBit = 0x80;

// CPUID's extended signature: family, extended family and model, without stepping or the
// extended model.
constexpr uint32_t kExtendedSignatureLeaf = 0x80000001;
constexpr uint32_t kFamilyModelMask = 0x00FF0FF0;
constexpr uint32_t kTuningFamilySignature = 0x00800F80;

constexpr uint16_t kSataAhciClass = 0x0106;
constexpr uint16_t kNvmeClass = 0x0108;
constexpr uint8_t kChipsetSataDevice = 0;
constexpr uint8_t kChipsetSataFunction = 1;

}  // namespace

efi::Status PlatformTypeRead(uint8_t* type, uint8_t* flag) {
  auto port = fw::LocateProtocol<efi::PlatformDataPort>(efi::kPlatformDataPortGuid);
  if (!port) return port.status();
  uint8_t value = 0;
  (*port)->Read(*port, kBoardTypeRegister, &value);
  if (type != nullptr) *type = value & kBoardTypeMask;
  if (flag != nullptr) *flag = (value & kBoardFlagBit) != 0 ? 1 : 0;
  return status::kSuccess;
}

bool CpuSignatureMatch() {
  return (hw::Current().Cpuid(kExtendedSignatureLeaf, 0).eax & kFamilyModelMask) == kTuningFamilySignature;
}

bool IsNonChipsetStorageController(const efi::DevicePathProtocol* path) {
  auto* remaining = const_cast<efi::DevicePathProtocol*>(path);
  efi::Handle controller = nullptr;
  if (path == nullptr || efi::IsError(fw::Boot().LocateDevicePath(&efi::kPciIoProtocolGuid, &remaining, &controller)))
    return false;
  auto pci = fw::HandleProtocol<efi::PciIoProtocol>(controller, efi::kPciIoProtocolGuid);
  if (!pci) return false;
  uintptr_t segment = 0, bus = 0, device = 0, function = 0;
  if (efi::IsError((*pci)->GetLocation(*pci, &segment, &bus, &device, &function))) return false;
  const hw::PciAddress address{uint8_t(bus), uint8_t(device), uint8_t(function)};
  const uint32_t ids = hw::PciRead32(settings::kEcamBase, address, uint16_t(efi::pci_config::kVendorDevice));
  const auto vendor = uint16_t(ids);
  const auto deviceId = uint16_t(ids >> 16);
  if (device == kChipsetSataDevice && function == kChipsetSataFunction && vendor == settings::kChipsetVendor &&
      std::find(settings::kChipsetSataDevices.begin(), settings::kChipsetSataDevices.end(), deviceId) !=
          settings::kChipsetSataDevices.end())
    return false;
  const auto classCode =
      uint16_t(hw::PciRead32(settings::kEcamBase, address, uint16_t(efi::pci_config::kClassCode)) >> 16);
  return classCode == kSataAhciClass || classCode == kNvmeClass;
}

}  // namespace vorn::engine
