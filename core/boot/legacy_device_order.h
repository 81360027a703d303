// The legacy device order: inside each BBS option's group of legacy devices of one BBS device
// type, the order of the devices and which of them are disabled ("LegacyDevOrder"). This module
// rebuilds the variable from the platform's BBS table at POST and names the devices, aligns
// default orders with the current groups, makes the setup pages' edits (disable, enable, move) in
// the cached order, and numbers the legacy BIOS's boot priorities before a legacy boot. Without a
// legacy BIOS none of it does anything.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/boot/boot_options.h"
#include "core/variables/var_cache_entry.h"
#include "platform/base/bytes.h"
#include "platform/uefi/base.h"

namespace vorn::engine {

// Rebuilds "LegacyDevOrder", the BBS options' groups and devices, and "BootOrder" without the
// BBS options that have no group; writes "LegacyDev" (the group count) and "LegacyGroup" (0).
efi::Status LegacyDevOrderRebuild();

// Makes the n-th BBS option that is not hidden (in table order) the selected group; nothing
// changes when there is none.
void LegacyGroupSelect(uint16_t n);

// The name of a BBS option: "Disabled in BBS Order" when its group's first slot is disabled, else
// the name of the device in that slot, else its description; nothing when its group is not in the
// cached order.
std::optional<std::u16string> LegacyGroupDisplayName(const BootOptionRecord& option);

// The whole cached order after the slot at byte `offset` of the selected group is set to `value`
// (a device, or the placeholder for "Disabled"); nothing when there is no such slot.
std::optional<VarCacheEntry> LegacyDevOrderSlotSet(uint16_t value, uint32_t offset);

// The device a move up or down from the slot at byte `offset` of the selected group swaps with.
std::optional<uint16_t> LegacyDevOrderNeighbour(uint32_t offset, bool up);

// The cached order rebuilt from a defaults value; `order` stays as it was when it cannot be.
Result<void> LegacyDevOrderFromDefaults(VarCacheEntry& order, Bytes defaults);

// A default order aligned with the current groups in NVRAM, of the same size; nothing when there
// is no current order of that size.
std::optional<VarCacheEntry> LegacyDevOrderDefaultsNormalize(Bytes value);

// The BBS boot priorities before a legacy boot: the option's group alone (null `list`), or the BBS
// options among the `count` numbers of `list` in their order.
efi::Status BbsPrioritiesFromList(const BootOptionRecord& option, const uint16_t* list, size_t count);
// Device `device` of the option first, then the rest in "BootOrder" order.
efi::Status BbsPrioritiesForDevice(const BootOptionRecord& option, size_t device);

// The device path (end node included) of the device of a BBS table entry.
std::optional<std::vector<uint8_t>> BbsDevicePath(uint16_t bbsIndex);

// Puts these operations and the drive-size label into the links and neighbours of the variable
// cache, the defaults, the save and the boot manager (driver entry).
void LegacyOrderLink();

}  // namespace vorn::engine
