#include "core/hii/text_measure.h"

#include <limits>
#include <string>

#include "core/hii/hii_state.h"

namespace vorn::engine {
namespace {

constexpr size_t kCodePoints = size_t{std::numeric_limits<char16_t>::max()} + 1;
constexpr char16_t kBlank = u' ';

void FreeImage(efi::ImageOutput* image) {
  if (image == nullptr) return;
  fw::PoolFree(image->image.bitmap);
  fw::PoolFree(image);
}

uint8_t* WidthCache() {
  auto& cache = detail::Hii().glyphWidths;
  if (cache == nullptr) {
    auto block = fw::PoolNew<uint8_t>(kCodePoints);
    if (!block) return nullptr;
    cache = std::move(*block);
  }
  return cache.get();
}

efi::HiiFontProtocol* Font() {
  if (Hii().font == nullptr && !HiiLocateProtocols()) return nullptr;
  return Hii().font;
}

}  // namespace

uint32_t StringDisplayWidth(std::u16string_view text) {
  if (text.empty()) return 0;
  uint8_t* widths = WidthCache();
  efi::HiiFontProtocol* font = Font();
  if (widths == nullptr || font == nullptr) return 0;

  uint32_t pixels = 0;
  for (char16_t c : text) {
    char16_t measured = c;
    if (widths[c] == 0) {
      efi::ImageOutput* image = nullptr;
      efi::Status s = font->GetGlyph(font, c, nullptr, &image, nullptr);
      if (!efi::IsError(s) && image == nullptr) {
        // No picture for this character: it takes a blank's room, and is asked again next time.
        measured = kBlank;
        s = font->GetGlyph(font, kBlank, nullptr, &image, nullptr);
      }
      if (efi::IsError(s)) {
        FreeImage(image);
        return pixels;
      }
      if (image != nullptr) widths[measured] = uint8_t(image->width);
      FreeImage(image);
    }
    pixels += widths[measured];
  }
  return pixels / kPixelsPerColumn * kWidthUnitsPerColumn;
}

Result<TextImage> HiiStringToImageBlt(std::u16string_view text, efi::BltPixel foreground, efi::BltPixel background) {
  efi::HiiFontProtocol* font = Font();
  if (font == nullptr) return Fail(status::kNotFound);
  const std::u16string terminated(text);
  efi::FontDisplayInfo info{};
  info.foregroundColor = foreground;
  info.backgroundColor = background;

  // Measured once with an image the font allocates, then drawn into one of the size it reported.
  efi::ImageOutput* measured = nullptr;
  efi::RowInfo* rows = nullptr;
  uintptr_t rowCount = 0;
  TRY_STATUS(font->StringToImage(font, efi::hii_out_flag::kWrap, terminated.c_str(), &info, &measured, 0, 0, &rows,
                                 &rowCount, nullptr));
  FreeImage(measured);
  const bool hasRow = rows != nullptr && rowCount != 0;
  const uintptr_t width = hasRow ? rows[0].lineWidth : 0;
  const uintptr_t height = hasRow ? rows[0].lineHeight : 0;
  fw::PoolFree(rows);
  if (!hasRow || width == 0 || height == 0) return Fail(status::kNotFound);
  if (width > std::numeric_limits<uint16_t>::max() || height > std::numeric_limits<uint16_t>::max())
    return Fail(status::kBadBufferSize);

  auto record = fw::PoolNew<efi::ImageOutput>(sizeof(efi::ImageOutput));
  if (!record) return Fail(status::kOutOfResources);
  auto bitmap = fw::PoolNew<efi::BltPixel>(width * height * sizeof(efi::BltPixel));
  if (!bitmap) return Fail(status::kOutOfResources);
  efi::ImageOutput* image = record->get();
  image->width = uint16_t(width);
  image->height = uint16_t(height);
  image->image.bitmap = bitmap->get();
  TRY_STATUS(font->StringToImage(font, efi::hii_out_flag::kWrap, terminated.c_str(), &info, &image, 0, 0, nullptr,
                                 nullptr, nullptr));

  TextImage out;
  out.bitmap = std::move(*bitmap);
  out.width = uint32_t(width);
  out.height = uint32_t(height);
  out.pitch = uint32_t(width);
  return out;
}

}  // namespace vorn::engine
