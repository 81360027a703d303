#include "core/logo/gop_mode.h"

#include "core/variables/engine_setup_variable.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/boot_logo.h"
#include "platform/uefi/protocols/device_path.h"

namespace vorn::engine {
namespace {

// The EDID's base block, as far as the mode choice reads it.
constexpr size_t kEdidBlockSize = 128;
constexpr size_t kFeatureSupport = 24;
constexpr uint8_t kPreferredTimingIsNative = 0x02;
// The first detailed timing descriptor: the low bytes of the active sizes, and the bytes whose
// high nibbles carry their top four bits.
constexpr size_t kHorizontalActiveLow = 56;
constexpr size_t kHorizontalActiveHigh = 58;
constexpr size_t kVerticalActiveLow = 59;
constexpr size_t kVerticalActiveHigh = 61;
constexpr Resolution kFallbackMode = {1024, 768};

struct Display {
  efi::GraphicsOutputProtocol* gop = nullptr;
  efi::Handle handle = nullptr;
};

// The first handle that carries both a Graphics Output and a device path.
Display FirstDisplay() {
  auto handles = fw::LocateHandles(efi::kGraphicsOutputProtocolGuid);
  if (!handles) return {};
  for (efi::Handle handle : *handles) {
    auto gop = fw::HandleProtocol<efi::GraphicsOutputProtocol>(handle, efi::kGraphicsOutputProtocolGuid);
    if (gop && fw::HandleProtocolRaw(handle, efi::kDevicePathProtocolGuid)) return {*gop, handle};
  }
  return {};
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

// The mode to use: the preferred size itself, else the same shape, else 1024 x 768; of several
// that qualify, the last.
std::optional<uint32_t> ChooseMode(efi::GraphicsOutputProtocol& gop, std::optional<Resolution> preferred) {
  std::optional<uint32_t> equal, sameShape, fallback;
  for (uint32_t mode = 0; mode < gop.mode->maxMode; ++mode) {
    const auto size = ModeResolution(gop, mode);
    if (!size) continue;
    if (preferred && size->width == preferred->width && size->height == preferred->height) equal = mode;
    if (preferred && uint64_t(preferred->width) * size->height == uint64_t(preferred->height) * size->width)
      sameShape = mode;
    if (size->width == kFallbackMode.width && size->height == kFallbackMode.height) fallback = mode;
  }
  if (equal) return equal;
  if (sameShape) return sameShape;
  return fallback;
}

}  // namespace

std::optional<Resolution> EdidPreferredResolution(Bytes edid) {
  if (edid.size() < kEdidBlockSize || (edid[kFeatureSupport] & kPreferredTimingIsNative) == 0) return std::nullopt;
  return Resolution{uint32_t(edid[kHorizontalActiveHigh] >> 4) << 8 | edid[kHorizontalActiveLow],
                    uint32_t(edid[kVerticalActiveHigh] >> 4) << 8 | edid[kVerticalActiveLow]};
}

void GopModeFromEdid() {
  const Display display = FirstDisplay();
  if (display.gop == nullptr) return;
  std::optional<Resolution> preferred;
  if (auto edid = fw::HandleProtocol<efi::EdidActiveProtocol>(display.handle, efi::kEdidActiveProtocolGuid)) {
    if (ReadLogoMode() != LogoMode::ScaledLogo) {
      GopClearScreen();
      return;
    }
    if ((*edid)->edid != nullptr) preferred = EdidPreferredResolution(AsBytes((*edid)->edid, (*edid)->sizeOfEdid));
  }
  const auto mode = ChooseMode(*display.gop, preferred);
  if (!mode) return;
  display.gop->SetMode(display.gop, *mode);
  GopClearScreen();
}

}  // namespace vorn::engine
