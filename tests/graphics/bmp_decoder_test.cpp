/*
 * Checks BmpToBlt against BMP files built in memory, so the expected pixels are known exactly. The
 * accepting tests encode an index picture or a scene, decode it and compare all four channels,
 * alpha included. The refusing test changes one aspect of a well-formed file per case and expects
 * kUnsupported. The last test feeds in damaged copies, where either a picture or that same status
 * will do.
 */
#include "graphics/codecs/bmp_decoder.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/graphics/codec_fixtures.h"

namespace vorn::gfx {
namespace {

using testing::EncodeBmp;
using testing::MakeScene;
using testing::Pixels;
using testing::PutU16;
using testing::PutU32;
using testing::SamePixels;

// A palette of 2^depth colours and an index picture that uses all of them.
struct IndexedPicture {
  std::vector<uint32_t> palette;
  std::vector<uint8_t> indexes;
  Pixels pixels;
};

IndexedPicture MakeIndexed(int width, int height, int depth) {
  IndexedPicture picture;
  const uint32_t colours = 1u << depth;
  // The factor is odd, so the entries stay distinct modulo 2^24 and a wrong index shows up as a
  // wrong colour. The mask leaves the fourth byte of each entry zero.
  for (uint32_t i = 0; i < colours; ++i) picture.palette.push_back((i * 0x3F1B7u + 0x102030u) & 0xFFFFFF);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // With 16 colours row 0 starts 0, 7, 14, 5; with two colours this is a checkerboard.
      const uint8_t index = uint8_t((x * 7 + y * 3) % colours);
      picture.indexes.push_back(index);
      picture.pixels.push_back(kAlphaMask | picture.palette[index]);
    }
  }
  return picture;
}

TEST(BmpDecoder, ReadsEveryDepthBottomUp) {
  // Widths that leave each depth's rows padded to four bytes.
  for (const int depth : {1, 4, 8}) {
    SCOPED_TRACE(depth);
    const auto picture = MakeIndexed(13, 5, depth);
    auto decoded = BmpToBlt(EncodeBmp(13, 5, depth, {}, picture.palette, picture.indexes));
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->opaque());
    EXPECT_TRUE(SamePixels(*decoded, picture.pixels));
  }
  // EncodeBmp leaves the fourth byte of a 32-bit pixel at zero while the scene has alpha 255, so a
  // match needs the decoder to supply the alpha itself.
  for (const int depth : {24, 32}) {
    SCOPED_TRACE(depth);
    const Pixels scene = MakeScene(3, 4);  // 24 bits: 9 bytes of pixels and 3 of padding a row
    auto decoded = BmpToBlt(EncodeBmp(3, 4, depth, scene));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), 3);
    EXPECT_EQ(decoded->height(), 4);
    EXPECT_TRUE(SamePixels(*decoded, scene));
  }
}

TEST(BmpDecoder, FindsThePaletteAfterALargerInfoHeader) {
  // A 108-byte info header (as some tools write): the palette follows it, not byte 54.
  const auto picture = MakeIndexed(8, 2, 8);
  auto file = EncodeBmp(8, 2, 8, {}, picture.palette, picture.indexes);
  constexpr size_t kExtra = 108 - 40;
  // The 68 zero bytes go in at offset 54 and push palette and pixels back, so the header size and
  // the pixel offset must both be rewritten: the palette now starts at 122 and the pixels at 122 +
  // 1024 = 1146.
  file.insert(file.begin() + long(testing::kBmpHeaders), kExtra, 0);
  PutU32(file, 14, 108);
  PutU32(file, testing::kBmpPixelOffsetOffset, uint32_t(testing::kBmpHeaders + kExtra + picture.palette.size() * 4));
  auto decoded = BmpToBlt(file);
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(SamePixels(*decoded, picture.pixels));
}

using Edit = std::function<void(std::vector<uint8_t>&)>;

TEST(BmpDecoder, RefusesFilesThatAreNotUncompressedBitmapsOrLieOutsideThemselves) {
  const auto picture = MakeIndexed(16, 8, 8);
  const auto indexed = EncodeBmp(16, 8, 8, {}, picture.palette, picture.indexes);
  // A row is 16 x 3 = 48 bytes and needs no padding, so dropping the file's last byte loses part
  // of a pixel.
  const auto trueColour = EncodeBmp(16, 8, 24, MakeScene(16, 8));
  const struct {
    const char* name;
    // Refers to one of the two files above, which the cases share; the loop copies it before
    // editing so that no case sees another's change.
    const std::vector<uint8_t>& file;
    Edit edit;
  } cases[] = {
      {"not BM", trueColour, [](auto& f) { f[1] = 'A'; }},
      {"run-length compressed", indexed, [](auto& f) { PutU32(f, testing::kBmpCompressionOffset, 1); }},
      {"16 bits a pixel", trueColour, [](auto& f) { PutU16(f, testing::kBmpDepthOffset, 16); }},
      {"zero width", trueColour, [](auto& f) { PutU32(f, testing::kBmpWidthOffset, 0); }},
      {"zero height", trueColour, [](auto& f) { PutU32(f, testing::kBmpHeightOffset, 0); }},
      {"top-down rows (negative height)", trueColour,
       [](auto& f) { PutU32(f, testing::kBmpHeightOffset, uint32_t(-8)); }},
      {"wider than a bitmap may be", trueColour, [](auto& f) { PutU32(f, testing::kBmpWidthOffset, 0x10000); }},
      {"a product that overflows 32 bits", trueColour,
       [](auto& f) {
         // 0x10000 x 0x10000 is 2^32, which wraps to 0 in 32 bits and would pass a size check made
         // on the product alone.
         PutU32(f, testing::kBmpWidthOffset, 0x10000);
         PutU32(f, testing::kBmpHeightOffset, 0x10000);
       }},
      {"rows past the end of the file", trueColour, [](auto& f) { f.resize(f.size() - 1); }},
      {"pixels said to start past the end", trueColour,
       [](auto& f) { PutU32(f, testing::kBmpPixelOffsetOffset, 0xFFFFFFF0); }},
      {"pixels said to start inside the headers", trueColour,
       [](auto& f) { PutU32(f, testing::kBmpPixelOffsetOffset, 20); }},
      {"an info header that does not fit", trueColour, [](auto& f) { f.resize(30); }},
      {"indexes past the palette the file holds", indexed,
       [](auto& f) { PutU32(f, testing::kBmpPixelOffsetOffset, uint32_t(testing::kBmpHeaders + 4 * 4)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = c.file;
    c.edit(file);
    EXPECT_EQ(BmpToBlt(file).status(), status::kUnsupported);
  }
}

TEST(BmpDecoder, DamagedCopiesAreDecodedOrRefusedSafely) {
  const auto picture = MakeIndexed(21, 9, 4);
  const std::vector<uint8_t> originals[] = {EncodeBmp(21, 9, 4, {}, picture.palette, picture.indexes),
                                            EncodeBmp(17, 6, 32, MakeScene(17, 6))};
  // The fixed seed makes each run repeat the same damage, but the state carries over, so a given
  // round can only be reproduced by running those before it.
  testing::Mutator mutator(0xB17);
  for (int round = 0; round < 2000; ++round) {
    auto result = BmpToBlt(mutator.Damage(originals[round % 2]));
    if (!result) {
      EXPECT_EQ(result.status(), status::kUnsupported);
    }
  }
}

}  // namespace
}  // namespace vorn::gfx
