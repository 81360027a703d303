// The pointer device that the setup's graphical pages read: a position in screen pixels within a
// range the reader sets, and one button code at a time. The board supplies it over its pointing
// hardware; the driver only locates it. Reading the position takes in what the hardware reported
// since the last read, so that the button code read right after it describes the same moment;
// the main loop also calls `Refresh` once per pass.
#pragma once

#include "platform/uefi/base.h"

namespace efi {

inline constexpr Guid kPointerDeviceProtocolGuid = {
    0xC7A7030C, 0xC3D8, 0x45EE, {0xBE, 0xD9, 0x5D, 0x9E, 0x76, 0x76, 0x29, 0x53}};

// The button code: one button or one turn of the wheel; any other value means none.
namespace pointer_button {
inline constexpr uint32_t kNone = 0;
inline constexpr uint32_t kRight = 1;
inline constexpr uint32_t kMiddle = 4;
inline constexpr uint32_t kLeft = 6;
inline constexpr uint32_t kWheelUp = 7;
inline constexpr uint32_t kWheelDown = 10;
}  // namespace pointer_button

// What SetReporting switches on.
namespace pointer_reports {
inline constexpr uint32_t kPosition = 0x1;
inline constexpr uint32_t kButtons = 0x2;
}  // namespace pointer_reports

namespace pointer_cursor {
inline constexpr uint32_t kHidden = 0;
inline constexpr uint32_t kShown = 2;
}  // namespace pointer_cursor

struct PointerDeviceProtocol;
using PointerDeviceOperation = Status EFIAPI (*)(PointerDeviceProtocol* self);

struct PointerDeviceProtocol {
  // Forgets what was reported so far; the position goes to the centre of the range.
  Status EFIAPI (*Reset)(PointerDeviceProtocol* self);
  // Positions are reported within [left, right) x [top, bottom).
  Status EFIAPI (*SetScreenRange)(PointerDeviceProtocol* self, uint32_t left, uint32_t top, uint32_t right,
                                  uint32_t bottom);
  // z counts turns of the wheel, up positive.
  Status EFIAPI (*GetPosition)(PointerDeviceProtocol* self, uint32_t* x, uint32_t* y, uint32_t* z);
  Status EFIAPI (*GetButtonState)(PointerDeviceProtocol* self, uint32_t* buttonCode);
  Status EFIAPI (*SetCursorMode)(PointerDeviceProtocol* self, uint32_t mode);
  // pointer_reports bits: what the device reports; nothing is reported without them.
  Status EFIAPI (*SetReporting)(PointerDeviceProtocol* self, uint32_t reports);
  Status EFIAPI (*Stop)(PointerDeviceProtocol* self);
  Status EFIAPI (*Restart)(PointerDeviceProtocol* self);
  // Not used: EFI_UNSUPPORTED.
  PointerDeviceOperation reserved[12];
  // Takes in what the hardware reported, as reading the position does.
  Status EFIAPI (*Refresh)(PointerDeviceProtocol* self);
};
static_assert(offsetof(PointerDeviceProtocol, GetPosition) == 16);
static_assert(offsetof(PointerDeviceProtocol, Restart) == 56);
static_assert(offsetof(PointerDeviceProtocol, Refresh) == 160);

}  // namespace efi
