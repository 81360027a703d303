// The reference board's application, started at every power-on: it readies the machine, puts the
// setup driver in place and hands over to it. What the board installs for the driver lives in this
// function's scope: the firmware unloads the application when it returns.
#include <cstdio>

#include "board/board_sensors.h"
#include "board/boot_manager.h"
#include "board/console_control.h"
#include "board/fan_calibration.h"
#include "board/fan_controller.h"
#include "board/flash/flash_part.h"
#include "board/flash/flash_update_service.h"
#include "board/forms/board_forms_install.h"
#include "board/key_code_input.h"
#include "board/memory_controller.h"
#include "board/partition_options.h"
#include "board/picture_provider.h"
#include "board/platform_languages.h"
#include "board/popup_trial.h"
#include "board/pppoe_shim.h"
#include "board/register_simulation.h"
#include "board/tablet_pointer.h"
#include "board/trace_route.h"
#include "board/variable_seeds.h"
#include "platform/runtime/embedded_file.h"
#include "platform/runtime/image_main.h"
#include "platform/services/firmware.h"

namespace board = vorn::board;
namespace runtime = vorn::runtime;
using vorn::Result;

namespace {

// One line of the board's progress: "vorn-board: <what> ok" or "... failed <status in hex>".
template <typename T>
void Say(const char* what, const Result<T>& outcome) {
  char line[120];
  if (outcome)
    snprintf(line, sizeof line, "vorn-board: %s ok\n", what);
  else
    snprintf(line, sizeof line, "vorn-board: %s failed 0x%llX\n", what,
             static_cast<unsigned long long>(outcome.status()));
  board::WriteDebugConsole(line);
}

// The firmware the simulated flash part holds: what a flash update changes.
void SayFirmware(const board::FirmwareIdentity& firmware) {
  char line[120];
  snprintf(line, sizeof line, "vorn-board: firmware %s version %s%s date %s\n", firmware.model, firmware.versionHigh,
           firmware.versionLow, firmware.date);
  board::WriteDebugConsole(line);
}

}  // namespace

efi::Status VornApplicationMain(efi::Handle, efi::SystemTable*) {
  const auto trace = board::RouteTraceToDebugConsole();
  Say("trace route", trace);
  Say("watchdog stopped", board::StopWatchdog());
  board::ConnectAllControllers();
  // IPv4 over the setup driver's PPPoE session, for as long as the board runs.
  board::PppoeShim pppoe;
  if (const auto shim = pppoe.Install(); shim || shim.status() != efi::status::kNotFound) Say("pppoe shim", shim);
  Say("console control installed", board::ConsoleControlInstall());
  Say("fan controller", board::FanIoInstall());
  // The fan headers' control block and PCI configuration: simulated, never the emulator's memory.
  Say("register simulation", board::RegisterSimulationInstall());
  board::FanCalibration calibration;
  Say("fan calibration armed", calibration.Arm());
  const board::FirmwareIdentity firmware = board::FlashPartRead();
  SayFirmware(firmware);
  Say("flash update interface", board::FlashUpdateInstall(firmware));
  Say("firmware menu options dropped", board::DropFirmwareMenuOptions());
  Say("partition boot options", board::MakePartitionBootOptions());
  const auto keys = board::KeyCodeInput::Install();
  Say("key-code input", keys);
  Say("variables seeded", board::SeedVariables());
  // After the seeds: the memory controller is trained from the settings.
  Say("memory controller", board::MemoryControllerInstall());
  board::PlatformLanguageCodes languages;
  Say("platform languages", languages.Install());
  const auto forms = board::BoardFormsInstall();
  Say("board forms published", forms);
  // Only the emulator tests ask for it: a driver's popups at POST.
  board::PopupTrial popups;
  if (forms && popups.Arm(*forms)) board::WriteDebugConsole("vorn-board: popup trial armed\n");
  board::PopupTrial setupPopups;
  if (forms && setupPopups.ArmInSetup(*forms)) board::WriteDebugConsole("vorn-board: setup popup trial armed\n");
  // The pointer device lives as long as the board runs: its code is the board's own.
  board::TabletPointerDevice pointer;
  Say("pointer device", pointer.Install(vorn::fw::ImageHandle()));
  // The monitor's readings: the real processor and memory, simulated sensors.
  board::BoardSensors sensors;
  Say("board sensors", sensors.Install());
  // The setup's pictures come from the setup volume once it is dispatched.
  board::PictureProvider pictures;
  Say("picture provider", pictures.Install());
  Say("setup volume dispatched", board::DispatchVolume(runtime::EmbeddedFile()));
  const bool present = board::PostServicesPresent();
  board::WriteDebugConsole(present ? "vorn-board: post services present\n" : "vorn-board: post services absent\n");
  if (present) {
    // Only the emulator tests ask for it: another driver's POST message.
    if (const auto message = board::PostMessageTrial(); message || message.status() != efi::status::kNotFound)
      Say("post message printed", message);
    Say("post handed over", board::HandPostOver());
  }
  board::FlashUpdateUninstall();
  return efi::status::kSuccess;
}
