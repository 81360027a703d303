#include "core/post/post_screen.h"

#include <algorithm>
#include <string>

#include "core/boot/key_options.h"
#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "core/hii/language_list.h"
#include "core/hooks/hook_table.h"
#include "core/logo/bgrt.h"
#include "core/logo/post_logos.h"
#include "core/post/key_poll.h"
#include "core/post/post_flow.h"
#include "core/post/post_links.h"
#include "core/post/post_services.h"
#include "core/screen/post_messages.h"
#include "core/screen/screen_buffer.h"
#include "core/trace/trace.h"
#include "core/util/events.h"
#include "core/variables/setup_variable.h"
#include "core/variables/var_cache.h"
#include "platform/uefi/protocols/device_path.h"
#include "platform/uefi/protocols/platform_interfaces.h"
#include "resources/string_tokens.h"

namespace vorn::engine {
namespace {

// The screen size the engine falls back to when the console cannot say what it shows.
constexpr uint32_t kFallbackColumns = 80;
constexpr uint32_t kFallbackRows = 24;
constexpr uintptr_t kFallbackTextMode = 0;

constexpr uint64_t kKeyPollPeriod100ns = 5'000'000;  // 0.5 s
constexpr uintptr_t kTraceInfo = 0x40;

// Byte 80 of the engine's own variable holds the quiet-boot mode; the variable has 81 bytes.
constexpr size_t kQuietBootModeOffset = 80;

using efi::FirmwareVersionProtocol;
using efi::kFirmwareVersionProtocolGuid;
using efi::kVersionTextRequest;
// Where the characters of the version text go in the version line: {line position, text position}.
struct VersionCharacter {
  size_t line;
  size_t text;
};
constexpr VersionCharacter kVersionCharacters[] = {
    {8, 0},                                  // major
    {10, 2},  {11, 3},                       // minor
    {13, 5},  {14, 6},  {15, 7},  {16, 8},   // build
    {33, 10}, {34, 11}, {35, 12}, {36, 13},  // year
};

efi::SimpleTextOutputProtocol* Console() { return fw::System().conOut; }

// ---- Console arrivals ---------------------------------------------------------------------------

bool HasDevicePath(efi::Handle handle) { return fw::HandleProtocolRaw(handle, efi::kDevicePathProtocolGuid).ok(); }

bool Take(ConsoleWatch& watch, efi::Handle handle) {
  if (watch.needsDevicePath && !HasDevicePath(handle)) return false;
  watch.handle = handle;
  watch.interface = fw::HandleProtocolRaw(handle, *watch.protocol).value_or(nullptr);
  // The engine draws on the display's Graphics Output, which the lookup finds the same way.
  if (watch.presenceBit == console_presence::kGraphics) GopLocate();
  return true;
}

// The next handle that got the protocol since the watch last looked.
bool TakeNewHandle(ConsoleWatch& watch) {
  for (;;) {
    uintptr_t count = 0;
    efi::Handle* handles = nullptr;
    if (efi::IsError(fw::Boot().LocateHandleBuffer(efi::LocateSearchType::ByRegisterNotify, nullptr, watch.registration,
                                                   &count, &handles)))
      return false;
    const fw::HandleBuffer owned(handles, count);
    if (count == 0) return false;
    if (Take(watch, owned[0])) return true;
  }
}

// A registration reports only handles that get the protocol later; the protocols that were there
// before the engine are looked up once, when the watch starts.
bool TakeExistingHandle(ConsoleWatch& watch) {
  auto handles = fw::LocateHandles(*watch.protocol);
  if (!handles) return false;
  return std::any_of(handles->begin(), handles->end(), [&](efi::Handle handle) { return Take(watch, handle); });
}

bool ConsoleInputCarriedBy(efi::Handle handle) {
  return handle != nullptr && fw::HandleProtocolRaw(handle, efi::kSimpleTextInputProtocolGuid).ok();
}

void NoteArrival(ConsoleWatch& watch) {
  PostScreenState& screen = EnginePostScreen();
  if ((screen.presence & watch.presenceBit) != 0) return;
  if (watch.presenceBit != console_presence::kTextInput) {
    screen.presence |= watch.presenceBit;
    return;
  }
  efi::SystemTable& system = fw::System();
  if (system.conIn == nullptr) return;
  screen.presence |= watch.presenceBit;
  // A combined console device takes its keys from the console-out handle; a handle without text
  // input would leave the engine with no keys at all.
  if (ConsoleInputCarriedBy(system.consoleOutHandle)) system.consoleInHandle = system.consoleOutHandle;
}

void StartPostScreenWhenReady() {
  PostScreenState& screen = EnginePostScreen();
  if ((screen.presence & console_presence::kScreenReady) != console_presence::kScreenReady) return;
  if (!screen.screenSetUp) PostScreenSetup();
  if (fw::System().conIn != nullptr && !screen.keyPollStarted) {
    screen.keyPollStarted = true;
    PostRunPasswordAndKeyPoll();
  }
}

void EFIAPI ConsoleNotify(efi::Event, void* context) {
  auto& watch = *static_cast<ConsoleWatch*>(context);
  if (EnginePostFlow().status > PostStatus::BootOptionsRead) return;
  const bool first = watch.handle == nullptr && watch.interface == nullptr;
  if (!TakeNewHandle(watch) && !(first && TakeExistingHandle(watch))) return;
  NoteArrival(watch);
  StartPostScreenWhenReady();
}

void EFIAPI GraphicsNotify(efi::Event, void*) { GopLocate(); }

void EFIAPI KeyPollNotify(efi::Event, void*) {
  HookDispatchWithArgs(HookId::HOOK_POST_KEY_POLL, PostKeyPollHook, 0, 0);
}

// ---- POST screen --------------------------------------------------------------------------------

// The quiet-boot mode from the working cache when it holds the whole engine variable, else from
// storage. A value too short to hold the mode byte means the text POST screen.
uint8_t QuietBootModeRead() {
  constexpr uint32_t kIndex = Index(SetupVariable::EngineSetup);
  auto value = VarCacheCopyOut(kIndex);
  if (!value || value->Size() <= kQuietBootModeOffset) value = VarReadByIndex(kIndex);
  if (!value || value->Size() <= kQuietBootModeOffset) return 0;
  return value->Data()[kQuietBootModeOffset];
}

struct TextMode {
  uintptr_t columns = 0;
  uintptr_t rows = 0;
};
std::optional<TextMode> CurrentTextMode(efi::SimpleTextOutputProtocol* console) {
  if (console->mode == nullptr) return std::nullopt;
  TextMode mode;
  if (efi::IsError(console->QueryMode(console, uintptr_t(console->mode->mode), &mode.columns, &mode.rows)))
    return std::nullopt;
  return mode;
}

void ScreenSizeSet(uint32_t columns, uint32_t rows) {
  EngineScreen().columns = std::min(columns, kScreenColumnsMax);
  EngineScreen().rows = std::min(rows, kScreenRowsMax);
}

// Fits the engine's screen to the console: a smaller console is adopted, a larger one is asked for
// the engine's size (not while the logo is to be shown).
void TextModeFit(bool quietBoot) {
  efi::SimpleTextOutputProtocol* console = Console();
  if (console == nullptr) return;
  TextScreenState& screen = EngineScreen();
  const auto mode = CurrentTextMode(console);
  if (!mode) {
    ScreenSizeSet(kFallbackColumns, kFallbackRows);
    return;
  }
  if (mode->rows < screen.rows && mode->columns < screen.columns) {
    ScreenNarrowColumns(uint32_t(mode->columns));
    ScreenSizeSet(uint32_t(mode->columns), uint32_t(mode->rows));
  } else if (mode->rows > screen.rows && mode->columns > screen.columns && !quietBoot) {
    ScreenMatchTextMode();
  }
}

}  // namespace

PostScreenState& EnginePostScreen() {
  static PostScreenState screen;
  return screen;
}

Result<void> ConsoleNotificationsRegister() {
  PostScreenState& screen = EnginePostScreen();
  for (ConsoleWatch& watch : screen.watches) {
    auto event = fw::CreateEvent(efi::event_type::kNotifySignal, efi::tpl::kCallback, ConsoleNotify, &watch);
    if (!event) continue;
    watch.event = std::move(*event);
    if (efi::IsError(fw::Boot().RegisterProtocolNotify(watch.protocol, watch.event.get(), &watch.registration))) {
      watch.event.Close();
      continue;
    }
    fw::Boot().SignalEvent(watch.event.get());
  }
  screen.graphicsNotify =
      TRY(fw::CreateEvent(efi::event_type::kNotifySignal, efi::tpl::kCallback, GraphicsNotify, nullptr));
  void* registration = nullptr;
  const efi::Status registered =
      fw::Boot().RegisterProtocolNotify(&efi::kGraphicsOutputProtocolGuid, screen.graphicsNotify.get(), &registration);
  if (!efi::IsError(registered)) fw::Boot().SignalEvent(screen.graphicsNotify.get());
  return Check(registered);
}

void ConsoleNotificationsRelease() {
  PostScreenState& screen = EnginePostScreen();
  for (ConsoleWatch& watch : screen.watches) watch.event.Close();
  screen.graphicsNotify.Close();
  screen.keyPollTimer.Close();
}

void PostScreenSetup() {
  PostScreenState& screen = EnginePostScreen();
  screen.screenSetUp = true;
  screen.consoleControl = static_cast<efi::ConsoleControlProtocol*>(screen.watches[1].interface);
  EnginePostLinks().languageListBuild();
  screen.quietBootLogo = QuietBootModeRead();
  TextModeFit(screen.quietBootLogo != 0);

  const bool graphics = (screen.presence & console_presence::kGraphics) != 0 && EngineGop() != nullptr;
  TraceDebugMessage(kTraceInfo, "Vorn setup: POST screen: %a\n",
                    graphics && screen.quietBootLogo != 0 ? "quiet-boot logo" : "text");
  if (graphics && screen.quietBootLogo != 0) {
    EnginePostFlow().status = PostStatus::QuietBootLogo;
    ConsoleScreenModeSet(efi::ConsoleControlScreenMode::Graphics);
    HookDispatch(HookId::HOOK_POST_LOGO, HookStub);
    ProgressBarPostScreenReady();
  }
  const Resolution drawn = GopGetResolution();
  screen.postWidth = drawn.width;
  screen.postHeight = drawn.height;
  if (Console() == nullptr) return;
  if (screen.quietBootLogo == 0 || !graphics) {
    GopClearScreen();
    BgrtStatusClear();
    PostLogoShowText();
  }
  HookDispatch(HookId::HOOK_POST_SCREEN_READY, HookStub);
}

void PostRunPasswordAndKeyPoll() {
  PostScreenState& screen = EnginePostScreen();
  KeyOptionsLoad();
  std::optional<SavedGraphicsScreen> saved;
  if ((screen.presence & console_presence::kGraphics) != 0) saved = GopScreenSave();
  const uint8_t prompted = HookPostPassword([] { return uint64_t{0}; });
  if (prompted != 0) GopScreenRestore(std::move(saved));

  if (screen.keyPollTimer) return;
  auto timer =
      TimerEventCreate(KeyPollNotify, nullptr, efi::TimerDelay::Periodic, kKeyPollPeriod100ns, efi::tpl::kCallback);
  if (!timer) return;  // the POST wait still polls the keys itself
  screen.keyPollTimer = std::move(*timer);
  fw::Boot().SignalEvent(screen.keyPollTimer.get());
}

void PostKeyPollStop() { EnginePostScreen().keyPollTimer.Close(); }

efi::Status ScreenMatchTextMode() {
  efi::SimpleTextOutputProtocol* console = Console();
  if (console == nullptr || console->mode == nullptr) return status::kNotReady;
  console->Reset(console, false);
  const TextScreenState& screen = EngineScreen();
  auto chosen = uintptr_t(console->mode->maxMode);
  for (uintptr_t mode = 0; mode < uintptr_t(console->mode->maxMode); ++mode) {
    uintptr_t columns = 0;
    uintptr_t rows = 0;
    if (!efi::IsError(console->QueryMode(console, mode, &columns, &rows)) && columns == screen.columns &&
        rows == screen.rows) {
      chosen = mode;
      break;
    }
  }
  const efi::Status set = console->SetMode(console, chosen);
  if (!efi::IsError(set)) return set;
  ScreenSizeSet(kFallbackColumns, kFallbackRows);
  return console->SetMode(console, kFallbackTextMode);
}

void VersionLineRefresh() {
  const char* version = nullptr;
  auto source = fw::LocateProtocol<FirmwareVersionProtocol>(kFirmwareVersionProtocolGuid);
  if (!source || efi::IsError((*source)->Query(kVersionTextRequest, &version))) version = nullptr;
  const std::string_view text = version != nullptr ? std::string_view(version) : std::string_view();

  for (const LanguageRecord& language : EngineLanguageList()) {
    auto line = HiiStringGet(EnginePackage(), strings::kVersionLine, language.wideCode);
    if (!line) return;
    // Only characters that both the line and the version text have are written.
    for (const VersionCharacter& at : kVersionCharacters)
      if (at.line < line->size() && at.text < text.size()) (*line)[at.line] = char16_t(uint8_t(text[at.text]));
    HiiSetOrAddString(EnginePackage(), strings::kVersionLine, language.wideCode, *line);
  }
}

}  // namespace vorn::engine
