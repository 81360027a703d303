// The reference board's application, started at every power-on: it readies the machine, puts the
// setup driver in place and hands over to it.
#include "board/boot_manager.h"
#include "board/trace_route.h"
#include "board/variable_seeds.h"
#include "platform/runtime/embedded_file.h"
#include "platform/runtime/image_main.h"

using namespace vorn;

namespace {

// One line of the board's progress: "vorn-board: <what> ok" or "... failed <status in hex>".
void Say(const char* what, const Result<void>& outcome) {
  board::WriteDebugConsole("vorn-board: ");
  board::WriteDebugConsole(what);
  if (outcome) {
    board::WriteDebugConsole(" ok\n");
    return;
  }
  char hex[2 * sizeof(uintptr_t) + 1] = {};
  uintptr_t code = uintptr_t(outcome.status());
  for (int i = int(sizeof hex) - 2; i >= 0; --i, code >>= 4) hex[i] = "0123456789ABCDEF"[code & 0xF];
  board::WriteDebugConsole(" failed 0x");
  board::WriteDebugConsole(hex);
  board::WriteDebugConsole("\n");
}

}  // namespace

efi::Status VornApplicationMain(efi::Handle, efi::SystemTable*) {
  Say("trace route", board::RouteTraceToDebugConsole());
  Say("watchdog stopped", board::StopWatchdog());
  board::ConnectAllControllers();
  Say("variables seeded", board::SeedVariables());
  Say("setup volume dispatched", board::DispatchVolume(runtime::EmbeddedFile()));
  board::WriteDebugConsole(board::PostServicesPresent() ? "vorn-board: post services present\n"
                                                        : "vorn-board: post services absent\n");
  return efi::status::kSuccess;
}
