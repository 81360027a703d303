// The boot target on the default disk's system partition: what the reference board's first boot
// option starts, standing in for an operating system's loader. It says on the screen and on the
// debug console that it was booted, then stays, as a booted system does not return.
#include "board/trace_route.h"
#include "platform/runtime/image_main.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/console.h"

using namespace vorn;

namespace {

constexpr uint64_t kIdleMicroseconds = 100'000;

}  // namespace

efi::Status VornApplicationMain(efi::Handle, efi::SystemTable* system) {
  board::WriteDebugConsole("vorn-target: booted\n");
  if (efi::SimpleTextOutputProtocol* console = system->conOut) {
    console->ClearScreen(console);
    console->OutputString(console, u"Vorn boot target: booted.\r\n");
  }
  for (;;) fw::Stall(kIdleMicroseconds);
}
