// The BMP decoder of the whole driver: uncompressed Windows bitmaps of 1, 4, 8, 24 or 32 bits a
// pixel, rows stored bottom-up. Boot logos and the pictures of the graphical pages both use it.
#pragma once

#include "graphics/bitmap.h"
#include "platform/base/bytes.h"

namespace vorn::gfx {

// Decodes a whole file into an opaque bitmap of its size. Fails with EFI_UNSUPPORTED for a file
// that is not an uncompressed bitmap of a known depth, a zero or oversized picture, or one whose
// palette or rows lie outside the file; with EFI_OUT_OF_RESOURCES when the bitmap cannot be had.
Result<Bitmap> BmpToBlt(Bytes data);

}  // namespace vorn::gfx
