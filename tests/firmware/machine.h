// The in-memory firmware: one simulated computer for host tests. It hands the driver a real
// system table whose services keep handles, protocols, events, pool, variables, consoles, a frame
// buffer, firmware volumes and file systems in memory, on a virtual clock that only moves in Stall,
// waits and explicit Advance calls. It is as strict as real firmware: task-priority rules, the
// buffer-size protocol, pool checks and a leak report, and it can fail the n-th allocation or write.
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

namespace vorn::testfw {

class ProtocolDatabase;
class EventQueue;
class PoolAllocator;
class VariableStore;
class ConsoleDevices;
class FrameBuffer;
class VolumeSet;
class HiiServices;

// A recorded ResetSystem call; the machine does not restart by itself.
struct ResetRecord {
  efi::ResetType type;
  efi::Status status;
};

struct StatusCodeRecord {
  uint32_t type;
  uint32_t value;
  std::vector<uint8_t> data;  // the data header and its payload, copied
};

class Machine {
 public:
  struct Options {
    uint32_t screenWidth = 1024;
    uint32_t screenHeight = 768;
    bool withHii = true;       // install the HII protocols
    bool withConsoles = true;  // console in/out/err handles on the system table
    bool withGraphics = true;  // a Graphics Output device on the console-out handle
  };

  Machine();
  explicit Machine(const Options& options);
  ~Machine();  // reports leaked pool blocks and open events as test failures
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  efi::SystemTable* System();
  // A loaded-image handle for the driver under test (LoadedImage installed on it).
  efi::Handle Image();
  // Binds vorn::fw to this machine (done by the constructor, undone by the destructor).
  void BindDriver();

  // ---- Time --------------------------------------------------------------------------------
  uint64_t Now100ns() const;
  // Moves the clock, firing timers and their notifications in order at the right priority.
  void Advance(uint64_t duration100ns);

  // ---- Faults ------------------------------------------------------------------------------
  // The n-th pool allocation from now (1 = the next) fails with EFI_OUT_OF_RESOURCES.
  void FailAllocation(uint64_t nth);
  // The n-th SetVariable from now fails with the given status.
  void FailVariableWrite(uint64_t nth, efi::Status status = efi::status::kDeviceError);
  // Live pool blocks; the destructor fails the test when blocks the driver took are left.
  size_t LivePoolBlocks() const;
  // Pool blocks allocated before this call are not reported as leaks (blocks the machine hands out).
  void ForgiveCurrentPool();

  // ---- Subsystems ---------------------------------------------------------------------------
  ProtocolDatabase& Protocols();
  EventQueue& Events();
  PoolAllocator& Pool();
  VariableStore& Variables();
  ConsoleDevices& Consoles();
  FrameBuffer& Screen();
  VolumeSet& Volumes();
  HiiServices& Hii();  // only with Options::withHii

  // ---- Protocol shortcuts ---------------------------------------------------------------------
  // Installs an interface on a handle (a new one when *handle is null) with the firmware's own rules.
  efi::Status Install(efi::Handle* handle, const efi::Guid& guid, void* interface);
  efi::Status Uninstall(efi::Handle handle, const efi::Guid& guid, void* interface);
  void* Find(efi::Handle handle, const efi::Guid& guid);

  // ---- Keys ---------------------------------------------------------------------------------
  // Queues a key on the console-in device (plain, extended and key-code reads see it).
  void PressKey(uint16_t scanCode, char16_t character, uint32_t shiftState = 0, uint8_t toggleState = 0);
  void TypeText(const std::u16string& text);

  // ---- Observations -------------------------------------------------------------------------
  const std::vector<ResetRecord>& Resets() const;
  const std::vector<StatusCodeRecord>& StatusCodes() const;
  // Text written to the console-out device, as one string with the screen model's contents.
  std::u16string ConsoleText() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The machine a test is running on, for code that must reach it from a firmware callback.
Machine& CurrentMachine();

}  // namespace vorn::testfw
