// The logos the build renders for the board's volume: each one is read by the
// decoder the POST screen uses for it, at the size the volume promises, on a
// black background.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/logo/logo_draw.h"
#include "graphics/codecs/jpeg_decoder.h"

namespace vorn::engine {
namespace {

std::vector<uint8_t> ReadPicture(const std::string &name) {
  std::ifstream in(std::string(VORN_GENERATED_DIR) + "/pictures/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(BoardLogos, DecodeAtTheirSizesOnBlack) {
  const struct {
    const char *file;
    int width;
    int height;
  } logos[] = {{"quiet_boot_logo.jpg", 640, 320}, {"large_screen_logo.bmp", 960, 480}, {"text_post_logo.bmp", 198, 38}};
  for (const auto &logo : logos) {
    SCOPED_TRACE(logo.file);
    const auto bytes = ReadPicture(logo.file);
    auto decoded = LogoImageDecode(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), logo.width);
    EXPECT_EQ(decoded->height(), logo.height);
    // The edges are black so that the logo sits on the cleared screen without a
    // frame.
    EXPECT_LE(decoded->At(0, 0) & 0xFFFFFF, 0x030303u);
    EXPECT_LE(decoded->At(logo.width - 1, logo.height - 1) & 0xFFFFFF, 0x030303u);
  }
  // The JPEG is also a picture the graphical pages could show.
  EXPECT_TRUE(gfx::JpegDecodeImage(ReadPicture("quiet_boot_logo.jpg")));
}

}  // namespace
}  // namespace vorn::engine
