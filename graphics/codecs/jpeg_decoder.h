// The JPEG decoder of the whole driver: baseline sequential files with Huffman coding, three
// 8-bit components, sampled 4:4:4 or 4:2:0. The boot logos and the pictures of the graphical
// pages both use it; they differ only in the files they accept (JpegDialect). Every marker,
// table and scan is checked against the file, and a file the decoder does not take is refused,
// never shown as a blank picture.
#pragma once

#include <cstdint>

#include "graphics/bitmap.h"
#include "graphics/codecs/jpeg_markers.h"

namespace vorn::gfx {

// Decodes a whole file into an opaque bitmap of its size. Fails with EFI_UNSUPPORTED for a file
// it does not take or whose scan is damaged or cut short, and with EFI_OUT_OF_RESOURCES when the
// bitmap cannot be had.
Result<Bitmap> JpegDecode(Bytes data, JpegDialect dialect);

// A boot logo: restart intervals allowed, no JFIF header needed.
inline Result<Bitmap> JpegLogoDecode(Bytes data) { return JpegDecode(data, JpegDialect::Logo); }
// A picture of the graphical pages: a JFIF file without restart intervals.
inline Result<Bitmap> JpegDecodeImage(Bytes data) { return JpegDecode(data, JpegDialect::Picture); }

// One 8-point inverse DCT in place over values `stride` apart (1 for a row of a block, 8 for a
// column), in 14-bit fixed point; the result is halved, so a row pass and a column pass make the
// two-dimensional transform.
void JpegIdctPass(int16_t* values, int stride);

// One pixel from luma (level-shifted, 0 to 255 for an in-range sample) and the two chroma
// samples (centred on 0), as 0x00RRGGBB.
uint32_t JpegYCbCrToRgb(int16_t y, int16_t cb, int16_t cr);

}  // namespace vorn::gfx
