// Boot-now entries, what the boot menus offer: one entry for every device of a BBS option and one
// for every other boot option, numbered in the boot table's order (hidden options keep their
// numbers). This module names the entries, tells which are disabled, boots one, and holds the
// handler of the text-mode boot-device menu hook.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/result.h"

namespace vorn::engine {

struct BootOptionRecord;

// Signalled for as long as a boot-now entry boots: a null interface on a handle of its own.
inline constexpr efi::Guid kBootNowBootingGuid = {
    0xC8AC3A9A, 0x3AEA, 0x4526, {0xA2, 0xA3, 0xB5, 0x7E, 0x7F, 0x68, 0xC3, 0x7E}};

// Which slots count for "disabled": the option's active bit, or its place among the enabled
// slots of the cached orders (the graphical boot-priority rows).
enum class DisabledMode : uint8_t { ActiveBit = 0, OrderSlots = 1 };

// The option an entry belongs to and the entry's device within the option's legacy group.
struct BootNowEntry {
  BootOptionRecord* option = nullptr;
  size_t device = 0;
};

// Entry n in table order or, with `inBootOrder`, in the order of the cached "BootOrder" with the
// disabled slots filled by the unlisted options. Nothing past the last entry, or in boot order
// when the cache holds no "BootOrder".
std::optional<BootNowEntry> BootNowEntryFind(uint64_t n, bool inBootOrder);

// The entry's name: the legacy device's, else the option's description. Nothing past the last
// entry, for a hidden option, or in boot order without a cached "BootOrder".
std::optional<std::u16string> BootNowEntryName(uint64_t n, bool inBootOrder);
bool BootNowEntryIsDisabled(uint64_t n, bool inBootOrder, DisabledMode mode);
bool BootOptionIsDisabled(const BootOptionRecord& option, DisabledMode mode);
bool LegacyDeviceIsDisabled(const BootOptionRecord& option, uint64_t device, DisabledMode mode);

// Boots entry n (table order): EFI_NOT_FOUND with no boot options, EFI_OUT_OF_RESOURCES past the
// last entry, EFI_UNSUPPORTED when the legacy priorities cannot be set, else the boot's status.
// With `moveFirst` a legacy device chosen first becomes the first of its group in the stored order.
efi::Status BootNowEntryBoot(uint64_t n, bool moveFirst = false);

// The boot-now choice the boot menus leave behind.
struct BootMenuSelection {
  uint16_t entry = 0;
  bool enterSetup = false;
};
BootMenuSelection& EngineBootMenuSelection();

// HOOK_BOOT_MENU: the POST menu of the enabled, named entries and "Enter Setup".
void BootMenuHookShow();

}  // namespace vorn::engine
