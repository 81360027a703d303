// Handlers of the POST screen: the console-input-ready signal, the blank line over the hot-key
// prompt when the board hides it, the blank logo area of a large screen, and a reset another driver
// asked for.
#include <cstring>

#include "core/platform/platform_hooks.h"
#include "core/platform/platform_state.h"
#include "core/post/post_links.h"
#include "core/post/post_screen.h"
#include "core/post/post_services.h"
#include "core/variables/board_item_control.h"
#include "platform/services/firmware_volume.h"
#include "platform/uefi/protocols/console.h"

namespace vorn::engine {
namespace {

constexpr efi::Guid kConsoleInReadyGroup = {
    0x1BB13967, 0x8B24, 0x411B, {0x98, 0x28, 0x18, 0xD2, 0x85, 0xA9, 0xCC, 0x4D}};
// The picture that covers a large screen's logo area.
constexpr efi::Guid kLargeScreenLogoFileGuid = {
    0x88EAB212, 0xC44F, 0x4DE0, {0xB8, 0x3C, 0x0D, 0xBE, 0x61, 0x4E, 0xEA, 0xCC}};

constexpr uint32_t kLargeScreenWidth = 3840;
constexpr uint32_t kLargeScreenHeight = 2160;
// The line that covers the prompt: 50 blanks, 60 pixels from the top, centred.
constexpr size_t kBlankLineCharacters = 50;
constexpr uintptr_t kBlankLineY = 60;
constexpr uintptr_t kCentredAlignment = 5;
constexpr uint32_t kBlankLineForeground = 0x00989898;
constexpr uint32_t kBlankLineBackground = 0;

// A BMP's size, from its header.
constexpr size_t kBmpHeaderSize = 54;
constexpr size_t kBmpWidthAt = 18;
constexpr uint16_t kBmpSignature = 0x4D42;  // "BM"

void EFIAPI NothingToDo(efi::Event, void*) {}

bool LargeScreen() {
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

// Width and height of the BMP; nothing for a file that is not one.
std::optional<Resolution> BmpSize(Bytes file) {
  ByteReader in(file);
  if (in.U16().value_or(0) != kBmpSignature || file.size() < kBmpHeaderSize || !in.Seek(kBmpWidthAt))
    return std::nullopt;
  const auto width = in.U32();
  const auto height = in.U32();
  if (!width || !height) return std::nullopt;
  const auto rows = int32_t(*height);
  const auto columns = int32_t(*width);
  if (columns <= 0 || rows == 0) return std::nullopt;
  return Resolution{uint32_t(columns), uint32_t(rows < 0 ? -int64_t(rows) : rows)};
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
  PostDrawTextImage(blanks.c_str(), 0, kBlankLineY, kCentredAlignment, kBlankLineForeground, kBlankLineBackground);
}

void LargeScreenLogoBlank() {
  if (!LargeScreen()) return;
  const auto board = BoardItemControlRead();
  if (!board || board->postPromptShown != 0) return;
  auto volumes = fw::LocateHandles(efi::kFirmwareVolume2ProtocolGuid);
  if (!volumes) return;
  auto file = fw::FvReadRawSection(kLargeScreenLogoFileGuid, std::move(*volumes));
  if (!file) return;
  const auto size = BmpSize(file->bytes());
  const Resolution screen = GopGetResolution();
  if (!size || size->width > screen.width || size->height > screen.height) return;
  // The picture with its pixels zeroed: a black area of its size.
  auto black = fw::PoolNew<efi::BltPixel>(size_t{size->width} * size->height * sizeof(efi::BltPixel));
  if (!black) return;
  EnginePostLinks().bltImageAligned(black->get(), kCentredAlignment, size->width, size->height, 0, 0, size->width);
}

void PlatformResetPending() {
  auto request = fw::LocateProtocol<efi::PlatformResetRequest>(efi::kPlatformResetRequestGuid);
  if (!request || (*request)->pending == 0) return;
  (*request)->pending = 0;
  fw::Runtime().ResetSystem(efi::ResetType((*request)->resetType), status::kSuccess, 0, nullptr);
}

}  // namespace vorn::engine
