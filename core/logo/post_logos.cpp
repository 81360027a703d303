#include "core/logo/post_logos.h"

#include "core/hii/text_measure.h"
#include "core/hooks/hook_table.h"
#include "core/logo/bgrt.h"
#include "core/logo/gop_mode.h"
#include "core/logo/logo_draw.h"
#include "core/logo/text_screen_link.h"
#include "core/post/post_flow.h"
#include "core/variables/engine_setup_variable.h"
#include "graphics/codecs/bmp_decoder.h"
#include "platform/uefi/protocols/boot_logo.h"
#include "platform/uefi/protocols/console.h"
#include "platform/uefi/protocols/console_control.h"

namespace vorn::engine {
namespace {

// Screens this large or larger get the large-screen logo and no prompt.
constexpr Resolution kLargeScreen = {3840, 2160};
constexpr int64_t kPromptAboveBottom = 60;
constexpr efi::BltPixel kPromptForeground = {0x98, 0x98, 0x98, 0};
constexpr efi::BltPixel kPromptBackground = {0, 0, 0, 0};
constexpr uintptr_t kStandardTextAttribute = 0x07;  // light grey on black
constexpr uint32_t kTextCellHeight = 19;            // pixels; a cell is kPixelsPerColumn wide

bool IsLargeScreen(Resolution screen) {
  return screen.width >= kLargeScreen.width || screen.height >= kLargeScreen.height;
}

// The badges other drivers offer, each drawn where it asks. Only the very first may change the
// screen mode, and only when there was no quiet-boot logo file to set it. False when one could
// not be drawn.
bool ShowBadges(bool quietLogoRead) {
  auto handles = fw::LocateHandles(efi::kOemBadgingProtocolGuid);
  if (!handles || handles->size() == 0) return true;
  LogoAreaRecorder& recorder = EngineLogo().recorder;
  if (!recorder.Active()) recorder.Start();
  bool allShown = true;
  bool first = true;
  for (efi::Handle handle : *handles) {
    auto badging = fw::HandleProtocol<efi::OemBadgingProtocol>(handle, efi::kOemBadgingProtocolGuid);
    if (!badging) continue;
    uint32_t instance = 0;
    for (;;) {
      efi::BadgingFormat format{};
      efi::BadgingAttribute attribute{};
      uint8_t* image = nullptr;
      uintptr_t size = 0, x = 0, y = 0;
      if (efi::IsError((*badging)->GetImage(*badging, &instance, &format, &image, &size, &attribute, &x, &y))) break;
      const fw::PoolPtr<uint8_t> owned(image);
      const bool mayChangeMode = first && !quietLogoRead;
      first = false;
      if (!LogoImageShow(AsBytes(image, image != nullptr ? size : 0), LogoAlignment(attribute), int64_t(x), int64_t(y),
                         mayChangeMode))
        allShown = false;
    }
  }
  return allShown;
}

// The scaled logo, as it now stands on the screen, into the boot logo table.
void InstallBootLogoTable() {
  auto image = BgrtImageCapture();
  const auto area = EngineLogo().recorder.Area();
  if (!image || !area) return;
  (void)BgrtInstall(std::move(*image), area->x, area->y, false);
}

void DrawSetupPrompt() {
  efi::GraphicsOutputProtocol* gop = EngineGop();
  if (gop == nullptr || IsLargeScreen(GopGetResolution())) return;
  (void)DrawTextImage(kSetupPrompt, 0, kPromptAboveBottom, LogoAlignment::BottomCentre, kPromptForeground,
                      kPromptBackground);
}

// Text mode, in the engine's size when the console offers more.
void FitTextMode(efi::SimpleTextOutputProtocol& out) {
  if (auto control = fw::LocateProtocol<efi::ConsoleControlProtocol>(efi::kConsoleControlProtocolGuid))
    (*control)->SetMode(*control, efi::ConsoleControlScreenMode::Text);
  PostTextScreen& screen = AttachedPostTextScreen();
  uintptr_t columns = 0, rows = 0;
  if (out.mode == nullptr || efi::IsError(out.QueryMode(&out, uintptr_t(out.mode->mode), &columns, &rows))) {
    screen.SetSize(kFallbackTextGeometry);
    return;
  }
  const TextGeometry size = screen.Size();
  if (columns > size.columns && rows > size.rows) screen.ScreenMatchTextMode();
}

// The small logo at the top left of the centred text area; gives the text rows it covers.
uint32_t ShowTextScreenLogo() {
  efi::GraphicsOutputProtocol* gop = GopLocate();
  if (gop == nullptr) return 0;
  auto file = ReadLogoFile(kTextPostLogoFileGuid);
  if (!file) return 0;
  const Resolution screen = GopGetResolution();
  const TextGeometry text = AttachedPostTextScreen().Size();
  const int64_t x = (int64_t(screen.width) - int64_t(text.columns) * kPixelsPerColumn) / 2;
  const int64_t y = (int64_t(screen.height) - int64_t(text.rows) * kTextCellHeight) / 2;
  const auto shown = LogoImageShow(file->bytes(), LogoAlignment::TopLeft, x, y, false);
  BgrtStatusClear();
  return shown ? (shown->height + kTextCellHeight - 1) / kTextCellHeight : 0;
}

// The platform's picture: a BMP, as long as its own header says it is.
std::optional<Bytes> PlatformBmp(const uint8_t* image) {
  constexpr size_t kSizeField = 2;
  constexpr size_t kHeaders = 54;
  if (image == nullptr || image[0] != 'B' || image[1] != 'M') return std::nullopt;
  const uint32_t size = uint32_t(image[kSizeField]) | uint32_t(image[kSizeField + 1]) << 8 |
                        uint32_t(image[kSizeField + 2]) << 16 | uint32_t(image[kSizeField + 3]) << 24;
  if (size < kHeaders) return std::nullopt;
  return AsBytes(image, size);
}

}  // namespace

Result<fw::RawSection> ReadLogoFile(const efi::Guid& file) {
  auto volumes = TRY(fw::LocateHandles(efi::kFirmwareVolume2ProtocolGuid));
  return fw::FvReadRawSection(file, std::move(volumes));
}

void QuietLogoShow() {
  LogoState& logo = EngineLogo();
  bool allShown = true;
  auto file = ReadLogoFile(kQuietBootLogoFileGuid);
  if (file) {
    logo.scaling = ReadLogoMode() == LogoMode::ScaledLogo;
    if (logo.scaling) GopModeFromEdid();
    logo.recorder.Start();
    auto shown =
        LogoImageShow(file->bytes(), logo.scaling ? LogoAlignment::TopCentre : LogoAlignment::Golden, 0, 0, true);
    if (shown) {
      logo.lastLogo = *shown;
    } else {
      allShown = false;
    }
  }
  if (!ShowBadges(file.ok())) allShown = false;
  logo.recorder.Stop();
  if (!allShown) return;
  // The table is built only for the scaled logo; a capture for any other would be left unused.
  if (logo.scaling) InstallBootLogoTable();
  DrawSetupPrompt();
}

void LargeScreenLogoShow() {
  efi::GraphicsOutputProtocol* gop = EngineGop();
  if (gop == nullptr || !IsLargeScreen(GopGetResolution())) return;
  auto file = ReadLogoFile(kLargeScreenLogoFileGuid);
  if (!file) return;
  LogoState& logo = EngineLogo();
  logo.scaling = false;
  logo.recorder.Start();
  if (auto shown = LogoImageShow(file->bytes(), LogoAlignment::BottomCentre, 0, 0, true)) logo.lastLogo = *shown;
  logo.recorder.Stop();
}

void PostLogoShowText() {
  efi::SimpleTextOutputProtocol* out = fw::System().conOut;
  if (out == nullptr) return;
  PostFlowState& flow = EnginePostFlow();
  // The status tells which POST screen is up only until the boot options are read; later (TAB in
  // the POST wait, or a return from setup) it must not fall back, or the boot menu and the console
  // notifications would take POST for not yet begun.
  if (flow.status < PostStatus::BootOptionsRead) flow.status = PostStatus::TextPostScreen;
  FitTextMode(*out);
  out->EnableCursor(out, false);
  out->SetAttribute(out, kStandardTextAttribute);
  out->ClearScreen(out);
  if (flow.status >= PostStatus::BootMenuRequested) {
    BgrtStatusClear();
    return;
  }
  const uint32_t rowsCovered = ShowTextScreenLogo();
  // The screen was cleared before the logo was drawn: clearing it again would wipe the logo.
  out->EnableCursor(out, false);
  AttachedPostTextScreen().PostMessageAreaMoveTo(rowsCovered);
  HookDispatch(HookId::HOOK_LOGO_AFTER, HookStub);
}

efi::Status OemLogoShow() {
  auto platform = fw::LocateProtocol<efi::OemLogoProtocol>(efi::kOemLogoProtocolGuid);
  if (!platform) return platform.status();
  efi::OemLogoProtocol* logo = *platform;
  uintptr_t x = 0, y = 0;
  uint8_t* image = nullptr;
  const efi::Status got = logo->GetImage(logo, &x, &y, &image);
  if (efi::IsError(got)) return got;
  if (EngineGop() == nullptr) GopLocate();
  if (const auto bmp = PlatformBmp(image)) {
    if (auto decoded = gfx::BmpToBlt(*bmp))
      BltImageAligned(BltViewOf(*decoded), LogoAlignment::Custom, int64_t(x), int64_t(y));
  }
  return logo->Finish(logo);
}

}  // namespace vorn::engine
