// The setup driver's POST services: the table of eighteen functions that the platform's boot
// manager and other drivers call to run the POST wait and boot, print POST messages and show
// boxes and menus. No member takes an interface pointer. Callers reach the slots through the
// installed table every time: the graphical front end replaces some of them while it runs.
#pragma once

#include "platform/uefi/protocols/key_code_input.h"
#include "platform/uefi/protocols/post_records.h"

namespace efi {

inline constexpr Guid kPostServicesProtocolGuid = {
    0x8A91B1E1, 0x56C7, 0x4ADC, {0xAB, 0xEB, 0x1C, 0x2C, 0xA1, 0x72, 0x9E, 0xFF}};

// Signalled (installed and at once removed on a new handle) when POST has read the boot options
// and goes on towards the boot; other drivers may show their POST popups from its notification.
inline constexpr Guid kPostFlowGoingOnSignalGuid = {
    0xFEF8E123, 0x4A35, 0x404C, {0x94, 0x95, 0xDC, 0xCE, 0x76, 0x37, 0x11, 0xEF}};

// Signalled the same way when setup is entered, before its first screen; other drivers may show
// their popups from its notification (the setup's own then draw them).
inline constexpr Guid kSetupEnterSignalGuid = {
    0x71202EEE, 0x5F53, 0x40D9, {0xAB, 0x3D, 0x9E, 0x0C, 0x26, 0xD9, 0x66, 0x57}};

// PostPrintMessageEx's one accepted option: the text continues the current line.
inline constexpr uintptr_t kPostMessageSameLine = 1;

// PostShowProgressBox's operations.
namespace post_progress_operation {
inline constexpr uintptr_t kOpen = 1;
inline constexpr uintptr_t kUpdate = 2;
inline constexpr uintptr_t kClose = 3;
}  // namespace post_progress_operation

// Box types of PostShowMessageBox and PostShowCustomMessageBox.
namespace post_box_type {
inline constexpr uint8_t kOk = 1;
inline constexpr uint8_t kYesNo = 3;
inline constexpr uint8_t kCustomButtons = 4;
inline constexpr uint8_t kSecurity = 5;
}  // namespace post_box_type

struct PostServicesProtocol {
  // Runs the rest of POST and boots; returns only when nothing was booted.
  Status EFIAPI (*PostRunToBoot)();
  Status EFIAPI (*PostPrintMessage)(const Char16* text);
  Status EFIAPI (*PostPrintMessageEx)(const Char16* text, uintptr_t option);
  Status EFIAPI (*PostDrawTextImage)(const Char16* text, uintptr_t x, uintptr_t y, uintptr_t alignment,
                                     uint32_t foreground, uint32_t background);
  Status EFIAPI (*PostShowMessageBox)(const Char16* title, const Char16* message, uint8_t type, uint8_t* answer);
  Status EFIAPI (*PostLeaveQuietBoot)();
  Status EFIAPI (*PostSetCursor)(uintptr_t column, uintptr_t row);
  Status EFIAPI (*PostGetCursor)(uintptr_t* column, uintptr_t* row);
  Status EFIAPI (*PostProgressBarSetup)(uintptr_t x, uintptr_t y, uintptr_t width, uintptr_t height, uintptr_t steps);
  Status EFIAPI (*PostProgressBarDraw)();
  // The POST status itself, not a status code.
  uintptr_t EFIAPI (*PostQueryState)(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d);
  Status EFIAPI (*PostShowTimedInfoBox)(const Char16* title, const Char16* message, uintptr_t seconds, Event* event);
  Status EFIAPI (*PostSetTextAttribute)(uint8_t attribute);
  Status EFIAPI (*PostShowMenu)(HiiHandle handle, StringId title, StringId help, PostMenuItem* items, uint16_t count,
                                uint16_t* selection);
  Status EFIAPI (*PostShowCustomMessageBox)(const Char16* title, const Char16* message, const Char16* legend,
                                            uint32_t style, uint8_t type, const StringId* buttons, uint16_t buttonCount,
                                            const PostHotKey* hotKeys, uint16_t hotKeyCount, uint8_t* answer,
                                            PostHotKey* key);
  Status EFIAPI (*PostShowProgressBox)(uintptr_t operation, const Char16* title, const Char16* message,
                                       const Char16* legend, uintptr_t percent, void** box, PostHotKey* key);
  Status EFIAPI (*PostGetTextAttribute)(uint8_t* attribute);
  Status EFIAPI (*PostShowTextEntry)(HiiHandle handle, StringId title, TextEntryField* fields, uint16_t count,
                                     TextEntryValidate validate);
};
static_assert(sizeof(PostServicesProtocol) == 18 * sizeof(void*));
static_assert(offsetof(PostServicesProtocol, PostShowMessageBox) == 4 * sizeof(void*));
static_assert(offsetof(PostServicesProtocol, PostProgressBarSetup) == 8 * sizeof(void*));
static_assert(offsetof(PostServicesProtocol, PostProgressBarDraw) == 9 * sizeof(void*));
static_assert(offsetof(PostServicesProtocol, PostQueryState) == 10 * sizeof(void*));
static_assert(offsetof(PostServicesProtocol, PostShowMenu) == 13 * sizeof(void*));
static_assert(offsetof(PostServicesProtocol, PostShowProgressBox) == 15 * sizeof(void*));
static_assert(offsetof(PostServicesProtocol, PostShowTextEntry) == 17 * sizeof(void*));

}  // namespace efi
