// Text through the HII font: how wide a text is on the text screen, and a text rendered into a
// bitmap for the graphics screen.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/services/firmware.h"
#include "platform/uefi/protocols/graphics_output.h"

namespace vorn::engine {

// Widths are in nineteenths of a text column: an 8-pixel glyph is one column (19), a 16-pixel
// glyph two (38). Divide by this to get columns.
inline constexpr uint32_t kWidthUnitsPerColumn = 19;
inline constexpr uint32_t kPixelsPerColumn = 8;

// The display width of a text, measured glyph by glyph through the HII font and remembered per
// code point. 0 for an empty text or when the cache cannot be had; a font failure ends the
// measurement with the pixel sum so far.
uint32_t StringDisplayWidth(std::u16string_view text);

// A text rendered as one line of pixels; the caller owns the bitmap.
struct TextImage {
  fw::PoolPtr<efi::BltPixel> bitmap;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t pitch = 0;  // in pixels
};
Result<TextImage> HiiStringToImageBlt(std::u16string_view text, efi::BltPixel foreground, efi::BltPixel background);

}  // namespace vorn::engine
