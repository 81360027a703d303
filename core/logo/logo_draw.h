// Putting pictures on the POST screen: a logo file decoded, scaled when the quiet-boot logo is
// to fill part of the screen, and placed by one of nine alignments; a line of text drawn the same
// way. Every draw while the logo area is being recorded adds to that area.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/logo/logo_state.h"
#include "graphics/bitmap.h"
#include "platform/base/bytes.h"
#include "platform/uefi/protocols/graphics_output.h"

namespace vorn::engine {

// Where a picture goes, relative to the screen; x and y are offsets from the named edges. The
// numbers are the badging protocol's attributes.
enum class LogoAlignment : uint32_t {
  TopLeft = 0,  // at x, y
  TopCentre = 1,
  TopRight = 2,
  CentreRight = 3,
  BottomRight = 4,
  BottomCentre = 5,
  BottomLeft = 6,
  CentreLeft = 7,
  // Centred across; a picture that fits in 40 % of the screen both ways has its middle at 38.2 %
  // of the screen's height, a larger one is centred.
  Golden = 8,
  Custom = 9,  // at x, y; so is any other value
};

// Graphics Output pixels, read-only: `pitch` pixels from one row to the next.
struct BltView {
  const efi::BltPixel* pixels = nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t pitch = 0;
};
BltView BltViewOf(const gfx::Bitmap& bitmap);

// The top-left corner of a picture of `size` on a screen of `screen`, before clipping.
struct ScreenPoint {
  int64_t x = 0;
  int64_t y = 0;
};
ScreenPoint AlignedPosition(LogoAlignment alignment, LogoSize size, Resolution screen, int64_t x, int64_t y);

// Places and draws a picture on the engine's screen, clipped to it. Nothing without a device.
void BltImageAligned(const BltView& image, LogoAlignment alignment, int64_t x, int64_t y);
// The same for the POST services and the boot code, which hand over raw Graphics Output pixels.
void BltImageAligned(const efi::BltPixel* image, uint32_t alignment, uint32_t width, uint32_t height, int64_t x,
                     int64_t y, uint32_t pitch);

// Bilinear scaling in 8-bit fixed point, edge pixels repeated; the destination's reserved bytes
// are left as they are.
void ImageScaleBilinear(const gfx::Bitmap& source, gfx::Bitmap& destination);

// A logo file as pixels: a BMP ("BM") or a JPEG (FF D8). EFI_UNSUPPORTED for anything else or
// for a file its decoder refuses.
Result<gfx::Bitmap> LogoImageDecode(Bytes file);

// Decodes and draws one logo. With `allowModeChange`, a logo larger than the screen switches to
// the nearest mode unless it is to be scaled. While the logo area is recorded and scaling is on,
// the logo is scaled into 40 % of the screen (keeping its shape), and with TopCentre its middle
// sits at 38.2 % of the height. An unscaled logo larger than the screen is decoded but not drawn.
// Gives the size drawn; fails without a device or when the file cannot be decoded.
Result<LogoSize> LogoImageShow(Bytes file, LogoAlignment alignment, int64_t x, int64_t y, bool allowModeChange);

// A line of text in the HII font, 19 pixels high, placed like a logo.
Result<void> DrawTextImage(std::u16string_view text, int64_t x, int64_t y, LogoAlignment alignment,
                           efi::BltPixel foreground, efi::BltPixel background);

}  // namespace vorn::engine
