// Pictures for the decoder tests, made at test time: a synthetic scene with edges, gradients and
// noise; JPEG files written and read back by the host's libjpeg (the reference the decoder is
// held to), BMP files of every depth, PNG files through libpng, and a small deterministic
// mutator that damages files for the robustness tests.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>  // after <cstdio>: it uses FILE and size_t without including them

#include "graphics/bitmap.h"
#include "graphics/color.h"

namespace vorn::gfx::testing {

using Pixels = std::vector<uint32_t>;  // 0xAARRGGBB, row after row

// A scene that gives every part of a decoder work: a gradient, hard-edged shapes in saturated
// colours (high chroma, strong AC coefficients) and a band of noise.
inline Pixels MakeScene(int width, int height) {
  Pixels pixels(size_t(width) * size_t(height));
  uint32_t seed = 0x2545F491;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t r = uint32_t(x * 255 / std::max(1, width - 1));
      uint32_t g = uint32_t(y * 255 / std::max(1, height - 1));
      uint32_t b = 96;
      if ((x / 7 + y / 5) % 4 == 0) r = 250, g = 20, b = 30;
      if (x > width / 2 && y > height / 3 && y < 2 * height / 3) r = 10, g = 40, b = 240;
      if (y > height - height / 6) {
        seed = seed * 1664525u + 1013904223u;
        r = g = b = seed >> 24;
      }
      pixels[size_t(y) * size_t(width) + size_t(x)] = MakeArgb(255, r, g, b);
    }
  }
  return pixels;
}

struct JpegOptions {
  int quality = 90;
  int lumaSampling = 2;  // horizontal and vertical factor of the first component: 1 (4:4:4) or 2 (4:2:0)
  int lumaVertical = 0;  // 0: the same as lumaSampling; 1 with lumaSampling 2 makes 4:2:2
  unsigned restartInterval = 0;
  bool progressive = false;
  bool arithmetic = false;
  bool jfif = true;
  bool exif = false;       // an APP1 "Exif" segment after the headers
  bool greyscale = false;  // one component
  bool optimize = false;   // per-file Huffman tables
};

inline std::vector<uint8_t> EncodeJpeg(const Pixels& pixels, int width, int height, const JpegOptions& options = {}) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr error{};
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  if (options.greyscale) jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
  jpeg_set_quality(&cinfo, options.quality, TRUE);
  cinfo.comp_info[0].h_samp_factor = options.lumaSampling;
  cinfo.comp_info[0].v_samp_factor = options.lumaVertical != 0 ? options.lumaVertical : options.lumaSampling;
  cinfo.restart_interval = options.restartInterval;
  cinfo.write_JFIF_header = options.jfif ? TRUE : FALSE;
  cinfo.arith_code = options.arithmetic ? TRUE : FALSE;
  cinfo.optimize_coding = options.optimize ? TRUE : FALSE;
  if (options.progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  if (options.exif) {
    static const uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0};
    jpeg_write_marker(&cinfo, JPEG_APP0 + 1, kExif, sizeof kExif);
  }
  std::vector<uint8_t> row(size_t(width) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint32_t* in = pixels.data() + size_t(cinfo.next_scanline) * size_t(width);
    for (int x = 0; x < width; ++x) {
      row[size_t(x) * 3] = uint8_t(RedOf(in[x]));
      row[size_t(x) * 3 + 1] = uint8_t(GreenOf(in[x]));
      row[size_t(x) * 3 + 2] = uint8_t(BlueOf(in[x]));
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::vector<uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  free(buffer);
  return out;
}

// libjpeg's decode of the same file with the decoder's own choices: the accurate integer
// transform and chroma repeated over each 2 x 2 square rather than interpolated.
inline Pixels DecodeWithLibjpeg(const std::vector<uint8_t>& file, int& width, int& height) {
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
  width = int(cinfo.output_width);
  height = int(cinfo.output_height);
  Pixels pixels(size_t(width) * size_t(height));
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rows[] = {reinterpret_cast<JSAMPROW>(pixels.data() + size_t(cinfo.output_scanline) * size_t(width))};
    jpeg_read_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  for (uint32_t& pixel : pixels) pixel |= kAlphaMask;
  return pixels;
}

// How far two pictures of the same size are apart, channel by channel.
struct Difference {
  int worst = 0;
  double mean = 0;
  double farShare = 0;  // the share of channels that differ by more than the `far` given
};

inline Difference Compare(const Bitmap& actual, const Pixels& expected, int far = 255) {
  Difference difference;
  uint64_t total = 0, farCount = 0;
  for (int32_t y = 0; y < actual.height(); ++y) {
    for (int32_t x = 0; x < actual.width(); ++x) {
      const uint32_t a = actual.At(x, y), e = expected[size_t(y) * size_t(actual.width()) + size_t(x)];
      for (int shift = 0; shift < 32; shift += 8) {
        const int d = std::abs(int((a >> shift) & 0xFF) - int((e >> shift) & 0xFF));
        difference.worst = std::max(difference.worst, d);
        total += uint64_t(d);
        if (d > far) ++farCount;
      }
    }
  }
  const double channels = 3.0 * double(actual.width()) * double(actual.height());
  difference.mean = double(total) / channels;
  difference.farShare = double(farCount) / channels;
  return difference;
}

inline bool SamePixels(const Bitmap& actual, const Pixels& expected) { return Compare(actual, expected).worst == 0; }

// ---- BMP ---------------------------------------------------------------------------------------

inline void PutU16(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  out[at] = uint8_t(value);
  out[at + 1] = uint8_t(value >> 8);
}
inline void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(value >> (8 * i));
}

inline constexpr size_t kBmpHeaders = 54;
inline constexpr size_t kBmpWidthOffset = 18;
inline constexpr size_t kBmpHeightOffset = 22;
inline constexpr size_t kBmpDepthOffset = 28;
inline constexpr size_t kBmpCompressionOffset = 30;
inline constexpr size_t kBmpPixelOffsetOffset = 10;

// A bottom-up BMP with a 40-byte info header. Depths of 8 bits or less index `palette`
// (0x00RRGGBB entries); `indexes` then holds one index a pixel, else `pixels` is written.
inline std::vector<uint8_t> EncodeBmp(int width, int height, int depth, const Pixels& pixels,
                                      const std::vector<uint32_t>& palette = {},
                                      const std::vector<uint8_t>& indexes = {}) {
  const size_t rowBytes = (size_t(width) * size_t(depth) + 31) / 32 * 4;
  const size_t paletteBytes = depth <= 8 ? palette.size() * 4 : 0;
  const size_t pixelOffset = kBmpHeaders + paletteBytes;
  std::vector<uint8_t> out(pixelOffset + rowBytes * size_t(height), 0);
  out[0] = 'B';
  out[1] = 'M';
  PutU32(out, 2, uint32_t(out.size()));
  PutU32(out, kBmpPixelOffsetOffset, uint32_t(pixelOffset));
  PutU32(out, 14, 40);
  PutU32(out, kBmpWidthOffset, uint32_t(width));
  PutU32(out, kBmpHeightOffset, uint32_t(height));
  PutU16(out, 26, 1);
  PutU16(out, kBmpDepthOffset, uint32_t(depth));
  PutU32(out, 34, uint32_t(rowBytes * size_t(height)));
  for (size_t i = 0; i < palette.size() && depth <= 8; ++i) PutU32(out, kBmpHeaders + i * 4, palette[i]);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = out.data() + pixelOffset + size_t(height - 1 - y) * rowBytes;
    for (int x = 0; x < width; ++x) {
      const size_t i = size_t(y) * size_t(width) + size_t(x);
      if (depth <= 8) {
        const int perByte = 8 / depth;
        const int shift = 8 - depth * (x % perByte + 1);
        row[x / perByte] = uint8_t(row[x / perByte] | indexes[i] << shift);
      } else {
        const int bytes = depth / 8;
        row[size_t(x * bytes)] = uint8_t(BlueOf(pixels[i]));
        row[size_t(x * bytes + 1)] = uint8_t(GreenOf(pixels[i]));
        row[size_t(x * bytes + 2)] = uint8_t(RedOf(pixels[i]));
      }
    }
  }
  return out;
}

// ---- PNG ---------------------------------------------------------------------------------------

// A PNG written by libpng from raw rows: `rows` holds each row's samples as the colour type and
// depth lay them out (big-endian for 16 bits). A palette (0x00RRGGBB) and its alphas go with
// indexed files.
struct PngSpec {
  int width = 0;
  int height = 0;
  int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<std::vector<uint8_t>> rows;
  std::vector<uint32_t> palette;
  std::vector<uint8_t> paletteAlpha;
};

inline std::vector<uint8_t> EncodePng(const PngSpec& spec) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng could not write the test file";
    return {};
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, size_t length) {
        auto* sink = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        sink->insert(sink->end(), data, data + length);
      },
      nullptr);
  png_set_IHDR(png, info, png_uint_32(spec.width), png_uint_32(spec.height), spec.bitDepth, spec.colorType,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  for (uint32_t c : spec.palette) palette.push_back({png_byte(c >> 16), png_byte(c >> 8), png_byte(c)});
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
  if (!spec.paletteAlpha.empty())
    png_set_tRNS(png, info, spec.paletteAlpha.data(), int(spec.paletteAlpha.size()), nullptr);
  png_write_info(png, info);
  std::vector<png_bytep> rows;
  for (const auto& row : spec.rows) rows.push_back(const_cast<png_bytep>(row.data()));
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// ---- Damage ------------------------------------------------------------------------------------

// A small deterministic generator of damaged copies: bytes changed, runs zeroed or set to FF,
// the file cut short.
class Mutator {
 public:
  explicit Mutator(uint32_t seed) : state_(seed) {}

  std::vector<uint8_t> Damage(std::vector<uint8_t> file) {
    const int edits = 1 + int(Next() % 4);
    for (int i = 0; i < edits && !file.empty(); ++i) {
      const size_t at = Next() % file.size();
      switch (Next() % 5) {
        case 0: file[at] = uint8_t(Next()); break;
        case 1: file[at] ^= uint8_t(1u << (Next() % 8)); break;
        case 2:
          std::fill(file.begin() + long(at), file.begin() + long(std::min(file.size(), at + 1 + Next() % 8)), 0);
          break;
        case 3:
          std::fill(file.begin() + long(at), file.begin() + long(std::min(file.size(), at + 1 + Next() % 8)), 0xFF);
          break;
        default: file.resize(at); break;
      }
    }
    return file;
  }

 private:
  uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  uint32_t state_;
};

}  // namespace vorn::gfx::testing
