#include "graphics/codecs/jpeg_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/graphics/codec_fixtures.h"

namespace vorn::gfx {
namespace {

using testing::Compare;
using testing::DecodeWithLibjpeg;
using testing::EncodeJpeg;
using testing::JpegOptions;
using testing::MakeScene;

// How near the decoder comes to libjpeg. Its fixed-point transform truncates at every step and
// its colour conversion takes the samples unclamped, with a red factor of 1.428 where the
// standard has 1.402; libjpeg rounds and clamps. So a picture is a level or two darker on
// average, nearly every channel is within a few levels, and a rare sample at a hard edge of a
// coarsely quantised picture lies further out.
constexpr double kMeanLevels = 2.5;
constexpr int kNearLevels = 12;
constexpr double kFarShare = 0.01;
constexpr int kWorstLevels = 48;

std::vector<uint8_t> SceneJpeg(int width, int height, const JpegOptions& options = {}) {
  return EncodeJpeg(MakeScene(width, height), width, height, options);
}

struct MatchCase {
  const char* name;
  int width;
  int height;
  JpegOptions options;
};

TEST(JpegDecoder, MatchesLibjpegWithinTolerance) {
  const MatchCase cases[] = {
      {"4:2:0, width not a multiple of 16", 100, 50, {}},
      {"4:4:4, whole blocks", 64, 64, {.lumaSampling = 1}},
      {"4:2:0, ragged both ways", 257, 131, {.quality = 75}},
      {"4:4:4, quality 100", 50, 30, {.quality = 100, .lumaSampling = 1}},
      {"quality 20", 96, 96, {.quality = 20}},
      {"tables fitted to the file", 120, 80, {.optimize = true}},
      {"restart every 3 MCUs", 100, 70, {.restartInterval = 3}},
      {"4:4:4, restart every MCU", 40, 24, {.lumaSampling = 1, .restartInterval = 1}},
      {"one pixel", 1, 1, {}},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = SceneJpeg(c.width, c.height, c.options);
    int width = 0, height = 0;
    const auto expected = DecodeWithLibjpeg(file, width, height);
    auto decoded = JpegLogoDecode(file);
    ASSERT_TRUE(decoded) << "status " << uintptr_t(decoded.status());
    ASSERT_EQ(decoded->width(), c.width);
    ASSERT_EQ(decoded->height(), c.height);
    EXPECT_TRUE(decoded->opaque());
    const auto difference = Compare(*decoded, expected, kNearLevels);
    EXPECT_LE(difference.mean, kMeanLevels);
    EXPECT_LE(difference.farShare, kFarShare);
    EXPECT_LE(difference.worst, kWorstLevels);
  }
}

TEST(JpegDecoder, PicturesMustBeJfifWithoutRestartIntervals) {
  const auto plain = SceneJpeg(48, 32);
  const auto restarts = SceneJpeg(48, 32, {.restartInterval = 2});
  const auto exifOnly = SceneJpeg(48, 32, {.jfif = false, .exif = true});
  const auto exifAndJfif = SceneJpeg(48, 32, {.exif = true});

  EXPECT_TRUE(JpegDecodeImage(plain));
  EXPECT_TRUE(JpegDecodeImage(exifAndJfif));
  EXPECT_EQ(JpegDecodeImage(restarts).status(), status::kUnsupported);
  EXPECT_EQ(JpegDecodeImage(exifOnly).status(), status::kUnsupported);
  // Logos take both.
  EXPECT_TRUE(JpegLogoDecode(restarts));
  EXPECT_TRUE(JpegLogoDecode(exifOnly));
}

// The offset of the n-th marker FF `code` (0-based) before the scan, or 0.
size_t FindMarker(const std::vector<uint8_t>& file, uint8_t code, int nth = 0) {
  for (size_t i = 2; i + 4 <= file.size();) {
    if (file[i] != 0xFF) return 0;
    if (file[i + 1] == code && nth-- == 0) return i;
    if (file[i + 1] == 0xDA) return 0;
    i += 2 + size_t(file[i + 2] << 8 | file[i + 3]);
  }
  return 0;
}

using Edit = std::function<void(std::vector<uint8_t>&)>;

struct DamageCase {
  const char* name;
  JpegOptions options;
  Edit edit;
};

void SetFrameSize(std::vector<uint8_t>& file, uint16_t width, uint16_t height) {
  const size_t sof = FindMarker(file, 0xC0);
  ASSERT_NE(sof, 0u);
  file[sof + 5] = uint8_t(height >> 8);
  file[sof + 6] = uint8_t(height);
  file[sof + 7] = uint8_t(width >> 8);
  file[sof + 8] = uint8_t(width);
}

TEST(JpegDecoder, RefusesFilesItDoesNotTakeOrThatLieOutsideThemselves) {
  const DamageCase cases[] = {
      {"progressive", {.progressive = true}, nullptr},
      {"arithmetic coding", {.arithmetic = true}, nullptr},
      {"4:2:2 sampling", {.lumaVertical = 1}, nullptr},
      {"one component", {.greyscale = true}, nullptr},
      {"not a JPEG at all", {}, [](auto& f) { f[0] = 'B', f[1] = 'M'; }},
      {"cut inside the headers", {}, [](auto& f) { f.resize(120); }},
      {"cut inside the scan", {}, [](auto& f) { f.resize(f.size() * 2 / 3); }},
      {"larger than a bitmap may be", {}, [](auto& f) { SetFrameSize(f, 65535, 65535); }},
      {"far more pixels than the scan could hold", {}, [](auto& f) { SetFrameSize(f, 16000, 16000); }},
      {"zero width", {}, [](auto& f) { SetFrameSize(f, 0, 50); }},
      {"a segment longer than the file",
       {},
       [](auto& f) {
         const size_t dqt = FindMarker(f, 0xDB);
         f[dqt + 2] = 0xFF;
       }},
      {"more codes of one length than there are",
       {},
       [](auto& f) {
         const size_t dht = FindMarker(f, 0xC4);
         f[dht + 5] = 3;  // three codes of one bit
       }},
      {"a chroma quantisation table that is never given",
       {},
       [](auto& f) {
         const size_t second = FindMarker(f, 0xDB, 1);
         ASSERT_NE(second, 0u);
         f[second + 4] = 2;
       }},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = SceneJpeg(100, 50, c.options);
    if (c.edit) c.edit(file);
    EXPECT_EQ(JpegLogoDecode(file).status(), status::kUnsupported);
    EXPECT_EQ(JpegDecodeImage(file).status(), status::kUnsupported);
  }
}

// Damaged copies of real files are decoded or refused, never read or written out of bounds (the
// sanitizers watch); a decoded copy always has the size its header gives.
TEST(JpegDecoder, DamagedCopiesAreDecodedOrRefusedSafely) {
  const std::vector<uint8_t> originals[] = {SceneJpeg(100, 50, {.restartInterval = 4}),
                                            SceneJpeg(40, 40, {.lumaSampling = 1, .optimize = true})};
  testing::Mutator mutator(0xC0DEC5);
  int decoded = 0, refused = 0;
  for (int round = 0; round < 3000; ++round) {
    const auto file = mutator.Damage(originals[round % 2]);
    for (JpegDialect dialect : {JpegDialect::Logo, JpegDialect::Picture}) {
      auto result = JpegDecode(file, dialect);
      if (result) {
        ++decoded;
        EXPECT_GT(result->width(), 0);
      } else {
        ++refused;
        EXPECT_EQ(result.status(), status::kUnsupported);
      }
    }
  }
  EXPECT_GT(decoded, 0);
  EXPECT_GT(refused, 0);
}

// The two-pass fixed-point transform against the exact one.
TEST(JpegDecoder, InverseTransformIsCloseToTheExactOne) {
  uint32_t seed = 7;
  int worst = 0;
  for (int round = 0; round < 200; ++round) {
    int16_t block[64] = {};
    double exact[64] = {};
    for (int i = 0; i < 64; ++i) {
      seed = seed * 1664525u + 1013904223u;
      if ((seed >> 28) < 4) block[i] = int16_t(int(seed >> 16 & 0x7FF) - 1024);
    }
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        double sum = 0;
        for (int v = 0; v < 8; ++v)
          for (int u = 0; u < 8; ++u) {
            const double cu = u == 0 ? std::sqrt(0.5) : 1, cv = v == 0 ? std::sqrt(0.5) : 1;
            sum += cu * cv * block[v * 8 + u] * std::cos((2 * x + 1) * u * M_PI / 16) *
                   std::cos((2 * y + 1) * v * M_PI / 16);
          }
        exact[y * 8 + x] = sum / 4;
      }
    }
    for (int row = 0; row < 8; ++row) JpegIdctPass(block + row * 8, 1);
    for (int column = 0; column < 8; ++column) JpegIdctPass(block + column, 8);
    for (int i = 0; i < 64; ++i) worst = std::max(worst, int(std::lround(std::abs(block[i] - exact[i]))));
  }
  // Each pass truncates its products; the error stays within a few levels.
  EXPECT_LE(worst, 7);
}

TEST(JpegDecoder, ColourConversionUsesItsOwnFactorsAndClamps) {
  EXPECT_EQ(JpegYCbCrToRgb(128, 0, 0), 0x808080u);
  EXPECT_EQ(JpegYCbCrToRgb(255, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(JpegYCbCrToRgb(100, 20, -30), 0x397287u);
  EXPECT_EQ(JpegYCbCrToRgb(200, 0, 127) >> 16, 0xFFu);  // red above 255
  EXPECT_EQ(JpegYCbCrToRgb(50, 0, -127) >> 16, 0x00u);  // red below 0
  EXPECT_EQ(JpegYCbCrToRgb(-40, 0, 0), 0x000000u);
}

}  // namespace
}  // namespace vorn::gfx
