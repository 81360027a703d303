// A legacy BIOS for host tests, as a compatibility support module would install it: a BBS table
// of legacy boot devices that the test fills, the HDD information of the IDE channels, and a
// legacy boot that records the paths it was asked to boot and fails.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/uefi/protocols/bbs_table.h"
#include "platform/uefi/protocols/legacy_bios.h"
#include "tests/firmware/device_paths.h"

namespace vorn::testfw {

class Machine;

class LegacyBiosStandIn {
 public:
  struct Device {
    uint16_t type = efi::bbs_type::kHardDisk;
    efi::Handle handle = nullptr;
    uint64_t description = 0;  // linear address of its ASCII text; 0 for none
    uint16_t priority = efi::bbs_priority::kUnprioritized;
    uint8_t bus = 0, device = 0, function = 0;
    uint8_t driveNumber = 0;
  };

  explicit LegacyBiosStandIn(Machine& machine);
  ~LegacyBiosStandIn();
  LegacyBiosStandIn(const LegacyBiosStandIn&) = delete;
  LegacyBiosStandIn& operator=(const LegacyBiosStandIn&) = delete;

  // Adds an entry to the BBS table and gives its index (before the engine reads the table).
  uint16_t Add(const Device& device);
  // An IDE channel with the IDENTIFY word 76 (SATA capabilities) of its two drives.
  void AddChannel(uint16_t masterSataWord, uint16_t slaveSataWord);
  uint16_t Priority(uint16_t index) const { return entries_[index].bootPriority; }
  void SetPriority(uint16_t index, uint16_t priority) { entries_[index].bootPriority = priority; }

  // The paths LegacyBoot was called with, whole.
  std::vector<DevicePathBytes> boots;
  efi::Status getBbsInfoStatus = efi::status::kSuccess;

 private:
  struct Face {
    efi::LegacyBiosProtocol protocol;
    LegacyBiosStandIn* owner;
  };
  static LegacyBiosStandIn& Of(efi::LegacyBiosProtocol* self) { return *reinterpret_cast<Face*>(self)->owner; }
  static efi::Status EFIAPI LegacyBoot(efi::LegacyBiosProtocol* self, efi::DevicePathProtocol* path, uint32_t, void*);
  static efi::Status EFIAPI GetBbsInfo(efi::LegacyBiosProtocol* self, uint16_t* hddCount, void** hddInfo,
                                       uint16_t* bbsCount, void** bbsTable);

  Machine& machine_;
  Face face_{};
  efi::Handle handle_ = nullptr;
  std::vector<efi::BbsTableEntry> entries_;
  std::vector<efi::HddInfo> channels_;
};

}  // namespace vorn::testfw
