#include "core/post/post_services.h"

#include <algorithm>
#include <limits>

#include "core/boot/boot_options.h"
#include "core/hii/hii_protocols.h"
#include "core/hii/hii_state.h"
#include "core/hii/language_list.h"
#include "core/logo/bgrt.h"
#include "core/logo/logo_draw.h"
#include "core/logo/post_logos.h"
#include "core/post/boot_flow.h"
#include "core/post/post_flow.h"
#include "core/post/post_links.h"
#include "core/post/post_run.h"
#include "core/post/post_screen.h"
#include "core/screen/post_messages.h"
#include "core/screen/screen_buffer.h"
#include "core/util/text.h"
#include "platform/services/variables.h"

namespace vorn::engine {
namespace {

namespace value = efi::post_override_value;

constexpr efi::BltPixel kBarBackground = {0x00, 0x00, 0x00, 0x00};
constexpr efi::BltPixel kBarLightGrey = {0xC0, 0xC0, 0xC0, 0x00};
constexpr uint32_t kBarFrameThickness = 2;

// The override-state byte is the fourth byte of the flags word: 0 while the engine reports the POST
// status to the override, 1 once the override answers the POST status itself.
constexpr unsigned kOverrideStateShift = 24;
constexpr uint32_t kOverrideAnswersState = 1;

uint32_t OverrideState() { return EnginePostServices().overrideFlags >> kOverrideStateShift; }

bool HaveConsole() { return fw::System().conOut != nullptr; }

// The engine values the override reads, handed over in index order on every forwarded call.
Result<void> OverrideValuesSend(efi::PostOverrideProtocol& override) {
  PostServicesState& services = EnginePostServices();
  std::vector<LanguageRecord>& languages = EngineLanguageList();
  services.languageCount = languages.size();
  BootOptionTables& options = EngineBootOptions();
  // The override reads the device through this address; it is the one the engine draws on.
  static efi::GraphicsOutputProtocol* gop = nullptr;
  gop = EngineGop();
  struct Value {
    uintptr_t index;
    void* a;
    void* b;
  };
  const Value values[] = {
      {value::kHiiHandle, &detail::Hii().engineHandle, nullptr},
      {value::kLanguages, &languages, &services.languageCount},
      {value::kGraphicsOutput, &gop, nullptr},
      {value::kPostStatus, nullptr, &EnginePostFlow().status},
      {value::kQuietBootLogo, nullptr, &EnginePostScreen().quietBootLogo},
      {value::kOverrideFlags, nullptr, &services.overrideFlags},
      {value::kNextBootPlaceholder, nullptr, &options.bootPlaceholder},
      {value::kNextDriverPlaceholder, nullptr, &options.driverPlaceholder},
      {value::kBgrtTable, nullptr, &EngineBgrt().table},
      {value::kBgrtTableKey, nullptr, &EngineBgrt().key},
  };
  efi::Status last = status::kSuccess;
  for (const Value& v : values) {
    if (v.index == value::kPostStatus && OverrideState() != 0) continue;
    last = override.ReceiveEngineValue(v.index, true, v.a, v.b);
  }
  override.Initialize(fw::ImageHandle(), &fw::System());
  return Check(last);
}

efi::BltPixel PixelOf(uint32_t word) {
  return {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
}

void ProgressBarDraw() {
  ProgressBarState& bar = EnginePostServices().progress;
  bar.filled += bar.step;
  if (!bar.postScreenReady || bar.filled > bar.width) return;
  GopFillRect(bar.x, bar.y, bar.width, bar.height, bar.background);
  GopFillRect(bar.x, bar.y, bar.filled, bar.height, bar.fill);
  const uint32_t edge = std::min(kBarFrameThickness, std::min(bar.width, bar.height));
  GopFillRect(bar.x, bar.y, bar.width, edge, bar.frame);
  GopFillRect(bar.x, bar.y + bar.height - edge, bar.width, edge, bar.frame);
  GopFillRect(bar.x, bar.y, edge, bar.height, bar.frame);
  GopFillRect(bar.x + bar.width - edge, bar.y, edge, bar.height, bar.frame);
}

// The whole graphics screen, kept while the text POST screen shows a box over it.
struct GraphicsCopy {
  fw::PoolPtr<efi::BltPixel> pixels;
  Resolution size;
};
std::optional<GraphicsCopy> GraphicsCopyTake() {
  efi::GraphicsOutputProtocol* graphics = EngineGop();
  if (EnginePostFlow().status != PostStatus::TextPostScreen || graphics == nullptr) return std::nullopt;
  GraphicsCopy copy{.size = GopGetResolution()};
  auto pixels = fw::PoolNew<efi::BltPixel>(size_t{copy.size.width} * copy.size.height * sizeof(efi::BltPixel), false);
  if (!pixels) return std::nullopt;
  copy.pixels = std::move(*pixels);
  if (efi::IsError(graphics->Blt(graphics, copy.pixels.get(), efi::BltOperation::VideoToBltBuffer, 0, 0, 0, 0,
                                 copy.size.width, copy.size.height, 0)))
    return std::nullopt;
  return copy;
}

constexpr efi::PostServicesProtocol kEngineSlots = {
    .PostRunToBoot = PostRunToBoot,
    .PostPrintMessage = PostPrintMessage,
    .PostPrintMessageEx = PostPrintMessageEx,
    .PostDrawTextImage = PostDrawTextImage,
    .PostShowMessageBox = PostShowMessageBox,
    .PostLeaveQuietBoot = PostLeaveQuietBoot,
    .PostSetCursor = PostSetCursor,
    .PostGetCursor = PostGetCursor,
    .PostProgressBarSetup = PostProgressBarSetup,
    .PostProgressBarDraw = PostProgressBarDraw,
    .PostQueryState = PostQueryState,
    .PostShowTimedInfoBox = PostShowTimedInfoBox,
    .PostSetTextAttribute = PostSetTextAttribute,
    .PostShowMenu = PostShowMenu,
    .PostShowCustomMessageBox = PostShowCustomMessageBox,
    .PostShowProgressBox = PostShowProgressBox,
    .PostGetTextAttribute = PostGetTextAttribute,
    .PostShowTextEntry = PostShowTextEntry,
};

PostServicesState FreshServices() { return PostServicesState{.table = kEngineSlots}; }

}  // namespace

// The override, found once and told the engine's values again on every call.
Result<efi::PostOverrideProtocol*> PostOverrideLocate() {
  PostServicesState& services = EnginePostServices();
  if (services.override == nullptr)
    services.override = TRY(fw::LocateProtocol<efi::PostOverrideProtocol>(efi::kPostOverrideProtocolGuid));
  TRY(OverrideValuesSend(*services.override));
  return services.override;
}

PostServicesState& EnginePostServices() {
  static PostServicesState services = FreshServices();
  return services;
}

void PostServicesReset() {
  PostServicesUninstall();
  EnginePostServices() = FreshServices();
}

const efi::PostServicesProtocol& PostServicesDefaults() { return kEngineSlots; }

Result<void> PostServicesInstall() {
  PostServicesState& services = EnginePostServices();
  return Check(fw::Boot().InstallProtocolInterface(&services.handle, &efi::kPostServicesProtocolGuid,
                                                   efi::InterfaceType::Native, &services.table));
}

void PostServicesUninstall() {
  PostServicesState& services = EnginePostServices();
  if (services.handle == nullptr) return;
  fw::Boot().UninstallProtocolInterface(services.handle, &efi::kPostServicesProtocolGuid, &services.table);
  services.handle = nullptr;
}

void ProgressBarPostScreenReady() {
  ProgressBarState& bar = EnginePostServices().progress;
  bar.postScreenReady = true;
  if (bar.setUp) PostProgressBarDraw();
}

efi::Status BootFlowReset() {
  PostFlowState& flow = EnginePostFlow();
  flow.bootFlowCode = boot_flow::kNone;
  if (flow.runDepth > 0) --flow.runDepth;
  return BootFlowWrite(boot_flow::kNone).status();
}

efi::Status EFIAPI PostPrintMessage(const efi::Char16* text) {
  if (!EnginePostServices().messagesOn) return status::kUnsupported;
  if (!HaveConsole()) return status::kNotReady;
  if (text == nullptr) return status::kInvalidParameter;
  PostMessageWrite(WideView(text), true);
  return status::kSuccess;
}

efi::Status EFIAPI PostPrintMessageEx(const efi::Char16* text, uintptr_t option) {
  if (!EnginePostServices().messagesOn) return status::kUnsupported;
  if (!HaveConsole()) return status::kNotReady;
  if (option != efi::kPostMessageSameLine) return status::kUnsupported;
  if (text == nullptr) return status::kInvalidParameter;
  PostMessageWrite(WideView(text), false);
  return status::kSuccess;
}

efi::Status EFIAPI PostDrawTextImage(const efi::Char16* text, uintptr_t x, uintptr_t y, uintptr_t alignment,
                                     uint32_t foreground, uint32_t background) {
  if (!HaveConsole()) return status::kNotReady;
  GopLocate();
  if (!HiiLocateProtocols() || EngineGop() == nullptr || EnginePostScreen().quietBootLogo == 0)
    return status::kUnsupported;
  if (text == nullptr) return status::kInvalidParameter;
  if (*text == 0) return status::kSuccess;
  return DrawTextImage(WideView(text), int64_t(x), int64_t(y), LogoAlignment(alignment), PixelOf(foreground),
                       PixelOf(background))
      .status();
}

efi::Status EFIAPI PostShowMessageBox(const efi::Char16* title, const efi::Char16* message, uint8_t type,
                                      uint8_t* answer) {
  if (!HaveConsole()) return status::kNotReady;
  if (auto override = PostOverrideLocate()) return (*override)->ShowMessageBox(title, message, type, answer);
  std::optional<GraphicsCopy> copy = GraphicsCopyTake();
  const efi::Status shown = EnginePostLinks().messageBoxRun(title, message, type, answer);
  if (efi::GraphicsOutputProtocol* graphics = EngineGop(); copy && graphics != nullptr)
    graphics->Blt(graphics, copy->pixels.get(), efi::BltOperation::BufferToVideo, 0, 0, 0, 0, copy->size.width,
                  copy->size.height, 0);
  return shown;
}

efi::Status EFIAPI PostLeaveQuietBoot() {
  PostScreenState& screen = EnginePostScreen();
  if (!EnginePostServices().messagesOn || screen.quietBootLogo == 0) return status::kUnsupported;
  if (GopLocate() == nullptr) return status::kUnsupported;
  screen.quietBootLogo = 0;
  GopClearScreen();
  BgrtStatusClear();
  ScreenMarkAllDirty();
  ScreenFlush();
  PostLogoShowText();
  return status::kSuccess;
}

efi::Status EFIAPI PostSetCursor(uintptr_t column, uintptr_t row) {
  const TextScreenState& screen = EngineScreen();
  if (column >= screen.columns || row >= screen.rows) return status::kUnsupported;
  EngineMessageArea().column = uint32_t(column);
  EngineMessageArea().row = uint32_t(row);
  return status::kSuccess;
}

efi::Status EFIAPI PostGetCursor(uintptr_t* column, uintptr_t* row) {
  if (column == nullptr || row == nullptr) return status::kInvalidParameter;
  const TextScreenState& screen = EngineScreen();
  *column = std::min(EngineMessageArea().column, screen.columns - 1);
  *row = std::min(EngineMessageArea().row, screen.rows - 1);
  return status::kSuccess;
}

efi::Status EFIAPI PostProgressBarSetup(uintptr_t x, uintptr_t y, uintptr_t width, uintptr_t height, uintptr_t steps) {
  if (auto override = PostOverrideLocate()) return (*override)->ProgressBarSetup(x, y, width, height, steps);
  constexpr uintptr_t kLimit = std::numeric_limits<uint32_t>::max();
  if (steps == 0 || x > kLimit || y > kLimit || width > kLimit || height > kLimit) return status::kInvalidParameter;
  ProgressBarState& bar = EnginePostServices().progress;
  bar.x = uint32_t(x);
  bar.y = uint32_t(y);
  bar.height = uint32_t(height);
  bar.background = kBarBackground;
  bar.frame = kBarLightGrey;
  bar.fill = kBarLightGrey;
  bar.step = uint32_t(width / steps);
  bar.width = uint32_t(steps * bar.step);
  bar.postScreenReady = false;
  bar.setUp = true;
  return status::kSuccess;
}

efi::Status EFIAPI PostProgressBarDraw() {
  if (auto override = PostOverrideLocate()) return (*override)->ProgressBarDraw();
  if (!EnginePostServices().progress.setUp) return status::kUnsupported;
  ProgressBarDraw();
  return status::kSuccess;
}

uintptr_t EFIAPI PostQueryState(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d) {
  PostServicesState& services = EnginePostServices();
  if (OverrideState() == kOverrideAnswersState && services.override != nullptr)
    return services.override->QueryState(a, b, c, d);
  return uint32_t(EnginePostFlow().status);
}

efi::Status EFIAPI PostShowTimedInfoBox(const efi::Char16* title, const efi::Char16* message, uintptr_t seconds,
                                        efi::Event* event) {
  if (!HaveConsole()) return status::kNotReady;
  if (auto override = PostOverrideLocate()) return (*override)->ShowTimedInfoBox(title, message, seconds, event);
  return EnginePostLinks().timedInfoBoxRun(title, message, seconds, event);
}

efi::Status EFIAPI PostSetTextAttribute(uint8_t attribute) {
  EngineMessageArea().attribute = attribute;
  return status::kSuccess;
}

efi::Status EFIAPI PostShowMenu(efi::HiiHandle handle, efi::StringId title, efi::StringId help,
                                efi::PostMenuItem* items, uint16_t count, uint16_t* selection) {
  if (!HaveConsole() || EnginePostFlow().status < PostStatus::BootOptionsRead) return status::kNotReady;
  if (auto override = PostOverrideLocate()) return (*override)->ShowMenu(handle, title, help, items, count, selection);
  return EnginePostLinks().menuRun(handle, title, help, items, count, selection);
}

efi::Status EFIAPI PostShowCustomMessageBox(const efi::Char16* title, const efi::Char16* message,
                                            const efi::Char16* legend, uint32_t style, uint8_t type,
                                            const efi::StringId* buttons, uint16_t buttonCount,
                                            const efi::PostHotKey* hotKeys, uint16_t hotKeyCount, uint8_t* answer,
                                            efi::PostHotKey* key) {
  if (!HaveConsole()) return status::kNotReady;
  if (auto override = PostOverrideLocate())
    return (*override)->ShowCustomMessageBox(title, message, legend, style, type, buttons, buttonCount, hotKeys,
                                             hotKeyCount, answer, key);
  return EnginePostLinks().customMessageBoxRun(title, message, legend, style, type, buttons, buttonCount, hotKeys,
                                               hotKeyCount, answer, key);
}

efi::Status EFIAPI PostShowProgressBox(uintptr_t operation, const efi::Char16* title, const efi::Char16* message,
                                       const efi::Char16* legend, uintptr_t percent, void** box, efi::PostHotKey* key) {
  if (!HaveConsole()) return status::kNotReady;
  if (auto override = PostOverrideLocate())
    return (*override)->ShowProgressBox(operation, title, message, legend, percent, box, key);
  return EnginePostLinks().progressBoxRun(operation, title, message, legend, percent, box, key);
}

efi::Status EFIAPI PostGetTextAttribute(uint8_t* attribute) {
  if (attribute == nullptr) return status::kInvalidParameter;
  *attribute = EngineMessageArea().attribute;
  return status::kSuccess;
}

efi::Status EFIAPI PostShowTextEntry(efi::HiiHandle handle, efi::StringId title, efi::TextEntryField* fields,
                                     uint16_t count, efi::TextEntryValidate validate) {
  if (!HaveConsole()) return status::kNotReady;
  if (auto override = PostOverrideLocate()) return (*override)->ShowTextEntry(handle, title, fields, count, validate);
  return EnginePostLinks().textEntryRun(handle, title, fields, count, validate);
}

}  // namespace vorn::engine
