// The pointer overlay: another driver's component that draws a picture of its own over the
// screen inside a rectangle and takes pointer input while the pointer is in it (an on-screen
// keyboard, for one). The setup hands it a display and a pointer interface of its own, so that its
// picture is composited with the setup's screen rather than drawn on the frame buffer.
#pragma once

#include "platform/uefi/base.h"
#include "platform/uefi/protocols/graphics_output.h"
#include "platform/uefi/protocols/pointer_device.h"

namespace efi {

inline constexpr Guid kPointerOverlayProtocolGuid = {
    0x96FD60F3, 0x0BC8, 0x4A11, {0x84, 0xF1, 0x2E, 0xB1, 0xCB, 0x5B, 0xA5, 0xA3}};

// Modes the setup switches the overlay into around a text entry.
namespace overlay_mode {
inline constexpr uint32_t kOff = 0;
inline constexpr uint32_t kDecimal = 1;
inline constexpr uint32_t kText = 3;
}  // namespace overlay_mode

struct PointerOverlayProtocol;
using PointerOverlayOperation = Status EFIAPI (*)(PointerOverlayProtocol* self);

struct PointerOverlayProtocol {
  // Once, after the pointer and display interfaces were handed over.
  Status EFIAPI (*Start)(PointerOverlayProtocol* self);
  PointerOverlayOperation reserved1[2];
  // Draws its picture through the display interface.
  Status EFIAPI (*Draw)(PointerOverlayProtocol* self);
  // The setup stops showing the overlay's picture.
  Status EFIAPI (*Hide)(PointerOverlayProtocol* self);
  PointerOverlayOperation reserved5[2];
  Status EFIAPI (*SetMode)(PointerOverlayProtocol* self, uint32_t mode);
  Status EFIAPI (*GetSize)(PointerOverlayProtocol* self, uint32_t* width, uint32_t* height);
  // Screen positions: the vertical coordinate comes first.
  Status EFIAPI (*SetPosition)(PointerOverlayProtocol* self, uint32_t reserved, uint32_t y, uint32_t x);
  Status EFIAPI (*GetPosition)(PointerOverlayProtocol* self, uint32_t reserved, uint32_t* y, uint32_t* x);
  // The pointer it reads, or none.
  Status EFIAPI (*SetPointer)(PointerOverlayProtocol* self, PointerDeviceProtocol* pointer);
  // Non-zero while it is on the screen and takes pointer input.
  uint8_t active;
  uint8_t activePadding[7];
  Status EFIAPI (*Release)(PointerOverlayProtocol* self);
  // The display it draws through, or none.
  Status EFIAPI (*SetDisplay)(PointerOverlayProtocol* self, GraphicsOutputProtocol* display, Boolean on);
  PointerOverlayOperation reserved15;
  // Fills the buffer *pixels points at (width x height 32-bit pixels) with its picture; it may
  // point *pixels at another buffer of that size instead.
  Status EFIAPI (*GetPicture)(PointerOverlayProtocol* self, uint32_t** pixels);
};
static_assert(offsetof(PointerOverlayProtocol, Draw) == 3 * 8);
static_assert(offsetof(PointerOverlayProtocol, SetMode) == 7 * 8);
static_assert(offsetof(PointerOverlayProtocol, active) == 12 * 8);
static_assert(offsetof(PointerOverlayProtocol, SetDisplay) == 14 * 8);
static_assert(offsetof(PointerOverlayProtocol, GetPicture) == 16 * 8);

}  // namespace efi
