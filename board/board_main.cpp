// The reference board's application, started at every power-on: it readies the machine, puts the
// setup driver in place and hands over to it.
#include <cstdio>

#include "board/boot_manager.h"
#include "board/boot_options.h"
#include "board/console_control.h"
#include "board/trace_route.h"
#include "board/variable_seeds.h"
#include "platform/runtime/embedded_file.h"
#include "platform/runtime/image_main.h"

using namespace vorn;

namespace {

// One line of the board's progress: "vorn-board: <what> ok" or "... failed <status in hex>".
void Say(const char* what, const Result<void>& outcome) {
  char line[120];
  if (outcome)
    snprintf(line, sizeof line, "vorn-board: %s ok\n", what);
  else
    snprintf(line, sizeof line, "vorn-board: %s failed 0x%llX\n", what,
             static_cast<unsigned long long>(outcome.status()));
  board::WriteDebugConsole(line);
}

}  // namespace

efi::Status VornApplicationMain(efi::Handle, efi::SystemTable*) {
  Say("trace route", board::RouteTraceToDebugConsole());
  Say("watchdog stopped", board::StopWatchdog());
  board::ConnectAllControllers();
  Say("console control installed", board::ConsoleControlInstall());
  Say("variables seeded", board::SeedVariables());
  Say("boot options prepared", board::BootOptionsPrepare());
  Say("setup volume dispatched", board::DispatchVolume(runtime::EmbeddedFile()));
  const bool present = board::PostServicesPresent();
  board::WriteDebugConsole(present ? "vorn-board: post services present\n" : "vorn-board: post services absent\n");
  if (present) Say("boot hand-over", board::PostHandOver());
  return efi::status::kSuccess;
}
