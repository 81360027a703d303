// What the boot manager asks of the engine parts beside it: the legacy device order and the
// legacy BIOS's priorities, the drive names, the drive-security freeze, the boot-logo table and the
// POST screen. The defaults are those parts' own operations where they exist; where a part puts
// its operation in here when the engine starts, the default stands for a board without it (no
// legacy BIOS, no drive labels, nothing on the screen to restore). Tests replace members.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/logo/bgrt.h"
#include "core/post/graphics_output.h"
#include "platform/base/result.h"
#include "platform/uefi/protocols/device_path.h"

namespace vorn::engine {

struct BootOptionRecord;

struct BootNeighbours {
  // ---- Legacy device order -------------------------------------------------------------------
  // Rebuilds "LegacyDevOrder" and the BBS options' groups after "BootOrder" was written.
  efi::Status (*legacyDevOrderRebuild)() = [] { return efi::status::kNotFound; };
  // Numbers the BBS priorities before a legacy boot: the option's own group alone when `list` is
  // null, else the BBS options among the list's numbers in their order.
  efi::Status (*bbsPrioritiesFromList)(const BootOptionRecord& option, const uint16_t* list, size_t count) =
      [](const BootOptionRecord&, const uint16_t*, size_t) { return efi::status::kNotFound; };
  // The device at `device` of the option's group first, then the rest in "BootOrder" order.
  efi::Status (*bbsPrioritiesForDevice)(const BootOptionRecord& option, size_t device) =
      [](const BootOptionRecord&, size_t) { return efi::status::kNotFound; };
  // The name a BBS option shows: its group's first device, or "Disabled in BBS Order".
  std::optional<std::u16string> (*legacyGroupDisplayName)(const BootOptionRecord& option) =
      [](const BootOptionRecord&) { return std::optional<std::u16string>(); };

  // ---- Drives ---------------------------------------------------------------------------------
  // " (%dMB) " for a path that leads to a disk, beginning with a blank.
  std::optional<std::u16string> (*driveSizeLabel)(const efi::DevicePathProtocol* path) =
      [](const efi::DevicePathProtocol*) { return std::optional<std::u16string>(); };
  // Locks the security state of every drive before anything is booted.
  void (*hddSecFreezeAll)() = [] {};

  // ---- Boot logo and screen -----------------------------------------------------------------
  void (*bgrtRemove)() = BgrtRemove;            // the logo table goes before a legacy boot
  void (*bgrtStatusClear)() = BgrtStatusClear;  // the logo is no longer on the screen
  void (*gopClearScreen)() = GopClearScreen;
  // Switches back to the resolution the POST screen found, when it differs from the current one.
  void (*gopRestorePostResolution)() = [] {};
  // The engine's text screen size, its text mode to match it, and its buffer.
  void (*screenSetSize)(uint32_t columns, uint32_t rows) = [](uint32_t, uint32_t) {};
  void (*screenMatchTextMode)() = [] {};
  void (*screenClearAll)() = [] {};
  // Clears the active screen buffer and marks every row dirty, after a boot image failed.
  void (*screenResetAfterFailedBoot)() = [] {};

  // ---- Front end ------------------------------------------------------------------------------
  // Setup is entered (the boot-now list is prepared before the graphical boot menu).
  void (*setupEnterNotify)() = [] {};
  // Re-initialises the text layout after a boot from a special control returned.
  void (*screenLayoutInit)() = [] {};
};

// The engine's one set; parts replace the members they own.
BootNeighbours& EngineBootNeighbours();

}  // namespace vorn::engine
