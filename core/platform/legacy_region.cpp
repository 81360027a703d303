// Before an EFI boot, copies of the ACPI root pointer, an "IFE$" marker and the SMBIOS entry point
// are placed in the legacy region for operating systems that look for them there; before a
// legacy boot, the CSM's own tables stand, so the RSDP copy is removed again. Writing the region
// needs its memory type changed for a moment.
#include <cstring>

#include "core/platform/platform_hooks.h"
#include "core/platform/platform_state.h"
#include "core/variables/platform_setup_variable.h"
#include "platform/hw/hardware.h"
#include "platform/services/variables.h"
#include "platform/uefi/protocols/misc.h"

namespace vorn::engine {
namespace {

using efi::kAcpi10TableGuid;
using efi::kAcpi20TableGuid;
using efi::kSmbiosTableGuid;
// While "Exitflag" exists, the copies are not made; it lives under the placement protocol's GUID.
constexpr const efi::Guid& kExitFlagGuid = efi::kLegacyRegionPlacementGuid;

constexpr size_t kRsdpSize = 36;
constexpr size_t kSmbiosEntryPointSize = 31;
constexpr uint8_t kMarker[] = {'I', 'F', 'E', '$', 0};
constexpr uintptr_t kParagraphAlignment = 16;

// The processor's system configuration register, and the bits that let the fixed-range MTRRs
// choose DRAM for reads and writes.
constexpr uint32_t kSystemConfigurationMsr = 0xC0010010;
constexpr uint64_t kFixedMtrrDramModify = uint64_t{1} << 18 | uint64_t{1} << 19;
// The fixed-range MTRRs of 0xF0000, 0xF8000, 0xE0000 and 0xE8000.
constexpr uint32_t kRegionMtrrs[] = {0x26E, 0x26F, 0x26C, 0x26D};
// Every byte: reads and writes go to DRAM.
constexpr uint64_t kDramReadWrite = 0x1818181818181818;

const void* ConfigurationTable(const efi::Guid& guid) {
  const efi::SystemTable& system = fw::System();
  for (uintptr_t i = 0; i < system.tableEntryCount; ++i)
    if (system.configurationTable[i].vendorGuid == guid) return system.configurationTable[i].vendorTable;
  return nullptr;
}

// Makes the legacy region writable DRAM (on) and puts its memory types back (off).
class RegionUnlock {
 public:
  RegionUnlock() {
    hw::Hardware& hardware = hw::Current();
    const uint64_t configuration = hardware.ReadMsr(kSystemConfigurationMsr);
    hardware.WriteMsr(kSystemConfigurationMsr, configuration | kFixedMtrrDramModify);
    for (size_t i = 0; i < std::size(kRegionMtrrs); ++i) {
      saved_[i] = hardware.ReadMsr(kRegionMtrrs[i]);
      hardware.WriteMsr(kRegionMtrrs[i], kDramReadWrite);
    }
    hardware.WriteMsr(kSystemConfigurationMsr, configuration);
  }
  ~RegionUnlock() {
    hw::Hardware& hardware = hw::Current();
    const uint64_t configuration = hardware.ReadMsr(kSystemConfigurationMsr);
    hardware.WriteMsr(kSystemConfigurationMsr, configuration | kFixedMtrrDramModify);
    for (size_t i = 0; i < std::size(kRegionMtrrs); ++i) hardware.WriteMsr(kRegionMtrrs[i], saved_[i]);
    hardware.WriteMsr(kSystemConfigurationMsr, configuration);
  }
  RegionUnlock(const RegionUnlock&) = delete;
  RegionUnlock& operator=(const RegionUnlock&) = delete;

 private:
  uint64_t saved_[std::size(kRegionMtrrs)] = {};
};

bool CsmEnabled() {
  auto setup = fw::VariableReadAlloc(kPlatformSetupVariableName, kPlatformSetupVariableGuid);
  if (!setup || setup->size < sizeof(PlatformSetupVariable)) return false;
  return setup->data.get()[offsetof(PlatformSetupVariable, csmPolicy)] == csm_policy::kEnabled;
}

}  // namespace

void LegacyRegionTablesCopy() {
  const void* rsdp = ConfigurationTable(kAcpi20TableGuid);
  if (rsdp == nullptr) rsdp = ConfigurationTable(kAcpi10TableGuid);
  if (rsdp == nullptr) return;
  auto placement = fw::LocateProtocol<efi::LegacyRegionPlacement>(efi::kLegacyRegionPlacementGuid);
  if (!placement) return;
  if (fw::VariableReadAlloc(u"Exitflag", kExitFlagGuid)) return;

  PlatformHookState& state = EnginePlatformState();
  void* placed = nullptr;
  if (!efi::IsError((*placement)->Place(rsdp, kParagraphAlignment, kRsdpSize, &placed))) {
    state.placedRsdp = placed;
    state.placedRsdpSize = kRsdpSize;
  }
  void* marker = nullptr;
  (*placement)->Place(kMarker, kParagraphAlignment, sizeof kMarker, &marker);
  if (const void* smbios = ConfigurationTable(kSmbiosTableGuid)) {
    void* entryPoint = nullptr;
    (*placement)->Place(smbios, kParagraphAlignment, kSmbiosEntryPointSize, &entryPoint);
  }
}

void LegacyRegionCleanup() {
  PlatformHookState& state = EnginePlatformState();
  if (state.placedRsdp == nullptr || !CsmEnabled()) return;
  RegionUnlock unlock;
  std::memset(state.placedRsdp, 0, state.placedRsdpSize);
}

}  // namespace vorn::engine
