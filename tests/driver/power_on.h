// One power-on of the reference board on the in-memory firmware, as the emulator runs it: the
// board's application readies the machine and hands the setup driver's volume to the DXE
// services, whose dispatch starts the driver's entry; the board then hands POST over. A script
// gives keys on the virtual clock. A reset or the boot of the disk's target ends the run, as
// neither returns on a real machine; the non-volatile variables carry over to the next power-on.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "core/boot/boot_options.h"
#include "core/boot/key_options.h"
#include "core/entry/engine_entry.h"
#include "core/hii/hii_protocols.h"
#include "core/hooks/hook_table.h"
#include "core/post/post_flow.h"
#include "core/post/post_neighbours.h"
#include "core/setup_data/records.h"
#include "core/setup_data/setup_data.h"
#include "core/trace/trace.h"
#include "core/variables/var_cache_state.h"
#include "pages/front/front_links.h"
#include "pages/front/gui_fonts.h"
#include "platform/runtime/image_main.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/misc.h"
#include "platform/uefi/setup_variables.h"
#include "tests/core/engine_rig.h"
#include "tests/firmware/collation.h"
#include "tests/firmware/device_paths.h"
#include "tests/firmware/fault.h"
#include "tests/firmware/images.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/pool_allocator.h"
#include "tests/firmware/simulated_hardware.h"
#include "tests/firmware/system_services.h"
#include "tests/firmware/variable_store.h"
#include "tests/firmware/volume_set.h"
#include "toolkit/app/application.h"

namespace vorn::driver::test {

using engine::rig::Bytes8;
using engine::rig::ReadGenerated;
using Variables = std::vector<testfw::VariableStore::Variable>;

inline constexpr const efi::Guid& kSetupVariableGuid = efi::kSetupVariableGuid;
inline constexpr uint32_t kNvBsRt = 7;
inline constexpr uint32_t kNonVolatile = 1;
inline constexpr uint16_t kResetControlPort = 0xCF9;
inline constexpr uint64_t kTick = fw::Milliseconds(50);
// A road that takes longer than this on the virtual clock hangs.
inline constexpr uint64_t kRoadBound = fw::Milliseconds(60 * 1000);

// The DXE services the board hands its volume to: the dispatch starts the setup driver.
struct DxeServices {
  efi::DxeServicesTable table{};
  static inline void* volume = nullptr;
  static inline uintptr_t volumeSize = 0;
  static inline efi::Status driverStatus = efi::status::kNotStarted;

  static efi::Status EFIAPI Process(const void* header, uintptr_t size, efi::Handle* handle) {
    volume = const_cast<void*>(header);
    volumeSize = size;
    *handle = &volume;
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI Dispatch() {
    testfw::Machine& machine = testfw::CurrentMachine();
    driverStatus = VornDriverMain(machine.Image(), machine.System());
    return efi::status::kSuccess;
  }
  DxeServices() {
    volume = nullptr;
    driverStatus = efi::status::kNotStarted;
    table.ProcessFirmwareVolume = Process;
    table.Dispatch = Dispatch;
  }
};

// A reset does not return: the run of the board's application ends where the driver asked for
// it. One asked for while the front end runs (the flash utility's, the update check's) returns on
// the host: the front end is asked to end its run and give back what it holds, and the reset or
// boot that follows ends the run.
struct PowerCut {};
using ResetFunction = decltype(efi::RuntimeServices::ResetSystem);
inline ResetFunction firmwareReset = nullptr;
inline void EFIAPI ResetAndStop(efi::ResetType type, efi::Status status, uintptr_t size, const void* data) {
  firmwareReset(type, status, size, data);
  if (toolkit::CApplication::Exists()) {
    toolkit::CApplication::Instance().RequestQuit();
    return;
  }
  throw PowerCut{};
}

// The driver's state, let go as its unload would: the next power-on loads it afresh.
inline void ForgetTheDriver() {
  engine::EngineRelease();
  engine::PostFlowRelease();
  engine::EngineBootOptions() = engine::BootOptionTables{};
  engine::EngineKeyOptions().clear();
  engine::VarCacheRelease();
  engine::EngineSetupData().Release();
  engine::ResetHiiState();
  engine::InstallHookTable({});
  // The links chain the screens' releases: a driver loaded afresh starts them from nothing.
  pages::FrontLinks() = pages::FrontEndLinks{};
}

// One power-on of the reference board with the driver in its volume, on the NVRAM a power-off
// left, and the script of keys a user gives it.
class PowerOn {
 public:
  explicit PowerOn(const Variables& nvram) : machine(testfw::Machine::Options{.withTablet = true}) {
    hardware.SetPort(kResetControlPort, 0);
    for (const auto& variable : nvram)
      machine.Variables().Seed(variable.name, variable.vendor, variable.attributes, variable.data);
    machine.DriverFile().AddSection(efi::section_type::kFreeformSubtypeGuid, SetupDataSection());
    for (const efi::Guid& font : pages::kGuiFontFiles)
      machine.DriverVolume().AddFile(font).AddSection(efi::section_type::kRaw, ReadGenerated("fonts/gui.ttf"));
    strings = ReadGenerated("resources/strings.hpk");
    efi::Handle image = machine.Image();
    machine.Install(&image, efi::kHiiPackageListProtocolGuid, strings.data());
    BootableDisk(nvram.empty());
    EXPECT_EQ(fw::Boot().InstallConfigurationTable(&efi::kDxeServicesTableGuid, &dxe.table), efi::status::kSuccess);
    firmwareReset = machine.System()->runtimeServices->ResetSystem;
    machine.System()->runtimeServices->ResetSystem = ResetAndStop;
    machine.ForgiveCurrentPool();
  }
  ~PowerOn() {
    if (DxeServices::volume != nullptr)
      fw::Boot().FreePages(reinterpret_cast<uintptr_t>(DxeServices::volume), (DxeServices::volumeSize + 4095) / 4096);
    ForgetTheDriver();
  }

  // The board's application to its end, with `script` given every tick of the clock until it
  // says it is done.
  efi::Status Run(std::function<bool(PowerOn&)> script) {
    Tick(std::move(script));
    try {
      return VornApplicationMain(machine.Image(), machine.System());
    } catch (const PowerCut&) {
      machine.ForgiveWhatAResetLeaves();
      return efi::status::kAborted;
    }
  }

  // What the power-off leaves: the non-volatile variables.
  Variables Off() {
    Variables kept;
    for (const auto& variable : machine.Variables().All())
      if ((variable.attributes & kNonVolatile) != 0) kept.push_back(variable);
    return kept;
  }

  // The debug lines so far, from line `since`.
  std::vector<std::string> Trace() const {
    std::vector<std::string> lines;
    for (const auto& record : machine.StatusCodes())
      if (record.type == efi::status_code::kDebugCode && record.data.size() > offsetof(engine::TraceRecord, message))
        lines.emplace_back(reinterpret_cast<const char*>(record.data.data() + offsetof(engine::TraceRecord, message)));
    return lines;
  }
  // The first line from line `since` on that matches, and its first group; -1 when none does.
  int Find(const std::string& pattern, int since = 0, std::string* group = nullptr) const {
    const std::regex expression(pattern);
    const auto lines = Trace();
    for (int i = since; i < int(lines.size()); ++i) {
      std::smatch found;
      if (std::regex_search(lines[i], found, expression)) {
        if (group != nullptr) *group = found.size() > 1 ? found[1].str() : std::string();
        return i;
      }
    }
    return -1;
  }

  std::optional<Bytes8> Setup() { return machine.Variables().Read(u"Setup", kSetupVariableGuid); }
  std::vector<uint16_t> BootOrder() {
    const Bytes8 raw = machine.Variables().Read(u"BootOrder", efi::kGlobalVariableGuid).value_or(Bytes8{});
    std::vector<uint16_t> order(raw.size() / 2);
    std::memcpy(order.data(), raw.data(), order.size() * 2);
    return order;
  }
  bool Booted() const { return booted; }

  testfw::Machine machine;
  testfw::SimulatedHardware hardware;
  testfw::UnicodeCollation collation{machine};
  DxeServices dxe;
  Bytes8 strings;
  bool booted = false;
  uint64_t bound = kRoadBound;  // on the virtual clock, from power-on

 private:
  static Bytes8 SetupDataSection() {
    const Bytes8 blob = ReadGenerated("setup/board.setup");
    Bytes8 section(sizeof(engine::kSetupDataSectionGuid));
    std::memcpy(section.data(), &engine::kSetupDataSectionGuid, sizeof engine::kSetupDataSectionGuid);
    section.insert(section.end(), blob.begin(), blob.end());
    return section;
  }

  // The disk with the boot target, Boot0001 first in the order on a fresh machine.
  void BootableDisk(bool fresh) {
    const testfw::DevicePathBytes disk = testfw::Path({testfw::PciNode(3, 0)});
    machine.Volumes()
        .AddFileSystem(u"DISK", disk)
        .WriteFile(u"\\EFI\\target.efi",
                   machine.Images().Register("target", [this](efi::Handle, efi::SystemTable*) -> efi::Status {
                     // The system it starts runs on; the driver never hears of it again.
                     // Started from setup (its boot menu), it comes back, as the emulator's
                     // target does.
                     booted = true;
                     if (toolkit::CApplication::Exists()) return efi::status::kSuccess;
                     throw PowerCut{};
                   }));
    if (!fresh) return;
    machine.Variables().Seed(u"Boot0001", efi::kGlobalVariableGuid, kNvBsRt, testfw::DiskBootOption());
    machine.Variables().Seed(u"BootOrder", efi::kGlobalVariableGuid, kNvBsRt, {1, 0});
  }

  [[noreturn]] void Hang() {
    std::string last;
    const auto lines = Trace();
    for (size_t i = lines.size() > 8 ? lines.size() - 8 : 0; i < lines.size(); ++i) last += lines[i];
    testfw::Halt("the road did not end; its last lines:\n" + last);
  }
  void Tick(std::function<bool(PowerOn&)> script) {
    machine.Schedule(kTick, [this, script = std::move(script)]() mutable {
      if (machine.Now100ns() > bound) Hang();
      if (script != nullptr && script(*this)) script = nullptr;
      Tick(std::move(script));
    });
  }
};

}  // namespace vorn::driver::test
