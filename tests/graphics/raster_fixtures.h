// Shared helpers of the graphics tests: a test font, PNG reading and writing for reference
// images (through libpng, un-premultiplying), and comparison with a tolerance.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/color.h"
#include "graphics/typeface.h"

namespace vorn::gfx::testing {

// Debian's fonts-dejavu-core and fonts-wqy-microhei.
inline constexpr const char* kLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A font file and the typeface over it, which borrows its bytes.
struct LoadedFont {
  std::vector<uint8_t> file;
  std::unique_ptr<Typeface> typeface;
};

inline LoadedFont LoadFont(const char* path) {
  LoadedFont font;
  font.file = ReadFile(path);
  if (font.file.empty()) {
    ADD_FAILURE() << "missing test font " << path;
    return font;
  }
  auto made = Typeface::FromMemory(font.file);
  if (!made) {
    ADD_FAILURE() << "FreeType refused " << path;
    return font;
  }
  font.typeface = std::move(made.value());
  return font;
}

inline std::string ReferencePath(const std::string& name) {
  const char* root = std::getenv("VORN_SOURCE_DIR");
  return std::string(root != nullptr ? root : ".") + "/tests/graphics/reference/" + name + ".png";
}

inline bool WritePng(const std::string& path, const Bitmap& bitmap) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(bitmap.width());
  image.height = png_uint_32(bitmap.height());
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> straight(size_t(bitmap.width()) * size_t(bitmap.height()));
  for (int32_t y = 0; y < bitmap.height(); ++y) {
    for (int32_t x = 0; x < bitmap.width(); ++x)
      straight[size_t(y) * size_t(bitmap.width()) + size_t(x)] = Unpremultiply(bitmap.At(x, y));
  }
  return png_image_write_to_file(&image, path.c_str(), 0, straight.data(), 0, nullptr) != 0;
}

// The image premultiplied, or an empty bitmap when it cannot be read.
inline Bitmap ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return {};
  image.format = PNG_FORMAT_BGRA;
  auto bitmap = Bitmap::Create(int32_t(image.width), int32_t(image.height));
  if (!bitmap || png_image_finish_read(&image, nullptr, bitmap->pixels(), 0, nullptr) == 0) {
    png_image_free(&image);
    return {};
  }
  for (int32_t y = 0; y < bitmap->height(); ++y) {
    for (int32_t x = 0; x < bitmap->width(); ++x) bitmap->At(x, y) = Premultiply(bitmap->At(x, y));
  }
  return std::move(bitmap.value());
}

// Compares with the reference image `name`, allowing each channel to differ by `tolerance`;
// with VORN_UPDATE_REFERENCES set, writes the reference instead. The image drawn is always left
// beside the build as <name>.actual.png for a look.
inline void ExpectMatchesReference(const Bitmap& actual, const std::string& name, int tolerance) {
  WritePng(name + ".actual.png", actual);
  const std::string path = ReferencePath(name);
  if (std::getenv("VORN_UPDATE_REFERENCES") != nullptr) {
    ASSERT_TRUE(WritePng(path, actual)) << path;
    return;
  }
  const Bitmap expected = ReadPng(path);
  ASSERT_FALSE(expected.empty()) << "no reference image " << path;
  ASSERT_EQ(expected.width(), actual.width());
  ASSERT_EQ(expected.height(), actual.height());
  int worst = 0, differing = 0;
  for (int32_t y = 0; y < actual.height(); ++y) {
    for (int32_t x = 0; x < actual.width(); ++x) {
      const uint32_t a = actual.At(x, y), e = expected.At(x, y);
      int pixelWorst = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        pixelWorst = std::max(pixelWorst, std::abs(int((a >> shift) & 0xFF) - int((e >> shift) & 0xFF)));
      }
      worst = std::max(worst, pixelWorst);
      if (pixelWorst > tolerance) ++differing;
    }
  }
  EXPECT_EQ(differing, 0) << name << ": " << differing << " pixels differ by more than " << tolerance << " (worst "
                          << worst << ")";
}

}  // namespace vorn::gfx::testing
