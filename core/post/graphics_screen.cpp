#include <limits>

#include "core/post/post_links.h"
#include "core/post/post_screen.h"
#include "core/screen/screen_buffer.h"
#include "platform/uefi/protocols/device_path.h"

namespace vorn::engine {
namespace {

constexpr efi::BltPixel kBlack = {0, 0, 0, 0};

uint64_t Distance(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }

size_t PixelCount(Resolution size) { return size_t{size.width} * size.height; }

// QueryMode's answer, which the firmware allocates for the caller.
std::optional<Resolution> ModeResolution(efi::GraphicsOutputProtocol* graphics, uint32_t mode) {
  uintptr_t infoSize = 0;
  efi::GraphicsOutputModeInformation* info = nullptr;
  if (efi::IsError(graphics->QueryMode(graphics, mode, &infoSize, &info)) || info == nullptr) return std::nullopt;
  const Resolution resolution{info->horizontalResolution, info->verticalResolution};
  fw::PoolFree(info);
  return resolution;
}

}  // namespace

efi::GraphicsOutputProtocol* GopLocate() {
  PostScreenState& screen = EnginePostScreen();
  screen.graphics = nullptr;
  auto handles = fw::LocateHandles(efi::kGraphicsOutputProtocolGuid);
  if (!handles) return nullptr;
  for (efi::Handle handle : *handles) {
    if (!fw::HandleProtocolRaw(handle, efi::kDevicePathProtocolGuid)) continue;
    screen.graphics =
        fw::LocateProtocol<efi::GraphicsOutputProtocol>(efi::kGraphicsOutputProtocolGuid).value_or(nullptr);
  }
  return screen.graphics;
}

Resolution GopGetResolution() {
  const efi::GraphicsOutputProtocol* graphics = EnginePostScreen().graphics;
  if (graphics == nullptr || graphics->mode == nullptr || graphics->mode->info == nullptr) return {};
  return {graphics->mode->info->horizontalResolution, graphics->mode->info->verticalResolution};
}

void GopClearScreen() {
  efi::GraphicsOutputProtocol* graphics = EnginePostScreen().graphics;
  if (graphics == nullptr) return;
  const Resolution size = GopGetResolution();
  efi::BltPixel black = kBlack;
  graphics->Blt(graphics, &black, efi::BltOperation::VideoFill, 0, 0, 0, 0, size.width, size.height, 0);
}

void GopFillRect(uint32_t x, uint32_t y, uint32_t width, uint32_t height, efi::BltPixel pixel) {
  const PostScreenState& screen = EnginePostScreen();
  if (screen.quietBootLogo == 0 || screen.graphics == nullptr) return;
  screen.graphics->Blt(screen.graphics, &pixel, efi::BltOperation::VideoFill, 0, 0, x, y, width, height, 0);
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
  PostScreenState& screen = EnginePostScreen();
  if (saved && screen.graphics != nullptr) {
    ConsoleScreenModeSet(efi::ConsoleControlScreenMode::Graphics);
    const Resolution now = GopGetResolution();
    if (now.width != saved->size.width || now.height != saved->size.height)
      GopSetNearestMode(saved->size.width, saved->size.height);
    screen.graphics->Blt(screen.graphics, saved->pixels.get(), efi::BltOperation::BufferToVideo, 0, 0, 0, 0,
                         saved->size.width, saved->size.height, 0);
  }
  if (fw::System().conOut != nullptr && (screen.quietBootLogo == 0 || screen.graphics == nullptr)) {
    // The prompt drew over the text screen: every cell is sent again.
    if (ScreenCells* shadow = EngineScreen().shadow.get()) *shadow = {};
    GopClearScreen();
    EnginePostLinks().bgrtStatusClear();
    PostLogoShowText();
  }
}

void GopSetNearestMode(uint32_t width, uint32_t height) {
  efi::GraphicsOutputProtocol* graphics = EnginePostScreen().graphics;
  if (graphics == nullptr || graphics->mode == nullptr) return;
  std::optional<uint32_t> best;
  uint64_t bestDistance = std::numeric_limits<uint64_t>::max();
  for (uint32_t mode = 0; mode < graphics->mode->maxMode; ++mode) {
    const auto resolution = ModeResolution(graphics, mode);
    if (!resolution) continue;
    const uint64_t distance = Distance(width, resolution->width) + Distance(height, resolution->height);
    if (!best || distance <= bestDistance) {
      best = mode;
      bestDistance = distance;
    }
  }
  if (best) graphics->SetMode(graphics, *best);
}

void ConsoleScreenModeSet(efi::ConsoleControlScreenMode mode) {
  efi::ConsoleControlProtocol* control = EnginePostScreen().consoleControl;
  if (control != nullptr) control->SetMode(control, mode);
}

}  // namespace vorn::engine
