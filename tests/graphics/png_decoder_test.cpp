/*
 * Builds small PNG files in memory together with the pixels they should decode to, and checks the
 * decoder against them. The case builders fill a PngSpec and its expected pixels in the same loop,
 * EncodePng turns the spec into file bytes, and PngDecode's result is compared on size, opacity
 * and pixels. The damage tests start from the same valid files and expect kUnsupported when
 * decoding fails. The last test goes through DecodeImage, which picks a codec from the data. The
 * PngDecode tests end by checking that no LibraryGuard is still active.
 */
#include "graphics/codecs/png_decoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "graphics/codecs/image_decoder.h"
#include "platform/libguard/library_guard.h"
#include "tests/graphics/codec_fixtures.h"

namespace vorn::gfx {
namespace {

using testing::EncodePng;
using testing::PngSpec;
using testing::SamePixels;

// The odd width matters for the 4-bit case: 11 pixels need 6 bytes a row, and the low half of the
// last byte is padding.
constexpr int kWidth = 11;
constexpr int kHeight = 7;

// A repeatable pattern in which neighbouring pixels and channels differ, so swapped channels or
// shifted rows show up. Sums wrap to a byte: Sample(10, 6, 2) is 370 + 354 + 166 = 890, which
// gives 122.
uint8_t Sample(int x, int y, int channel) { return uint8_t((x * 37 + y * 59 + channel * 83) & 0xFF); }

// Each test file with the premultiplied pixels it must decode to.
struct PngCase {
  const char* name;
  PngSpec spec;
  testing::Pixels expected;
  bool opaque;
};

// The spec rows hold straight colour in R, G, B order, as PNG stores it, while the expected pixels
// are premultiplied. Interlacing changes only the encoding, so the expected pixels stay the same.
PngCase TrueColour(bool alpha, bool interlaced) {
  PngCase c{alpha ? "RGBA" : "RGB", {.width = kWidth, .height = kHeight}, {}, !alpha};
  c.spec.colorType = alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
  c.spec.interlaced = interlaced;
  if (interlaced) c.name = "RGB interlaced";
  for (int y = 0; y < kHeight; ++y) {
    std::vector<uint8_t> row;
    for (int x = 0; x < kWidth; ++x) {
      // Alpha climbs across the row from 0 at x = 0 through 127 at x = 5 to 255 at x = 10,
      // covering both extremes of premultiplying.
      const uint8_t a = alpha ? uint8_t(x * 255 / (kWidth - 1)) : 0xFF;
      for (int ch = 0; ch < 3; ++ch) row.push_back(Sample(x, y, ch));
      if (alpha) row.push_back(a);
      c.expected.push_back(Premultiply(MakeArgb(a, Sample(x, y, 0), Sample(x, y, 1), Sample(x, y, 2))));
    }
    c.spec.rows.push_back(row);
  }
  return c;
}

PngCase Grey16() {
  PngCase c{"grey, 16 bits",
            {.width = kWidth, .height = kHeight, .colorType = PNG_COLOR_TYPE_GRAY, .bitDepth = 16},
            {},
            true};
  for (int y = 0; y < kHeight; ++y) {
    std::vector<uint8_t> row;
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t high = Sample(x, y, 0);
      // PNG stores 16-bit samples with the high byte first.
      row.push_back(high);
      row.push_back(0x7F);  // the low byte is dropped
      c.expected.push_back(MakeArgb(0xFF, high, high, high));
    }
    c.spec.rows.push_back(row);
  }
  return c;
}

PngCase Palette4() {
  PngCase c{"4-bit palette with transparency",
            {.width = kWidth, .height = kHeight, .colorType = PNG_COLOR_TYPE_PALETTE, .bitDepth = 4},
            {},
            false};
  // The largest entry is 15 * 0x0F0D0B = 0xE1C3A5, so no channel carries into the next. The top
  // byte stays zero; WithAlpha fills it in below.
  for (uint32_t i = 0; i < 16; ++i) c.spec.palette.push_back(i * 0x0F0D0B);
  // The list is shorter than the palette: PNG treats entries without a transparency value as
  // opaque.
  c.spec.paletteAlpha = {0, 128};  // entries 0 and 1 are see-through; the rest opaque
  for (int y = 0; y < kHeight; ++y) {
    std::vector<uint8_t> row((kWidth + 1) / 2, 0);
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t index = uint8_t((x + y) % 16);
      // The left pixel of a pair takes the high four bits. In row 1, x = 2 and x = 3 have indices
      // 3 and 4, so byte 1 becomes 0x34.
      row[size_t(x / 2)] = uint8_t(row[size_t(x / 2)] | (x % 2 == 0 ? index << 4 : index));
      const uint32_t alpha = index == 0 ? 0 : index == 1 ? 128 : 255;
      c.expected.push_back(Premultiply(WithAlpha(c.spec.palette[index], alpha)));
    }
    c.spec.rows.push_back(row);
  }
  return c;
}

TEST(PngDecoder, DecodesEveryColourTypeIntoPremultipliedPixels) {
  const PngCase cases[] = {TrueColour(true, false), TrueColour(false, false), TrueColour(false, true), Grey16(),
                           Palette4()};
  for (const PngCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = PngDecode(EncodePng(c.spec));
    ASSERT_TRUE(decoded) << uintptr_t(decoded.status());
    EXPECT_EQ(decoded->width(), kWidth);
    EXPECT_EQ(decoded->height(), kHeight);
    EXPECT_EQ(decoded->opaque(), c.opaque);
    EXPECT_TRUE(SamePixels(*decoded, c.expected));
  }
  EXPECT_FALSE(LibraryGuard::Active());
}

// Rewrites the CRC of the chunk whose type starts at `type`, so that an edited header passes.
void FixChunkCrc(std::vector<uint8_t>& file, size_t type, size_t length) {
  const uint32_t crc = uint32_t(crc32(0, file.data() + type, uInt(4 + length)));
  for (int i = 0; i < 4; ++i) file[type + 4 + length + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
}

constexpr size_t kIhdrType = 12;  // after the signature and the chunk length
constexpr size_t kIhdrLength = 13;

TEST(PngDecoder, RefusesDamagedAndOversizedFiles) {
  const auto valid = EncodePng(TrueColour(true, false).spec);
  auto truncated = valid;
  // The closing IEND chunk takes 12 bytes, so cutting 20 also damages the chunk before it.
  truncated.resize(valid.size() - 20);
  auto badCrc = valid;
  badCrc[kIhdrType + 5] ^= 1;  // the width, without a matching CRC
  auto huge = valid;
  // The width becomes 0x00010000 = 65536. With the CRC put right below, the refusal cannot come
  // from the checksum.
  huge[kIhdrType + 4] = 0x00, huge[kIhdrType + 5] = 0x01, huge[kIhdrType + 6] = 0x00, huge[kIhdrType + 7] = 0x00;
  FixChunkCrc(huge, kIhdrType, kIhdrLength);
  auto notPng = valid;
  notPng[1] = 'J';
  for (const auto* file : {&truncated, &badCrc, &huge, &notPng})
    EXPECT_EQ(PngDecode(*file).status(), status::kUnsupported);
  EXPECT_FALSE(LibraryGuard::Active());
}

TEST(PngDecoder, DamagedCopiesAreDecodedOrRefusedSafely) {
  const std::vector<uint8_t> originals[] = {EncodePng(TrueColour(true, false).spec), EncodePng(Palette4().spec)};
  testing::Mutator mutator(0x9A6);
  for (int round = 0; round < 1500; ++round) {
    // Damage may leave a file that still decodes, so either outcome passes; only the status of a
    // failure is fixed. Even rounds use the RGBA file, odd rounds the palette one.
    auto result = PngDecode(mutator.Damage(originals[round % 2]));
    if (!result) {
      EXPECT_EQ(result.status(), status::kUnsupported);
    }
  }
  EXPECT_FALSE(LibraryGuard::Active());
}

TEST(ImageDecoder, ChoosesTheDecoderByTheFirstBytes) {
  const testing::Pixels scene = testing::MakeScene(20, 10);
  const auto png = EncodePng(TrueColour(false, false).spec);
  const auto bmp = testing::EncodeBmp(20, 10, 24, scene);
  const auto jpeg = testing::EncodeJpeg(scene, 20, 10);
  const auto jpegWithoutJfif = testing::EncodeJpeg(scene, 20, 10, {.jfif = false});
  const std::vector<uint8_t> text = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0};

  ASSERT_TRUE(DecodeImage(png));
  EXPECT_EQ(DecodeImage(png)->width(), kWidth);
  ASSERT_TRUE(DecodeImage(bmp));
  EXPECT_TRUE(SamePixels(*DecodeImage(bmp), scene));
  ASSERT_TRUE(DecodeImage(jpeg));
  // JPEG is lossy, so the size is checked and not the pixels.
  EXPECT_EQ(DecodeImage(jpeg)->width(), 20);
  EXPECT_EQ(DecodeImage(jpegWithoutJfif).status(), status::kUnsupported);
  EXPECT_EQ(DecodeImage(text).status(), status::kUnsupported);
  EXPECT_EQ(DecodeImage({}).status(), status::kUnsupported);
}

}  // namespace
}  // namespace vorn::gfx
