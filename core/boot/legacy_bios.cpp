#include "core/boot/legacy_bios.h"

#include <cstring>

#include "platform/hw/hardware.h"
#include "platform/services/firmware.h"

namespace vorn::engine {
namespace {

efi::LegacyBiosProtocol*& LocatedLegacyBios() {
  static efi::LegacyBiosProtocol* bios = nullptr;
  return bios;
}

constexpr size_t kEntrySize = sizeof(efi::BbsTableEntry);
constexpr size_t kParagraph = 16;  // a real-mode segment counts in 16-byte paragraphs

}  // namespace

Result<efi::LegacyBiosProtocol*> LegacyBiosLocate() {
  efi::LegacyBiosProtocol*& bios = LocatedLegacyBios();
  if (bios == nullptr) bios = TRY(fw::LocateProtocol<efi::LegacyBiosProtocol>(efi::kLegacyBiosProtocolGuid));
  return bios;
}

void LegacyBiosForget() { LocatedLegacyBios() = nullptr; }

Result<BbsTable> BbsTable::Get() {
  efi::LegacyBiosProtocol* bios = TRY(LegacyBiosLocate());
  BbsTable table;
  void* hdd = nullptr;
  void* entries = nullptr;
  TRY_STATUS(bios->GetBbsInfo(bios, &table.hddCount_, &hdd, &table.count_, &entries));
  table.entries_ = static_cast<uint8_t*>(entries);
  table.hdd_ = static_cast<const uint8_t*>(hdd);
  if (table.entries_ == nullptr) table.count_ = 0;
  if (table.hdd_ == nullptr) table.hddCount_ = 0;
  return table;
}

std::optional<efi::BbsTableEntry> BbsTable::Entry(size_t index) const {
  if (!Has(index)) return std::nullopt;
  efi::BbsTableEntry entry;
  std::memcpy(&entry, entries_ + index * kEntrySize, kEntrySize);
  return entry;
}

uint16_t BbsTable::Priority(size_t index) const {
  if (!Has(index)) return efi::bbs_priority::kIgnore;
  uint16_t priority;
  std::memcpy(&priority, entries_ + index * kEntrySize + offsetof(efi::BbsTableEntry, bootPriority), sizeof priority);
  return priority;
}

void BbsTable::SetPriority(size_t index, uint16_t priority) {
  if (!Has(index)) return;
  std::memcpy(entries_ + index * kEntrySize + offsetof(efi::BbsTableEntry, bootPriority), &priority, sizeof priority);
}

void BbsTable::ResetPriorities() {
  for (size_t i = 0; i < count_; ++i) {
    const uint16_t priority = Priority(i);
    if (priority == efi::bbs_priority::kDoNotBoot || priority == efi::bbs_priority::kLowest ||
        priority == efi::bbs_priority::kIgnore)
      continue;
    SetPriority(i, efi::bbs_priority::kUnprioritized);
  }
}

efi::Handle BbsTable::DeviceHandle(size_t index) const {
  const auto entry = Entry(index);
  return entry ? reinterpret_cast<efi::Handle>(uintptr_t(entry->deviceHandle)) : nullptr;
}

std::optional<std::u16string> BbsTable::Description(size_t index, size_t limit) const {
  const auto entry = Entry(index);
  if (!entry) return std::nullopt;
  const uint64_t address = uint64_t(entry->descriptionStringSegment) * kParagraph + entry->descriptionStringOffset;
  if (address == 0) return std::nullopt;
  // The text lies in the legacy region below 1 MiB, which is memory like any other.
  std::u16string text;
  for (size_t i = 0; i < limit; ++i) {
    const uint8_t c = hw::Current().MmioRead8(address + i);
    if (c == 0) break;
    text.push_back(char16_t(c));
  }
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<uint16_t> BbsTable::IdentifyWord(size_t channel, bool slave, size_t word) const {
  if (channel >= hddCount_ || word >= efi::kAtaIdentifyWords) return std::nullopt;
  const size_t at = channel * sizeof(efi::HddInfo) + offsetof(efi::HddInfo, identify) +
                    ((slave ? efi::kAtaIdentifyWords : 0) + word) * sizeof(uint16_t);
  uint16_t value;
  std::memcpy(&value, hdd_ + at, sizeof value);
  return value;
}

}  // namespace vorn::engine
