// Pictures from outside: logos from the flash, pictures from a board's provider and files from a
// USB drive all reach the decoders through DecodeImage, which picks BMP, JPEG or PNG by content.
#include <cstddef>
#include <cstdint>

#include "graphics/codecs/image_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto bitmap = vorn::gfx::DecodeImage(vorn::Bytes(data, size));
  // A decoded picture must be as large as it says: its last pixel is read.
  if (bitmap && !bitmap->empty()) {
    volatile uint32_t last = bitmap->At(bitmap->width() - 1, bitmap->height() - 1);
    (void)last;
  }
  return 0;
}
