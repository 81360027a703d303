// The boot logo table (the ACPI Boot Graphics Resource Table): tells the operating system which
// picture the firmware showed and where, so that it can keep it on the screen while it starts.
// The engine captures the logo from the screen as a BMP, installs the table once a boot, and
// reinstalls it with its status cleared when the logo leaves the screen.
#pragma once

#include <cstdint>

#include "core/logo/logo_state.h"
#include "platform/services/firmware.h"

namespace vorn::engine {

struct [[gnu::packed]] BgrtTable {
  uint32_t signature;  // "BGRT"
  uint32_t length;
  uint8_t revision;
  uint8_t checksum;  // makes all the table's bytes sum to 0
  uint8_t oemId[6];
  uint8_t oemTableId[8];
  uint32_t oemRevision;
  uint32_t creatorId;
  uint32_t creatorRevision;
  uint16_t version;
  uint8_t status;  // bit 0: the image is shown
  uint8_t imageType;
  uint64_t imageAddress;
  uint32_t imageOffsetX;
  uint32_t imageOffsetY;
};
static_assert(sizeof(BgrtTable) == 56);
static_assert(offsetof(BgrtTable, checksum) == 9);
static_assert(offsetof(BgrtTable, status) == 38);
static_assert(offsetof(BgrtTable, imageAddress) == 40);

inline constexpr uint8_t kBgrtStatusDisplayed = 0x01;
inline constexpr uint8_t kBgrtImageTypeBmp = 0;

// The table's fields for a captured image at (x, y); status 0, whatever `displayed` says.
BgrtTable BgrtBuild(const void* image, uint32_t x, uint32_t y, bool displayed);
// The byte that makes the table sum to 0 (mod 256), with the checksum byte counted as 0.
uint8_t BgrtChecksum(const BgrtTable& table);

// The recorded logo area read back from the screen as a 24-bit bottom-up BMP, in a zeroed block of
// boot-services memory of at least 4 MiB (the operating system reads it from there). Fails
// without a device or a recorded area, or when memory runs out.
Result<fw::PoolPtr<uint8_t>> BgrtImageCapture();

// Installs the table for `image` (which it then owns) through the ACPI table protocol. The
// image is freed when the table cannot be installed.
Result<void> BgrtInstall(fw::PoolPtr<uint8_t> image, uint32_t x, uint32_t y, bool displayed);
// The logo has left the screen: clears the status byte and installs the table again.
void BgrtStatusClear();
// Takes the table back out (before a legacy boot) and frees it with its image.
void BgrtRemove();
// The table as installed (null when there is none; its image address owns the captured BMP) and
// its ACPI key. Both live for the whole boot, so the POST override can be handed their addresses.
struct BgrtInstallation {
  BgrtTable* table = nullptr;
  uintptr_t key = 0;
};
BgrtInstallation& EngineBgrt();

// Installs the protocol by which other drivers clear the table's status, on `*handle` (a new
// handle when it is null).
Result<void> BootLogoInvalidateInstall(efi::Handle* handle);
// Takes it off `handle` again (an engine that does not start leaves no interface into its image).
void BootLogoInvalidateUninstall(efi::Handle handle);

}  // namespace vorn::engine
