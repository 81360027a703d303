// The in-memory firmware: one simulated computer for host tests. It hands the driver a real
// system table whose services keep handles, protocols, events, pool, variables, consoles, a frame
// buffer, firmware volumes and file systems in memory, on a virtual clock that only moves in Stall,
// waits and explicit Advance calls. It is as strict as real firmware: task-priority rules, the
// buffer-size protocol, pool checks and a leak report, and it can fail the n-th allocation or write.
//
// A test makes one Machine (which binds vorn::fw to it), sets the scene, runs driver code and
// reads what happened:
//
//   Machine machine;
//   machine.DriverFile().AddSection(efi::section_type::kRaw, setupData);
//   machine.Variables().Seed(u"Timeout", efi::kGlobalVariableGuid, kNvBsRt, {5, 0});
//   machine.Schedule(fw::Milliseconds(200), [&] { machine.PressKey(efi::scan::kF2, 0); });
//   EXPECT_EQ(DriverEntry(machine.Image(), machine.System()), efi::status::kSuccess);
//   EXPECT_EQ(machine.Screen().Pixel(0, 0).blue, 0x80);
//
// Misuse that real firmware would punish (a double free, a lowered RaiseTpl, a leaked event) fails
// the test where it happens; a wait that could never end stops it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/uefi/protocols/console.h"
#include "platform/uefi/protocols/graphics_output.h"
#include "platform/uefi/system_table.h"
#include "tests/firmware/firmware_volume.h"
#include "tests/firmware/system_services.h"

namespace vorn::testfw {

// The name of the driver's own file in the machine's volume, unless Options says otherwise.
inline constexpr efi::Guid kDriverFileGuid = {
    0x5E7A0C21, 0x9D4B, 0x4F1E, {0xA6, 0x3C, 0x71, 0x2D, 0x90, 0xB8, 0x44, 0x1F}};
inline constexpr efi::Guid kDriverVolumeGuid = {
    0x5E7A0C22, 0x9D4B, 0x4F1E, {0xA6, 0x3C, 0x71, 0x2D, 0x90, 0xB8, 0x44, 0x1F}};

class ProtocolDatabase;
class EventQueue;
class PoolAllocator;
class VariableStore;
class ConsoleDevices;
class FrameBuffer;
class VolumeSet;
class HiiServices;
class ImageSet;
class UsbTablet;

class Machine {
 public:
  struct Options {
    uint32_t screenWidth = 1024;
    uint32_t screenHeight = 768;
    bool withHii = true;                       // install the HII protocols
    bool withConsoles = true;                  // console in/out/err handles on the system table
    bool withGraphics = true;                  // a Graphics Output device on the console-out handle
    bool withTablet = false;                   // a USB tablet (Tablet()), mapped to the screen's size
    efi::Guid driverFile = kDriverFileGuid;    // the name of the driver's file in its volume
    uint64_t memoryBytes = uint64_t{2} << 30;  // installed memory, as the memory map shows it
  };

  Machine();
  explicit Machine(const Options& options);
  ~Machine();  // reports leaked pool blocks and open events as test failures
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  efi::SystemTable* System();
  // A loaded-image handle for the driver under test (LoadedImage installed on it). Its device
  // handle carries DriverVolume() and its file path ends in the file node of DriverFile().
  efi::Handle Image();
  FirmwareVolume& DriverVolume();
  // The driver's own file: tests add the sections the driver reads (it starts with a PE32 and a
  // user-interface section).
  FirmwareFile& DriverFile();
  // Binds vorn::fw to this machine (done by the constructor, undone by the destructor).
  void BindDriver();

  // ---- Time --------------------------------------------------------------------------------
  // The processor's time-stamp counter (hw::ReadTimestampCounter) follows this clock at 3 GHz.
  uint64_t Now100ns() const;
  // Moves the clock, firing timers and their notifications in order at the right priority.
  void Advance(uint64_t duration100ns);
  // Runs test code when the virtual clock reaches now + delay (before timers due at that moment).
  void Schedule(uint64_t delay100ns, std::function<void()> action);
  // Called when the driver waits with no timer armed and nothing scheduled; it may press keys or
  // schedule work and return true. Without it (or when it returns false) such a wait ends the test.
  void OnIdle(std::function<bool()> hook);

  // ---- Faults ------------------------------------------------------------------------------
  // The n-th pool allocation from now (1 = the next) fails with EFI_OUT_OF_RESOURCES.
  void FailAllocation(uint64_t nth);
  // The n-th SetVariable from now fails with the given status.
  void FailVariableWrite(uint64_t nth, efi::Status status = efi::status::kDeviceError);
  // Live pool blocks; the destructor fails the test when blocks the driver took are left.
  size_t LivePoolBlocks() const;
  // Pool blocks allocated before this call are not reported as leaks (what the test set up).
  void ForgiveCurrentPool();
  // Pool blocks and events live now are not reported either: what a driver holds when the
  // machine resets under it is gone, not leaked.
  void ForgiveWhatAResetLeaves();

  // ---- Subsystems ---------------------------------------------------------------------------
  ProtocolDatabase& Protocols();
  EventQueue& Events();
  PoolAllocator& Pool();
  VariableStore& Variables();
  SystemServices& Services();  // clock, resets, status codes, watchdog, connections
  ConsoleDevices& Consoles();
  FrameBuffer& Screen();
  VolumeSet& Volumes();
  ImageSet& Images();   // LoadImage, StartImage, Exit, UnloadImage and the fake images they run
  HiiServices& Hii();   // only with Options::withHii
  UsbTablet& Tablet();  // only with Options::withTablet

  // ---- Protocol shortcuts ---------------------------------------------------------------------
  // Installs an interface on a handle (a new one when *handle is null) with the firmware's own rules.
  efi::Status Install(efi::Handle* handle, const efi::Guid& guid, void* interface);
  efi::Status Uninstall(efi::Handle handle, const efi::Guid& guid, void* interface);
  void* Find(efi::Handle handle, const efi::Guid& guid);

  // ---- Keys ---------------------------------------------------------------------------------
  // Queues a key on the console-in device; SimpleTextInput and SimpleTextInputEx read the same
  // queue. A shift or toggle state given here is marked valid.
  void PressKey(uint16_t scanCode, char16_t character, uint32_t shiftState = 0, uint8_t toggleState = 0);
  void TypeText(const std::u16string& text);

  // ---- Observations -------------------------------------------------------------------------
  const std::vector<ResetRecord>& Resets() const;
  const std::vector<StatusCodeRecord>& StatusCodes() const;
  // Text written to the console-out device, as one string with the screen model's contents.
  std::u16string ConsoleText() const;

  struct State;  // defined in machine.cpp; the HII services attach themselves there

 private:
  void LoadDriverImage();

  std::unique_ptr<State> state_;
};

// The machine a test is running on, for code that must reach it from a firmware callback.
Machine& CurrentMachine();

}  // namespace vorn::testfw
