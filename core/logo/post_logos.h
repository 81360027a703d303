// The logos of the POST screen: the quiet-boot logo (with the badges other drivers offer, the
// boot logo table and the setup prompt), the logo for very large screens, the small logo above
// the text POST screen, and the platform's own logo at one step of the boot flow. The board puts
// the logo files in a firmware volume under these names, each as one raw section.
#pragma once

#include "platform/base/result.h"
#include "platform/services/firmware_volume.h"

namespace vorn::engine {

inline constexpr efi::Guid kQuietBootLogoFileGuid = {
    0x7BB28B99, 0x61BB, 0x11D5, {0x9A, 0x5D, 0x00, 0x90, 0x27, 0x3F, 0xC1, 0x4D}};
// For screens at least 3840 pixels wide or 2160 high.
inline constexpr efi::Guid kLargeScreenLogoFileGuid = {
    0x88EAB212, 0xC64F, 0x4DE0, {0xB8, 0x3C, 0x0D, 0xBE, 0x61, 0x4E, 0xEA, 0xCC}};
inline constexpr efi::Guid kTextPostLogoFileGuid = {
    0x63819805, 0x67BB, 0x46EF, {0xAA, 0x8D, 0x15, 0x24, 0xA1, 0x9A, 0x01, 0xE4}};

// "Please press DEL or F2 to enter UEFI BIOS setting", below the quiet-boot logo.
inline constexpr char16_t kSetupPrompt[] = u"Please press DEL or F2 to enter UEFI BIOS setting";

// A logo file's raw section from the first volume that holds it.
Result<fw::RawSection> ReadLogoFile(const efi::Guid& file);

// The POST logo hook's first step in quiet boot: the quiet-boot logo, placed or (in logo mode 2)
// scaled, then the OEM badges. When nothing failed to draw, the scaled logo is captured into the
// boot logo table and, below 3840 x 2160, the setup prompt is drawn under it.
void QuietLogoShow();
// The POST logo hook's later step: on a screen of 3840 x 2160 or more, its own logo at the bottom.
void LargeScreenLogoShow();
// The text POST screen: the console in text mode and cleared, the small logo at the top left of
// the text area, and the POST messages moved below it.
void PostLogoShowText();
// The platform's own logo protocol: its picture at the place it gives. Its failure is returned.
efi::Status OemLogoShow();

}  // namespace vorn::engine
