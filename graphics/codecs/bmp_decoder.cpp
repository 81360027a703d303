/*
 * Turns an uncompressed BMP into an opaque bitmap in two stages: first the headers are checked,
 * then the rows are converted. Sizes and offsets are proven against the data before the palette or
 * a pixel is read through raw pointers, so the helpers do no bounds checks of their own on the
 * file. Palette indexes are the exception: they are tested pixel by pixel, and a bad one abandons
 * the whole picture.
 */
#include "graphics/codecs/bmp_decoder.h"

#include <array>

#include "graphics/color.h"

namespace vorn::gfx {
namespace {

// Packed because the 16-bit signature would otherwise push fileSize to offset 4 and make the
// struct 16 bytes.
struct [[gnu::packed]] BmpFileHeader {
  uint16_t signature;  // "BM"
  uint32_t fileSize;
  uint32_t reserved;
  uint32_t pixelOffset;  // from the start of the file
};
static_assert(sizeof(BmpFileHeader) == 14);

struct BmpInfoHeader {
  uint32_t headerSize;
  uint32_t width;
  uint32_t height;  // rows are stored bottom-up
  uint16_t planes;
  uint16_t bitsPerPixel;
  uint32_t compression;
  uint32_t imageSize;
  uint32_t horizontalResolution;
  uint32_t verticalResolution;
  uint32_t colorsUsed;
  uint32_t colorsImportant;
};
static_assert(sizeof(BmpInfoHeader) == 40);

constexpr uint16_t kSignature = 'B' | 'M' << 8;
constexpr uint32_t kUncompressed = 0;
constexpr uint32_t kRowAlignment = 4;
constexpr size_t kPaletteEntrySize = 4;  // blue, green, red, reserved
constexpr size_t kMaxPaletteEntries = 256;

struct Palette {
  std::array<uint32_t, kMaxPaletteEntries> colors{};
  size_t count = 0;
};

constexpr uint32_t Opaque(uint8_t blue, uint8_t green, uint8_t red) {
  return kAlphaMask | uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
}

// The entries that lie between the header and the pixels, up to what the depth can index.
Palette ReadPalette(Bytes file, size_t start, size_t pixelOffset, uint16_t bitsPerPixel) {
  Palette palette;
  // The caller has checked that pixelOffset is not below start, so the subtraction cannot wrap.
  // With 4 bits, start 54 and pixelOffset 94, 16 entries are wanted but 10 present, and indexes 10
  // to 15 are later refused.
  const size_t wanted = size_t(1) << bitsPerPixel;
  const size_t present = (pixelOffset - start) / kPaletteEntrySize;
  palette.count = wanted < present ? wanted : present;
  for (size_t i = 0; i < palette.count; ++i) {
    const uint8_t* entry = file.data() + start + i * kPaletteEntrySize;
    palette.colors[i] = Opaque(entry[0], entry[1], entry[2]);
  }
  return palette;
}

// One stored row into one bitmap row; false when a pixel names a colour the palette lacks.
bool DecodeRow(const uint8_t* in, uint32_t* out, uint32_t width, uint16_t bitsPerPixel, const Palette& palette) {
  switch (bitsPerPixel) {
    case 24:
      for (uint32_t x = 0; x < width; ++x, in += 3) out[x] = Opaque(in[0], in[1], in[2]);
      return true;
    case 32:
      // The fourth byte is skipped, not taken as alpha.
      for (uint32_t x = 0; x < width; ++x, in += 4) out[x] = Opaque(in[0], in[1], in[2]);
      return true;
    default: {
      // 1, 4 or 8 bits: palette indexes packed from the most significant bit of each byte.
      const uint32_t perByte = 8 / bitsPerPixel;
      const uint32_t mask = (1u << bitsPerPixel) - 1;
      for (uint32_t x = 0; x < width; ++x) {
        // At 4 bits, x = 0 gives shift 4, the high nibble, and x = 1 gives shift 0, the low one.
        const uint32_t shift = 8 - bitsPerPixel * (x % perByte + 1);
        const uint32_t index = (in[x / perByte] >> shift) & mask;
        if (index >= palette.count) return false;
        out[x] = palette.colors[index];
      }
      return true;
    }
  }
}

bool KnownDepth(uint16_t bitsPerPixel) {
  return bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 24 || bitsPerPixel == 32;
}

Result<Bitmap> Decode(Bytes data) {
  ByteReader in(data);
  const auto file = TRY(in.Struct<BmpFileHeader>());
  const auto info = TRY(in.Struct<BmpInfoHeader>());
  // The depth must be known before anything uses it: DecodeRow divides by it and ReadPalette
  // shifts by it.
  if (file.signature != kSignature || info.compression != kUncompressed || !KnownDepth(info.bitsPerPixel))
    return Fail(status::kUnsupported);
  if (info.width == 0 || info.height == 0 || info.width > uint32_t(Bitmap::kMaxSide) ||
      info.height > uint32_t(Bitmap::kMaxSide))
    return Fail(status::kUnsupported);
  // The palette follows the info header, whatever its version; the pixels may not overlap it.
  const uint64_t paletteStart = uint64_t(sizeof(BmpFileHeader)) + info.headerSize;
  // A longer info header is accepted and its extra fields skipped. The 64-bit sum keeps a huge
  // headerSize from wrapping to a small offset.
  if (info.headerSize < sizeof(BmpInfoHeader) || file.pixelOffset < paletteStart) return Fail(status::kUnsupported);
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, which round up to 16 bytes.
  const uint64_t rowBytes = (uint64_t(info.width) * info.bitsPerPixel + 31) / 32 * kRowAlignment;
  if (uint64_t(file.pixelOffset) + rowBytes * info.height > data.size()) return Fail(status::kUnsupported);

  const bool indexed = info.bitsPerPixel <= 8;
  Palette palette;
  if (indexed) palette = ReadPalette(data, size_t(paletteStart), file.pixelOffset, info.bitsPerPixel);
  Bitmap out = TRY(Bitmap::Create(int32_t(info.width), int32_t(info.height)));
  out.SetOpaque(true);
  for (uint32_t stored = 0; stored < info.height; ++stored) {
    const uint8_t* row = data.data() + file.pixelOffset + stored * rowBytes;
    // The first stored row lands in the last bitmap row.
    if (!DecodeRow(row, out.Row(int32_t(info.height - 1 - stored)), info.width, info.bitsPerPixel, palette))
      return Fail(status::kUnsupported);
  }
  return out;
}

}  // namespace

Result<Bitmap> BmpToBlt(Bytes data) {
  auto decoded = Decode(data);
  // Any failure other than lack of memory, a truncated header included, is reported as
  // unsupported.
  if (!decoded && decoded.status() != status::kOutOfResources) return Fail(status::kUnsupported);
  return decoded;
}

}  // namespace vorn::gfx
