/*
 * Picks a decoder by comparing the leading bytes with each signature in turn, and returns that
 * decoder's result unchanged, without trying another.
 */
#include "graphics/codecs/image_decoder.h"

#include <algorithm>

#include "graphics/codecs/bmp_decoder.h"
#include "graphics/codecs/jpeg_decoder.h"
#include "graphics/codecs/png_decoder.h"

namespace vorn::gfx {
namespace {

constexpr uint8_t kBmpSignature[] = {'B', 'M'};
constexpr uint8_t kJpegSignature[] = {0xFF, 0xD8, 0xFF};

template <size_t N>
bool StartsWith(Bytes data, const uint8_t (&signature)[N]) {
  // The size is tested first, so data shorter than the signature is never read past its end.
  return data.size() >= N && std::equal(signature, signature + N, data.begin());
}

}  // namespace

Result<Bitmap> DecodeImage(Bytes data) {
  if (IsPng(data)) return PngDecode(data);
  if (StartsWith(data, kBmpSignature)) return BmpToBlt(data);
  if (StartsWith(data, kJpegSignature)) return JpegDecodeImage(data);
  return Fail(status::kUnsupported);
}

}  // namespace vorn::gfx
