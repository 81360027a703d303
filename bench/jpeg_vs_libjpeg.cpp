// A 1024 x 768 baseline JPEG (4:2:0, quality 85, a picture with photographic detail) decoded by
// the driver's decoder, against libjpeg-turbo decoding the same file with its SIMD code turned off
// and the same work asked of it: the accurate integer transform, chroma repeated rather than
// interpolated, four bytes a pixel out. Prints "jpeg_vs_libjpeg <our time / libjpeg's time>", the
// best of several rounds of each.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>  // after <cstdio>: it uses FILE and size_t without including them

#include "graphics/codecs/jpeg_decoder.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kQuality = 85;
constexpr int kDecodesPerRound = 10;
constexpr int kRounds = 9;

using Clock = std::chrono::steady_clock;

// Soft gradients, a few hard-edged shapes and a fine texture: coefficients in every band.
std::vector<uint8_t> MakeRgbScene() {
  std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
  uint32_t seed = 0x9E3779B9;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int grain = int(seed >> 28) - 8;
      int r = 40 + x * 150 / kWidth + int(30 * std::sin(y * 0.05)) + grain;
      int g = 60 + y * 120 / kHeight + int(25 * std::cos(x * 0.03)) + grain;
      int b = 120 + int(60 * std::sin((x + y) * 0.01)) + grain;
      const int dx = x - 600, dy = y - 380;
      if (dx * dx + dy * dy < 150 * 150) r = 220 + grain, g = 120 + grain, b = 40 + grain;
      if ((x / 64 + y / 48) % 5 == 0) r /= 2, g /= 2;
      uint8_t* out = rgb.data() + (size_t(y) * kWidth + x) * 3;
      out[0] = uint8_t(std::clamp(r, 0, 255));
      out[1] = uint8_t(std::clamp(g, 0, 255));
      out[2] = uint8_t(std::clamp(b, 0, 255));
    }
  }
  return rgb;
}

std::vector<uint8_t> Encode(const std::vector<uint8_t>& rgb) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr error{};
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = kWidth;
  cinfo.image_height = kHeight;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, kQuality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + size_t(cinfo.next_scanline) * kWidth * 3);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::vector<uint8_t> file(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return file;
}

void DecodeWithLibjpeg(const std::vector<uint8_t>& file, std::vector<uint32_t>& pixels) {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr error{};
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, file.data(), (unsigned long)file.size());
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_EXT_BGRX;
  cinfo.dct_method = JDCT_ISLOW;
  cinfo.do_fancy_upsampling = FALSE;
  jpeg_start_decompress(&cinfo);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(pixels.data() + size_t(cinfo.output_scanline) * kWidth);
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
}

template <typename Decode>
double BestRound(Decode&& decode) {
  double best = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = Clock::now();
    for (int i = 0; i < kDecodesPerRound; ++i) decode();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main() {
  // libjpeg-turbo reads this when it first decodes: its plain C code paths only.
  setenv("JSIMD_FORCENONE", "1", 1);
  const std::vector<uint8_t> file = Encode(MakeRgbScene());
  std::vector<uint32_t> reference(size_t(kWidth) * kHeight);

  bool decoded = true;
  const double ours = BestRound([&] { decoded = decoded && vorn::gfx::JpegDecodeImage(file).ok(); });
  const double theirs = BestRound([&] { DecodeWithLibjpeg(file, reference); });
  if (!decoded) {
    std::fprintf(stderr, "jpeg_vs_libjpeg: the decoder refused the benchmark's picture\n");
    return 1;
  }
  std::printf("jpeg_vs_libjpeg %.2f\n", ours / theirs);
  return 0;
}
