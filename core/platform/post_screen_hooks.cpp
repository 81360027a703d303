// Handlers of the POST screen: the console-input-ready signal, the blank line over the hot-key
// prompt when the board hides it, the blank logo area of a large screen, and a reset another driver
// asked for.
#include <cstring>

#include "core/logo/logo_draw.h"
#include "core/logo/post_logos.h"
#include "core/platform/platform_hooks.h"
#include "core/platform/platform_state.h"
#include "core/post/graphics_output.h"
#include "core/post/post_screen.h"
#include "core/post/post_services.h"
#include "core/variables/board_item_control.h"
#include "platform/uefi/protocols/console.h"
#include "platform/uefi/protocols/platform_interfaces.h"

namespace vorn::engine {
namespace {

using efi::kConsoleInReadyGroup;

constexpr uint32_t kLargeScreenWidth = 3840;
constexpr uint32_t kLargeScreenHeight = 2160;
// The line that covers the prompt: 50 blanks, 60 pixels from the top, centred.
constexpr size_t kBlankLineCharacters = 50;
constexpr uintptr_t kBlankLineY = 60;
constexpr uintptr_t kBottomCentre = uintptr_t(LogoAlignment::BottomCentre);
constexpr uint32_t kBlankLineForeground = 0x00989898;
constexpr uint32_t kBlankLineBackground = 0;

// The file and information headers of a BMP, which the blanking keeps.
constexpr size_t kBmpHeaderSize = 54;

void EFIAPI NothingToDo(efi::Event, void*) {}

bool LargeScreen() {
  GopLocate();
  const Resolution screen = GopGetResolution();
  return screen.width >= kLargeScreenWidth || screen.height >= kLargeScreenHeight;
}

void ConsoleInReadyGroupSignal() {
  PlatformHookState& state = EnginePlatformState();
  if (state.consoleInReadySignalled) return;
  auto event =
      fw::CreateEventInGroup(efi::event_type::kNotifySignal, efi::tpl::kCallback, NothingToDo, kConsoleInReadyGroup);
  if (!event) return;
  state.consoleInReadySignalled = true;
  fw::Boot().SignalEvent(event->get());
}

void EFIAPI TextInputArrived(efi::Event, void*) {
  ConsoleInReadyGroupSignal();
  EnginePlatformState().consoleInWatch.Close();
}

}  // namespace

void ConsoleInReadySignal() {
  PlatformHookState& state = EnginePlatformState();
  if (state.consoleInReadySignalled || state.consoleInWatch) return;
  if (fw::System().conIn != nullptr) return ConsoleInReadyGroupSignal();
  auto watch = fw::CreateEvent(efi::event_type::kNotifySignal, efi::tpl::kCallback, TextInputArrived, nullptr);
  if (!watch) return;
  state.consoleInWatch = std::move(*watch);
  if (efi::IsError(fw::Boot().RegisterProtocolNotify(&efi::kSimpleTextInputProtocolGuid, state.consoleInWatch.get(),
                                                     &state.consoleInRegistration)))
    state.consoleInWatch.Close();
}

void PostTextLineBlank() {
  const auto board = BoardItemControlRead();
  if (!board || board->postPromptShown != 0 || LargeScreen()) return;
  const std::u16string blanks(kBlankLineCharacters, u' ');
  PostDrawTextImage(blanks.c_str(), 0, kBlankLineY, kBottomCentre, kBlankLineForeground, kBlankLineBackground);
}

void LargeScreenLogoBlank() {
  if (!LargeScreen()) return;
  const auto board = BoardItemControlRead();
  if (!board || board->postPromptShown != 0) return;
  auto file = ReadLogoFile(kLargeScreenLogoFileGuid);
  if (!file || file->size < kBmpHeaderSize) return;
  // The large-screen logo with its pixels zeroed covers the area it takes.
  std::memset(file->data.get() + kBmpHeaderSize, 0, file->size - kBmpHeaderSize);
  static_cast<void>(LogoImageShow(file->bytes(), LogoAlignment::BottomCentre, 0, 0, false));
}

void PlatformResetPending() {
  auto request = fw::LocateProtocol<efi::PlatformResetRequest>(efi::kPlatformResetRequestGuid);
  if (!request || (*request)->pending == 0) return;
  (*request)->pending = 0;
  fw::Runtime().ResetSystem(efi::ResetType((*request)->resetType), status::kSuccess, 0, nullptr);
}

}  // namespace vorn::engine
