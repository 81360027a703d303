// A test image for the toolkit's resources, started by the QEMU tests in place of the board: it
// readies the machine as the board does, installs the board's picture provider, dispatches its
// own volume (a font cut down to the texts below, a PNG as a file of its own, and the setup's
// picture file), and shows a view tree: a label in each of the nine languages of setup, the PNG
// and the pointer. It reports
// "toolkitdemo: shown ..." through the trace route and then waits to be looked at.
//
// The build subsets the font from this file's own text, so every character of these labels has
// its glyph.
#include <cstdio>

#include "board/boot_manager.h"
#include "board/picture_provider.h"
#include "board/trace_route.h"
#include "platform/runtime/embedded_file.h"
#include "platform/runtime/image_main.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/graphics_output.h"
#include "platform/uefi/protocols/picture_provider.h"
#include "toolkit/base/ref_ptr.h"
#include "toolkit/compositor/screen_surface.h"
#include "toolkit/compositor/window_manager.h"
#include "toolkit/files/file_object.h"
#include "toolkit/files/file_stream.h"
#include "toolkit/text/font_table.h"
#include "toolkit/view/view.h"
#include "toolkit/widgets/image_view.h"
#include "toolkit/widgets/label.h"

namespace board = vorn::board;
namespace fw = vorn::fw;
namespace runtime = vorn::runtime;
namespace toolkit = vorn::toolkit;

namespace {

// tests/firmware-images/toolkitdemo/volume.json names these files.
constexpr const char* kFontFileName = "7E57F0A7-0000-4000-8000-000000000001";
constexpr efi::Guid kFontFile = {0x7E57F0A7, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 1}};
constexpr efi::Guid kQuadrantsPicture = {0x7E57F0A7, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 2}};
// Id 0: the whole firmware file named by the GUID is the picture.
constexpr uint16_t kWholeFile = 0;
constexpr size_t kMaxVolumes = 10;

constexpr uint32_t kScreenWidth = 1024;
constexpr uint32_t kBackground = 0xFF1B2027;
constexpr uint32_t kTextColor = 0xFFF2F4F7;
constexpr int32_t kTextSize = 26;
constexpr int32_t kRowHeight = 56;
constexpr int32_t kLeft = 48;
constexpr int32_t kTop = 60;

const char16_t* const kTexts[] = {
    u"English: Boot options and security",
    u"Français : Options de démarrage",
    u"繁體中文：開機選項與安全性",
    u"简体中文：启动选项与安全性",
    u"日本語：起動オプションとセキュリティ",
    u"Deutsch: Startoptionen und Sicherheit",
    u"Español: Opciones de arranque",
    u"Русский: Параметры загрузки",
    u"한국어: 부팅 옵션과 보안",
};

void Report(const char* text) { board::WriteDebugConsole(text); }

// The first 1024-wide mode, as the front end chooses.
efi::GraphicsOutputProtocol* ScreenOf1024() {
  auto gop = fw::LocateProtocol<efi::GraphicsOutputProtocol>(efi::kGraphicsOutputProtocolGuid);
  if (!gop) return nullptr;
  for (uint32_t mode = 0; mode < (*gop)->mode->maxMode; ++mode) {
    uintptr_t size = 0;
    efi::GraphicsOutputModeInformation* info = nullptr;
    if (efi::IsError((*gop)->QueryMode(*gop, mode, &size, &info))) break;
    const bool wanted = info->horizontalResolution == kScreenWidth;
    fw::PoolFree(info);
    if (wanted) {
      (*gop)->SetMode(*gop, mode);
      break;
    }
  }
  return *gop;
}

// The font file's raw section through the file layer's firmware-volume names.
bool LoadFont(toolkit::WholeFile& font) {
  for (size_t volume = 0; volume < kMaxVolumes; ++volume) {
    char name[64];
    snprintf(name, sizeof name, "fv%u:%s:19", unsigned(volume), kFontFileName);
    toolkit::FileObjectPtr file = toolkit::FileObjectOpen(name, 0, 0);
    if (!file) continue;
    auto stream = toolkit::FileStream::OverFile(std::move(file), toolkit::file_flags::kRead);
    if (!stream) return false;
    auto whole = toolkit::FileReadWhole(*stream);
    if (!whole) return false;
    font = std::move(*whole);
    return toolkit::CFontTable::Instance().Add(kFontFile, font.bytes()).ok();
  }
  return false;
}

void ShowViews(uint32_t width, uint32_t height) {
  toolkit::RefPtr<toolkit::CView> root = toolkit::RefPtr<toolkit::CView>::Adopt(new toolkit::CView());
  root->SetWidth(int32_t(width));
  root->SetHeight(int32_t(height));
  root->SetBackgroundColor(kBackground);
  toolkit::CWindowManager::Instance().SetRoot(root.get());

  int32_t y = kTop;
  for (const char16_t* text : kTexts) {
    auto* label = new toolkit::CLabel(root.get());
    label->Release();
    label->fontKey = &kFontFile;
    label->fontSize = kTextSize;
    label->vAlign = toolkit::LabelVAlign::kCentre;
    toolkit::CView* view = label->View();
    view->SetX(kLeft);
    view->SetY(y);
    view->SetWidth(560);
    view->SetHeight(kRowHeight);
    view->SetForegroundColor(kTextColor);
    label->SetText(text);
    y += kRowHeight;
  }

  auto* picture = new toolkit::CView(root.get());
  picture->SetX(660);
  picture->SetY(kTop);
  picture->SetWidth(256);
  picture->SetHeight(256);
  picture->SetStretchImage(true);
  picture->SetImageById(kQuadrantsPicture, kWholeFile);

  auto* cursor = new toolkit::CImageView(root.get());
  cursor->Release();
  cursor->View()->SetX(780);
  cursor->View()->SetY(400);

  toolkit::CWindowManager& manager = toolkit::CWindowManager::Instance();
  manager.Render();
  manager.CompositeAndFlush();

  char line[160];
  snprintf(line, sizeof line, "toolkitdemo: shown %u labels, picture %dx%d, cursor %dx%d\n",
           unsigned(std::size(kTexts)), picture->ImageWidth(), picture->ImageHeight(), cursor->View()->ImageWidth(),
           cursor->View()->ImageHeight());
  Report(line);
  // The tree stays on the screen: this image never returns.
  root.leak();
}

}  // namespace

efi::Status VornApplicationMain(efi::Handle, efi::SystemTable*) {
  (void)board::RouteTraceToDebugConsole();
  (void)board::StopWatchdog();
  board::ConnectAllControllers();
  board::PictureProvider pictures;
  if (!pictures.Install()) Report("toolkitdemo: no picture provider\n");
  (void)board::DispatchVolume(runtime::EmbeddedFile());

  efi::GraphicsOutputProtocol* gop = ScreenOf1024();
  if (gop == nullptr) {
    Report("toolkitdemo: failed, no graphics output\n");
    return efi::status::kNotFound;
  }
  toolkit::WholeFile font;
  if (!LoadFont(font)) Report("toolkitdemo: font not loaded, labels use the embedded one\n");
  const efi::GraphicsOutputModeInformation& mode = *gop->mode->info;
  toolkit::CScreenSurface::Instance().SetOutput(gop, mode.horizontalResolution, mode.verticalResolution);
  ShowViews(mode.horizontalResolution, mode.verticalResolution);
  for (;;) fw::Stall(100'000);
}
