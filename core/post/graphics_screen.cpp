
#include "core/logo/bgrt.h"
#include "core/logo/post_logos.h"
#include "core/post/post_screen.h"
#include "core/screen/screen_buffer.h"
#include "platform/uefi/protocols/device_path.h"

namespace vorn::engine {
namespace {

size_t PixelCount(Resolution size) { return size_t{size.width} * size.height; }

}  // namespace

void GopFillRect(uint32_t x, uint32_t y, uint32_t width, uint32_t height, efi::BltPixel pixel) {
  efi::GraphicsOutputProtocol* graphics = EngineGop();
  if (EnginePostScreen().quietBootLogo == 0 || graphics == nullptr) return;
  graphics->Blt(graphics, &pixel, efi::BltOperation::VideoFill, 0, 0, x, y, width, height, 0);
}

std::optional<SavedGraphicsScreen> GopScreenSave() {
  efi::GraphicsOutputProtocol* graphics = GopLocate();
  if (EnginePostScreen().quietBootLogo == 0 || graphics == nullptr) return std::nullopt;
  SavedGraphicsScreen saved;
  saved.size = GopGetResolution();
  if (PixelCount(saved.size) == 0) return std::nullopt;
  auto pixels = fw::PoolNew<efi::BltPixel>(PixelCount(saved.size) * sizeof(efi::BltPixel), false);
  if (!pixels) return std::nullopt;
  saved.pixels = std::move(*pixels);
  if (efi::IsError(graphics->Blt(graphics, saved.pixels.get(), efi::BltOperation::VideoToBltBuffer, 0, 0, 0, 0,
                                 saved.size.width, saved.size.height, 0)))
    return std::nullopt;
  return saved;
}

void GopScreenRestore(std::optional<SavedGraphicsScreen> saved) {
  const PostScreenState& screen = EnginePostScreen();
  efi::GraphicsOutputProtocol* graphics = EngineGop();
  if (saved && graphics != nullptr) {
    ConsoleScreenModeSet(efi::ConsoleControlScreenMode::Graphics);
    const Resolution now = GopGetResolution();
    if (now.width != saved->size.width || now.height != saved->size.height)
      GopSetNearestMode(saved->size.width, saved->size.height);
    graphics->Blt(graphics, saved->pixels.get(), efi::BltOperation::BufferToVideo, 0, 0, 0, 0, saved->size.width,
                  saved->size.height, 0);
  }
  if (fw::System().conOut != nullptr && (screen.quietBootLogo == 0 || graphics == nullptr)) {
    // The prompt drew over the text screen: every cell is sent again.
    if (ScreenCells* shadow = EngineScreen().shadow.get()) *shadow = {};
    GopClearScreen();
    BgrtStatusClear();
    PostLogoShowText();
  }
}

void ConsoleScreenModeSet(efi::ConsoleControlScreenMode mode) {
  efi::ConsoleControlProtocol* control = EnginePostScreen().consoleControl;
  if (control != nullptr) control->SetMode(control, mode);
}

}  // namespace vorn::engine
