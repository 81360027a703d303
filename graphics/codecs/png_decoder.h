// The PNG decoder of the whole driver, over Debian's libpng: every colour type and depth, with
// or without transparency, interlaced or not, into a premultiplied bitmap. libpng runs inside a
// LibraryGuard and reads through our own allocator and our own reader over the bytes in memory.
#pragma once

#include "graphics/bitmap.h"
#include "platform/base/bytes.h"

namespace vorn::gfx {

// True when the bytes begin with the PNG signature.
bool IsPng(Bytes data);

// Decodes a whole file. Fails with EFI_UNSUPPORTED for anything libpng refuses (a damaged or
// truncated file, a picture larger than a bitmap may be) and with EFI_OUT_OF_RESOURCES when
// memory runs out.
Result<Bitmap> PngDecode(Bytes data);

}  // namespace vorn::gfx
