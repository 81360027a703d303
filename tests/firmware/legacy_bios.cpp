/*
 * Publishes a legacy BIOS protocol for as long as the object lives and answers from tables the
 * test fills. GetBbsInfo hands out the vectors' own storage, so a priority the caller writes there
 * is what Priority reads back, and the tables must be complete before that call because growing a
 * vector can move it.
 */
#include "tests/firmware/legacy_bios.h"

#include <cstring>

#include "tests/firmware/machine.h"

namespace vorn::testfw {

LegacyBiosStandIn::LegacyBiosStandIn(Machine& machine) : machine_(machine) {
  face_.protocol.LegacyBoot = LegacyBoot;
  face_.protocol.GetBbsInfo = GetBbsInfo;
  face_.owner = this;
  machine_.Install(&handle_, efi::kLegacyBiosProtocolGuid, &face_.protocol);
}

LegacyBiosStandIn::~LegacyBiosStandIn() { machine_.Uninstall(handle_, efi::kLegacyBiosProtocolGuid, &face_.protocol); }

uint16_t LegacyBiosStandIn::Add(const Device& device) {
  efi::BbsTableEntry entry{};
  entry.bootPriority = device.priority;
  entry.bus = device.bus;
  entry.device = device.device;
  entry.function = device.function;
  entry.deviceType = device.type;
  // Splits the linear address into a real-mode segment and offset: 0x12345 becomes 0x1234 and 0x5.
  // The segment has 16 bits, so the text must lie below 1 MiB.
  entry.descriptionStringSegment = uint16_t(device.description >> 4);
  entry.descriptionStringOffset = uint16_t(device.description & 0xF);
  entry.assignedDriveNumber = device.driveNumber;
  entry.deviceHandle = reinterpret_cast<uintptr_t>(device.handle);
  entries_.push_back(entry);
  return uint16_t(entries_.size() - 1);
}

void LegacyBiosStandIn::AddChannel(uint16_t masterSataWord, uint16_t slaveSataWord) {
  efi::HddInfo channel{};
  channel.identify[0][efi::ata_identify::kSataCapabilities] = masterSataWord;
  channel.identify[1][efi::ata_identify::kSataCapabilities] = slaveSataWord;
  channels_.push_back(channel);
}

efi::Status EFIAPI LegacyBiosStandIn::LegacyBoot(efi::LegacyBiosProtocol* self, efi::DevicePathProtocol* path, uint32_t,
                                                 void*) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(path);
  // The bytes are copied, so the record does not depend on how long the caller keeps its path.
  Of(self).boots.emplace_back(bytes, bytes + PathSize(path));
  return efi::status::kNotFound;
}

efi::Status EFIAPI LegacyBiosStandIn::GetBbsInfo(efi::LegacyBiosProtocol* self, uint16_t* hddCount, void** hddInfo,
                                                 uint16_t* bbsCount, void** bbsTable) {
  LegacyBiosStandIn& bios = Of(self);
  // An error set by the test is returned before any output is written.
  if (efi::IsError(bios.getBbsInfoStatus)) return bios.getBbsInfoStatus;
  *hddCount = uint16_t(bios.channels_.size());
  *hddInfo = bios.channels_.empty() ? nullptr : bios.channels_.data();
  *bbsCount = uint16_t(bios.entries_.size());
  *bbsTable = bios.entries_.empty() ? nullptr : bios.entries_.data();
  return efi::status::kSuccess;
}

}  // namespace vorn::testfw
