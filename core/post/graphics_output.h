// The engine's Graphics Output: which device the POST screen draws on, and the few screen
// operations the POST screen, the logos and the boot code share (resolution, clearing, the mode
// nearest a size).
#pragma once

#include <cstdint>

#include "platform/uefi/protocols/graphics_output.h"

namespace vorn::engine {

struct Resolution {
  uint32_t width = 0;
  uint32_t height = 0;
};

// Looks the device up again: the Graphics Output of the display, found only when some handle
// with a device path carries one (a console splitter's instance has none). Null when there is none.
efi::GraphicsOutputProtocol* GopLocate();
// The device found by the last GopLocate; null before it or when there was none.
efi::GraphicsOutputProtocol* EngineGop();
// Forgets the device, as before the first GopLocate.
void GopForget();

// The current mode's size; zero without a device.
Resolution GopGetResolution();
// Fills the whole screen with black; nothing without a device.
void GopClearScreen();
// Switches to the mode whose size is nearest (width and height differences added); of equally
// near modes the last one wins.
void GopSetNearestMode(uint32_t width, uint32_t height);
// The same on a given device.
void GopSetNearestMode(efi::GraphicsOutputProtocol& gop, uint32_t width, uint32_t height);

}  // namespace vorn::engine
