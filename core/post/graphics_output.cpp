#include "core/post/graphics_output.h"

#include <optional>

#include "platform/services/firmware.h"
#include "platform/uefi/protocols/device_path.h"

namespace vorn::engine {
namespace {

efi::GraphicsOutputProtocol* engineGop = nullptr;

// Mode sizes are compared by the sum of their differences in each direction.
uint64_t Distance(const Resolution& a, uint32_t width, uint32_t height) {
  const int64_t dx = int64_t(a.width) - width, dy = int64_t(a.height) - height;
  return uint64_t(dx < 0 ? -dx : dx) + uint64_t(dy < 0 ? -dy : dy);
}

// QueryMode's answer, which the firmware allocates for the caller.
std::optional<Resolution> ModeResolution(efi::GraphicsOutputProtocol& gop, uint32_t mode) {
  uintptr_t infoSize = 0;
  efi::GraphicsOutputModeInformation* info = nullptr;
  if (efi::IsError(gop.QueryMode(&gop, mode, &infoSize, &info)) || info == nullptr) return std::nullopt;
  const Resolution size{info->horizontalResolution, info->verticalResolution};
  fw::PoolFree(info);
  return size;
}

}  // namespace

efi::GraphicsOutputProtocol* GopLocate() {
  engineGop = nullptr;
  auto handles = fw::LocateHandles(efi::kGraphicsOutputProtocolGuid);
  if (!handles) return nullptr;
  for (efi::Handle handle : *handles) {
    if (!fw::HandleProtocolRaw(handle, efi::kDevicePathProtocolGuid)) continue;
    engineGop = fw::LocateProtocol<efi::GraphicsOutputProtocol>(efi::kGraphicsOutputProtocolGuid).value_or(nullptr);
  }
  return engineGop;
}

efi::GraphicsOutputProtocol* EngineGop() { return engineGop; }

void GopForget() { engineGop = nullptr; }

Resolution GopGetResolution() {
  if (engineGop == nullptr || engineGop->mode == nullptr || engineGop->mode->info == nullptr) return {};
  return {engineGop->mode->info->horizontalResolution, engineGop->mode->info->verticalResolution};
}

void GopClearScreen() {
  if (engineGop == nullptr) return;
  efi::BltPixel black{};
  const Resolution size = GopGetResolution();
  engineGop->Blt(engineGop, &black, efi::BltOperation::VideoFill, 0, 0, 0, 0, size.width, size.height, 0);
}

void GopSetNearestMode(uint32_t width, uint32_t height) {
  if (engineGop != nullptr) GopSetNearestMode(*engineGop, width, height);
}

void GopSetNearestMode(efi::GraphicsOutputProtocol& gop, uint32_t width, uint32_t height) {
  std::optional<uint32_t> best;
  uint64_t bestDistance = 0;
  for (uint32_t mode = 0; mode < gop.mode->maxMode; ++mode) {
    const auto size = ModeResolution(gop, mode);
    if (!size) continue;
    const uint64_t distance = Distance(*size, width, height);
    if (!best || distance <= bestDistance) {
      best = mode;
      bestDistance = distance;
    }
  }
  if (best) gop.SetMode(&gop, *best);
}

}  // namespace vorn::engine
