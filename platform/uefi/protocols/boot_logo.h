// The interfaces around the boot logo: pictures other drivers offer for it (OEM badging, the
// platform's own logo), the monitor's EDID that picks its screen mode, and the engine's own
// protocol by which other drivers say the logo has left the screen.
#pragma once

#include "platform/uefi/base.h"

namespace efi {

inline constexpr Guid kOemBadgingProtocolGuid = {
    0x170E13C0, 0xBF1B, 0x4218, {0x87, 0x1D, 0x2A, 0xBD, 0xC6, 0xF8, 0x87, 0xBC}};
inline constexpr Guid kOemLogoProtocolGuid = {
    0x8FE545E5, 0xDCA9, 0x4D52, {0xBF, 0xCD, 0x8F, 0x13, 0xE7, 0x17, 0x01, 0x5F}};
inline constexpr Guid kBootLogoInvalidateProtocolGuid = {
    0x73905351, 0xEB4D, 0x4637, {0xA8, 0x3B, 0xD1, 0xBF, 0x6C, 0x1C, 0x48, 0xEB}};

enum class BadgingFormat : uint32_t { Bmp, Jpeg, Pcx, Gif, Tiff, Unknown };

// Where a badge goes; the same numbers place the engine's own logos.
enum class BadgingAttribute : uint32_t {
  UpperLeft,
  UpperCenter,
  UpperRight,
  CenterRight,
  LowerRight,
  LowerCenter,
  LowerLeft,
  CenterLeft,
  Center,
  Custom,
};

struct OemBadgingProtocol {
  // The image of `*instance`; the protocol moves the instance on. The caller frees the image.
  Status EFIAPI (*GetImage)(OemBadgingProtocol* self, uint32_t* instance, BadgingFormat* format, uint8_t** image,
                            uintptr_t* imageSize, BadgingAttribute* attribute, uintptr_t* x, uintptr_t* y);
  uint32_t version;
};

// The platform's own logo. GetImage hands out a picture it keeps (a BMP here) and where it goes;
// Finish ends the exchange.
struct OemLogoProtocol {
  Status EFIAPI (*Finish)(OemLogoProtocol* self);
  Status EFIAPI (*GetImage)(OemLogoProtocol* self, uintptr_t* x, uintptr_t* y, uint8_t** image);
};

struct EdidActiveProtocol {
  uint32_t sizeOfEdid;
  uint8_t* edid;
};

// The engine's: one call, after which the boot logo table no longer says the logo is shown.
struct BootLogoInvalidateProtocol {
  Status EFIAPI (*Invalidate)();
};

}  // namespace efi
