// Pictures from bytes: the one entry through which the graphical pages decode what they show,
// whatever its format. The format is told by the first bytes, never by a name.
#pragma once

#include "graphics/bitmap.h"
#include "platform/base/bytes.h"

namespace vorn::gfx {

// PNG, BMP, or a JFIF JPEG (the signature FF D8 FF). Fails with EFI_UNSUPPORTED for any other
// data and for a file its decoder refuses, with EFI_OUT_OF_RESOURCES when memory runs out.
Result<Bitmap> DecodeImage(Bytes data);

}  // namespace vorn::gfx
