// The POST screen. The consoles appear in no fixed order while the platform boots, so the engine
// watches for Graphics Output, Console Control and the text consoles; once graphics, console
// control and text output are all there it sets the POST screen up once: the quiet-boot logo or
// the text POST screen, a text mode that fits the engine's screen, the logo hook, then the POST
// password and the periodic key poll. Beside it are the Graphics Output helpers the rest of the
// engine draws with.
#pragma once

#include <cstdint>
#include <optional>

#include "core/post/graphics_output.h"
#include "platform/base/result.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/console.h"
#include "platform/uefi/protocols/console_control.h"
#include "platform/uefi/protocols/graphics_output.h"
#include "platform/uefi/protocols/pointer_device.h"

namespace vorn::engine {

// The other drivers' protocols the POST screen waits for.
inline constexpr const efi::Guid& kPointerProtocolGuid = efi::kPointerDeviceProtocolGuid;

namespace console_presence {
inline constexpr uint32_t kGraphics = 0x01;
inline constexpr uint32_t kConsoleControl = 0x02;
inline constexpr uint32_t kTextInput = 0x04;
inline constexpr uint32_t kTextOutput = 0x08;
inline constexpr uint32_t kPointer = 0x10;
// What the POST screen needs before it can be drawn.
inline constexpr uint32_t kScreenReady = kGraphics | kConsoleControl | kTextOutput;
}  // namespace console_presence

// The quiet-boot mode byte of the engine's own variable: 0 the text POST screen, 1 the logo, 2
// the logo scaled to the screen.
inline constexpr uint8_t kQuietBootScaled = 2;

// One protocol the engine watches for.
struct ConsoleWatch {
  const efi::Guid* protocol;
  uint32_t presenceBit;
  bool needsDevicePath;  // the handle must also carry a device path
  fw::EventHandle event;
  void* registration = nullptr;
  efi::Handle handle = nullptr;
  void* interface = nullptr;
};

struct PostScreenState {
  uint32_t presence = 0;  // console_presence bits of the protocols seen; it only grows
  ConsoleWatch watches[5] = {
      {&efi::kGraphicsOutputProtocolGuid, console_presence::kGraphics, true},
      {&efi::kConsoleControlProtocolGuid, console_presence::kConsoleControl, false},
      {&efi::kSimpleTextInputProtocolGuid, console_presence::kTextInput, false},
      {&efi::kSimpleTextOutputProtocolGuid, console_presence::kTextOutput, false},
      {&kPointerProtocolGuid, console_presence::kPointer, false},
  };
  fw::EventHandle graphicsNotify;
  efi::ConsoleControlProtocol* consoleControl = nullptr;
  uint8_t quietBootLogo = 0;  // the quiet-boot mode while the logo is on the screen, else 0
  bool screenSetUp = false;
  bool keyPollStarted = false;
  fw::EventHandle keyPollTimer;
  // The resolution the POST screen was drawn in; a boot switches back to it.
  uint32_t postWidth = 0;
  uint32_t postHeight = 0;
};
PostScreenState& EnginePostScreen();

// ---- Console set-up ---------------------------------------------------------------------------

// Watches the five consoles (protocols already there are seen at once) and Graphics Output for
// the engine's pointer. Fails only when the Graphics Output watch cannot be made.
Result<void> ConsoleNotificationsRegister();
// Closes the watches and the key poll (teardown).
void ConsoleNotificationsRelease();

// Decides between the quiet-boot logo and the text POST screen and draws it; runs once, when
// graphics, console control and text output are there.
void PostScreenSetup();
// Runs the POST password hook and starts the 0.5 s key poll; runs once.
void PostRunPasswordAndKeyPoll();
// Stops the periodic key poll.
void PostKeyPollStop();

// Selects the console text mode of exactly the engine's screen size; without one the screen
// becomes 80 x 24 in mode 0.
efi::Status ScreenMatchTextMode();
// Writes the firmware's version into the version line of every language.
void VersionLineRefresh();

// ---- Graphics Output (beside the helpers of core/post/graphics_output.h) -------------------------

// Fills a rectangle, only while the quiet-boot logo is on the screen.
void GopFillRect(uint32_t x, uint32_t y, uint32_t width, uint32_t height, efi::BltPixel pixel);

// The whole graphics screen, saved while the quiet-boot logo is on it.
struct SavedGraphicsScreen {
  fw::PoolPtr<efi::BltPixel> pixels;
  Resolution size;
};
std::optional<SavedGraphicsScreen> GopScreenSave();
// Puts the saved screen back in the resolution it had, or redraws the text POST screen when the
// logo is not what the screen shows.
void GopScreenRestore(std::optional<SavedGraphicsScreen> saved);

// Asks console control, when there is one, for the text or the graphics screen.
void ConsoleScreenModeSet(efi::ConsoleControlScreenMode mode);

}  // namespace vorn::engine
