#include "core/logo/logo_draw.h"

#include <algorithm>

#include "core/hii/text_measure.h"
#include "graphics/codecs/bmp_decoder.h"
#include "graphics/codecs/jpeg_decoder.h"

namespace vorn::engine {
namespace {

constexpr uint8_t kBmpSignature[] = {'B', 'M'};
constexpr uint8_t kJpegSignature[] = {0xFF, 0xD8};

// The scaled logo fills at most 40 % of the screen each way; the golden placement puts a
// picture's middle at 38.2 % of the screen's height.
constexpr uint64_t kScaledShareTenths = 4;
constexpr int64_t kFitPercent = 40;
constexpr int64_t kGoldenPerMille = 382;
constexpr uint32_t kTextImageHeight = 19;  // the HII font's glyph height

// Bilinear weights and positions are in 256ths.
constexpr uint32_t kFractionBits = 8;
constexpr uint32_t kFractionMask = (1u << kFractionBits) - 1;

template <size_t N>
bool StartsWith(Bytes data, const uint8_t (&signature)[N]) {
  return data.size() >= N && std::equal(signature, signature + N, data.begin());
}

// The scaled logo's size: the screen's 40 % box, narrowed or shortened to the logo's shape.
LogoSize ScaledSize(LogoSize image, Resolution screen) {
  const uint64_t boxWidth = uint64_t(screen.width) * kScaledShareTenths / 10;
  const uint64_t boxHeight = uint64_t(screen.height) * kScaledShareTenths / 10;
  if (uint64_t(image.width) * boxHeight < uint64_t(image.height) * boxWidth)
    return {uint32_t(uint64_t(screen.height) * image.width * kScaledShareTenths / 10 / image.height),
            uint32_t(boxHeight)};
  return {uint32_t(boxWidth), uint32_t(uint64_t(screen.width) * image.height * kScaledShareTenths / 10 / image.width)};
}

uint32_t Lerp(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, int32_t fx, int32_t fy) {
  const int32_t top = int32_t(p00) * 256 + fx * (int32_t(p10) - int32_t(p00));
  const int32_t bottom = int32_t(p01) * 256 + fx * (int32_t(p11) - int32_t(p01));
  return uint32_t((top * 256 + (bottom - top) * fy) >> 16);
}

}  // namespace

BltView BltViewOf(const gfx::Bitmap& bitmap) {
  return {reinterpret_cast<const efi::BltPixel*>(bitmap.pixels()), uint32_t(bitmap.width()), uint32_t(bitmap.height()),
          uint32_t(bitmap.stride())};
}

ScreenPoint AlignedPosition(LogoAlignment alignment, LogoSize size, Resolution screen, int64_t x, int64_t y) {
  const int64_t screenWidth = screen.width, screenHeight = screen.height, width = size.width, height = size.height;
  const int64_t centreX = (screenWidth - width) / 2, centreY = (screenHeight - height) / 2;
  const int64_t right = screenWidth - width - x, bottom = screenHeight - height - y;
  switch (alignment) {
    case LogoAlignment::TopCentre: return {centreX, y};
    case LogoAlignment::TopRight: return {right, y};
    case LogoAlignment::CentreRight: return {right, centreY};
    case LogoAlignment::BottomRight: return {right, bottom};
    case LogoAlignment::BottomCentre: return {centreX, bottom};
    case LogoAlignment::BottomLeft: return {x, bottom};
    case LogoAlignment::CentreLeft: return {x, centreY};
    case LogoAlignment::Golden: {
      const bool fits = width <= screenWidth * kFitPercent / 100 && height <= screenHeight * kFitPercent / 100;
      return {centreX, fits ? screenHeight * kGoldenPerMille / 1000 - height / 2 : centreY};
    }
    default: return {x, y};
  }
}

void BltImageAligned(const BltView& image, LogoAlignment alignment, int64_t x, int64_t y) {
  efi::GraphicsOutputProtocol* gop = EngineGop();
  if (gop == nullptr || image.pixels == nullptr) return;
  const Resolution screen = GopGetResolution();
  ScreenPoint at = AlignedPosition(alignment, {image.width, image.height}, screen, x, y);
  // A picture hanging over the top or left edge is drawn from the part that shows.
  const int64_t sourceX = at.x < 0 ? -at.x : 0, sourceY = at.y < 0 ? -at.y : 0;
  at.x = std::max<int64_t>(at.x, 0);
  at.y = std::max<int64_t>(at.y, 0);
  const int64_t width = std::min<int64_t>(image.width - sourceX, screen.width - at.x);
  const int64_t height = std::min<int64_t>(image.height - sourceY, screen.height - at.y);
  if (width <= 0 || height <= 0) return;
  const efi::Status drawn =
      gop->Blt(gop, const_cast<efi::BltPixel*>(image.pixels), efi::BltOperation::BufferToVideo, uintptr_t(sourceX),
               uintptr_t(sourceY), uintptr_t(at.x), uintptr_t(at.y), uintptr_t(width), uintptr_t(height),
               uintptr_t(image.pitch) * sizeof(efi::BltPixel));
  if (!efi::IsError(drawn))
    EngineLogo().recorder.Accumulate({uint32_t(at.x), uint32_t(at.y), uint32_t(width), uint32_t(height)});
}

void BltImageAligned(const efi::BltPixel* image, uint32_t alignment, uint32_t width, uint32_t height, int64_t x,
                     int64_t y, uint32_t pitch) {
  BltImageAligned(BltView{image, width, height, pitch}, LogoAlignment(alignment), x, y);
}

void ImageScaleBilinear(const gfx::Bitmap& source, gfx::Bitmap& destination) {
  if (source.empty() || destination.empty()) return;
  const uint32_t sourceWidth = uint32_t(source.width()), sourceHeight = uint32_t(source.height());
  const uint32_t stepX = sourceWidth * 256 / uint32_t(destination.width());
  const uint32_t stepY = sourceHeight * 256 / uint32_t(destination.height());
  uint32_t sy = 0;
  for (int32_t y = 0; y < destination.height(); ++y, sy += stepY) {
    const uint32_t top = sy >> kFractionBits;
    const uint32_t below = std::min(top + 1, sourceHeight - 1);
    const int32_t fy = int32_t(sy & kFractionMask);
    uint32_t sx = 0;
    uint32_t* out = destination.Row(y);
    for (int32_t x = 0; x < destination.width(); ++x, sx += stepX) {
      const uint32_t left = sx >> kFractionBits;
      const uint32_t right = std::min(left + 1, sourceWidth - 1);
      const int32_t fx = int32_t(sx & kFractionMask);
      const uint32_t p00 = source.At(int32_t(left), int32_t(top)), p10 = source.At(int32_t(right), int32_t(top));
      const uint32_t p01 = source.At(int32_t(left), int32_t(below)), p11 = source.At(int32_t(right), int32_t(below));
      uint32_t pixel = out[x] & gfx::kAlphaMask;
      for (uint32_t shift = 0; shift < 24; shift += 8) {
        const uint32_t channel =
            Lerp(p00 >> shift & 0xFF, p10 >> shift & 0xFF, p01 >> shift & 0xFF, p11 >> shift & 0xFF, fx, fy);
        pixel |= (channel & 0xFF) << shift;
      }
      out[x] = pixel;
    }
  }
}

Result<gfx::Bitmap> LogoImageDecode(Bytes file) {
  if (StartsWith(file, kBmpSignature)) return gfx::BmpToBlt(file);
  if (StartsWith(file, kJpegSignature)) return gfx::JpegLogoDecode(file);
  return Fail(status::kUnsupported);
}

Result<LogoSize> LogoImageShow(Bytes file, LogoAlignment alignment, int64_t x, int64_t y, bool allowModeChange) {
  efi::GraphicsOutputProtocol* gop = GopLocate();
  if (gop == nullptr) return Fail(status::kUnsupported);
  LogoState& logo = EngineLogo();
  Resolution screen = GopGetResolution();
  gfx::Bitmap image = TRY(LogoImageDecode(file));
  const LogoSize decoded{uint32_t(image.width()), uint32_t(image.height())};
  const auto larger = [&screen](LogoSize size) { return size.width > screen.width || size.height > screen.height; };
  if (allowModeChange && larger(decoded) && !logo.scaling) {
    GopSetNearestMode(decoded.width, decoded.height);
    screen = GopGetResolution();
  }
  logo.lastResolution = screen;

  if (logo.recorder.Active() && logo.scaling) {
    // When the scaled copy cannot be had, the logo is drawn as it is.
    const LogoSize box = ScaledSize(decoded, screen);
    if (box.width != 0 && box.height != 0) {
      if (auto scaled = gfx::Bitmap::Create(int32_t(box.width), int32_t(box.height))) {
        ImageScaleBilinear(image, *scaled);
        image = std::move(scaled.value());
      }
    }
    if (alignment == LogoAlignment::TopCentre) y = int64_t(screen.height) * kGoldenPerMille / 1000 - image.height() / 2;
  } else if (larger(decoded)) {
    return decoded;
  }
  BltImageAligned(BltViewOf(image), alignment, x, y);
  return LogoSize{uint32_t(image.width()), uint32_t(image.height())};
}

Result<void> DrawTextImage(std::u16string_view text, int64_t x, int64_t y, LogoAlignment alignment,
                           efi::BltPixel foreground, efi::BltPixel background) {
  if (text.empty()) return Ok();
  const TextImage image = TRY(HiiStringToImageBlt(text, foreground, background));
  BltImageAligned({image.bitmap.get(), image.width, std::min(image.height, kTextImageHeight), image.pitch}, alignment,
                  x, y);
  return Ok();
}

}  // namespace vorn::engine
