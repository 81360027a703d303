#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board_settings.h"
#include "board/boot_manager.h"
#include "board/console_control.h"
#include "board/forms/board_forms.h"
#include "board/key_code_input.h"
#include "board/trace_route.h"
#include "board/variable_seeds.h"
#include "platform/hw/hardware.h"
#include "platform/services/firmware.h"
#include "platform/services/status_code.h"
#include "platform/uefi/protocols/console_control.h"
#include "platform/uefi/protocols/flash_update.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/system_services.h"
#include "tests/firmware/variable_store.h"

namespace vorn::board {
namespace {

// Only the debug console is wired; anything else a board test touches is a fault.
class DebugConsole final : public hw::Hardware {
 public:
  std::string text;
  void Out8(uint16_t port, uint8_t value) override {
    ASSERT_EQ(port, kDebugConsolePort);
    text.push_back(char(value));
  }
  uint8_t In8(uint16_t) override { return Unexpected(); }
  uint32_t In32(uint16_t) override { return Unexpected(); }
  void Out32(uint16_t, uint32_t) override { Unexpected(); }
  uint64_t ReadMsr(uint32_t) override { return Unexpected(); }
  void WriteMsr(uint32_t, uint64_t) override { Unexpected(); }
  uint8_t MmioRead8(uint64_t) override { return Unexpected(); }
  uint32_t MmioRead32(uint64_t) override { return Unexpected(); }
  void MmioWrite8(uint64_t, uint8_t) override { Unexpected(); }
  void MmioWrite32(uint64_t, uint32_t) override { Unexpected(); }

 private:
  static uint8_t Unexpected() {
    ADD_FAILURE() << "the board touched hardware other than the debug console";
    return 0;
  }
};

// A status code router that keeps the one listener registered with it.
struct Router {
  efi::RscHandlerProtocol protocol{Register, Unregister};
  static inline efi::RscHandlerCallback listener = nullptr;
  static inline efi::Tpl listenerTpl = 0;
  static efi::Status EFIAPI Register(efi::RscHandlerCallback callback, efi::Tpl tpl) {
    listener = callback;
    listenerTpl = tpl;
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI Unregister(efi::RscHandlerCallback callback) {
    if (callback != listener) return efi::status::kInvalidParameter;
    listener = nullptr;
    return efi::status::kSuccess;
  }
};

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = hw::Install(&console); }
  void TearDown() override { hw::Install(previous_); }

  void InstallRouter(Router& router) {
    efi::Handle handle = nullptr;
    ASSERT_EQ(machine.Install(&handle, efi::kRscHandlerProtocolGuid, &router.protocol), efi::status::kSuccess);
  }

  void RemoveFirmwareStatusCodeProtocol() {
    auto handles = fw::LocateHandles(efi::kStatusCodeRuntimeProtocolGuid).value();
    ASSERT_EQ(machine.Uninstall(handles[0], efi::kStatusCodeRuntimeProtocolGuid,
                                machine.Find(handles[0], efi::kStatusCodeRuntimeProtocolGuid)),
              efi::status::kSuccess);
  }

  testfw::Machine machine;
  DebugConsole console;

 private:
  hw::Hardware* previous_ = nullptr;
};

TEST_F(BoardTest, TraceTextsReachTheDebugConsoleThroughTheRouterWhileTheRouteLives) {
  Router router;
  InstallRouter(router);
  {
    const auto route = RouteTraceToDebugConsole();
    ASSERT_TRUE(route);
    ASSERT_NE(Router::listener, nullptr);
    EXPECT_EQ(Router::listenerTpl, efi::tpl::kHighLevel);  // called at once, while the text lives
    console.text.clear();

    auto message = DebugStringData("vorn: one\n");
    Router::listener(efi::status_code::kDebugCode, efi::status_code::kSoftwareUnspecified, 0, nullptr, &message.header);
    Router::listener(efi::status_code::kProgressCode, 0x03051001, 0, nullptr, nullptr);
    EXPECT_EQ(console.text, "vorn: one\n");
  }
  // The board's image is unloaded when it returns: the router must not call into it any more.
  EXPECT_EQ(Router::listener, nullptr);
}

TEST_F(BoardTest, WithoutARouterTheBoardServesStatusCodesItselfWhileTheRouteLives) {
  RemoveFirmwareStatusCodeProtocol();
  {
    const auto route = RouteTraceToDebugConsole();
    ASSERT_TRUE(route);
    console.text.clear();
    ASSERT_TRUE(ReportDebugText("vorn: two\n"));
    EXPECT_EQ(console.text, "vorn: two\n");
  }
  EXPECT_EQ(ReportDebugText("vorn: gone\n").status(), efi::status::kNotFound);
}

// What the firmware does at ExitBootServices: every notification of the group runs.
void EFIAPI Nothing(efi::Event, void*) {}
void SignalExitBootServices() {
  auto exit = fw::CreateEventInGroup(efi::event_type::kNotifySignal, efi::tpl::kCallback, Nothing,
                                     efi::kEventGroupExitBootServicesGuid);
  ASSERT_TRUE(exit);
  ASSERT_EQ(fw::Boot().SignalEvent(exit->get()), efi::status::kSuccess);
}

// The operating system reports status codes too (SetVirtualAddressMap does): the router must not call the
// board's code, which lived in boot-services memory, once the firmware has handed over.
TEST_F(BoardTest, TheRouterStopsCallingTheBoardWhenBootServicesEnd) {
  Router router;
  InstallRouter(router);
  const auto route = RouteTraceToDebugConsole();
  ASSERT_TRUE(route);
  ASSERT_NE(Router::listener, nullptr);
  SignalExitBootServices();
  EXPECT_EQ(Router::listener, nullptr) << "the listener is unregistered while the route still lives";
}

TEST_F(BoardTest, TheBoardsOwnStatusCodeProtocolGoesWhenBootServicesEnd) {
  RemoveFirmwareStatusCodeProtocol();
  const auto route = RouteTraceToDebugConsole();
  ASSERT_TRUE(route);
  ASSERT_TRUE(ReportDebugText("vorn: before\n"));
  SignalExitBootServices();
  EXPECT_EQ(ReportDebugText("vorn: after\n").status(), efi::status::kNotFound);
  EXPECT_FALSE(fw::LocateProtocolRaw(efi::kStatusCodeRuntimeProtocolGuid));
}

TEST_F(BoardTest, AStatusCodeProtocolWithoutARouterCannotBeListenedTo) {
  EXPECT_EQ(RouteTraceToDebugConsole().status(), efi::status::kAlreadyStarted);
  ASSERT_TRUE(ReportDebugText("lost\n"));
  EXPECT_EQ(console.text.find("lost"), std::string::npos);
}

TEST_F(BoardTest, StopsTheWatchdogAndConnectsEveryHandleRecursively) {
  ASSERT_EQ(fw::Boot().SetWatchdogTimer(300, 0, 0, nullptr), efi::status::kSuccess);
  ASSERT_TRUE(StopWatchdog());
  EXPECT_FALSE(machine.Services().Watchdog());

  ConnectAllControllers();
  uintptr_t count = 0;
  efi::Handle* handles = nullptr;
  ASSERT_EQ(fw::Boot().LocateHandleBuffer(efi::LocateSearchType::AllHandles, nullptr, nullptr, &count, &handles),
            efi::status::kSuccess);
  fw::HandleBuffer all(handles, count);
  ASSERT_EQ(machine.Services().Connections().size(), all.size());
  for (const auto& connection : machine.Services().Connections()) EXPECT_TRUE(connection.recursive);
}

TEST_F(BoardTest, KeyCodeInputOnTheConsoleGivesEachKeyWithItsStateWhileItsOwnerLives) {
  const efi::Handle console = fw::System().consoleInHandle;
  {
    const auto input = KeyCodeInput::Install();
    ASSERT_TRUE(input);
    auto* keys = fw::HandleProtocol<efi::KeyCodeInputProtocol>(console, efi::kKeyCodeInputProtocolGuid).value();
    efi::KeyCodeRecord record{};
    EXPECT_EQ(keys->ReadKey(keys, &record), efi::status::kNotReady);
    EXPECT_EQ(fw::Boot().CheckEvent(keys->waitForKey), efi::status::kNotReady);

    const uint32_t shift = efi::shift_state::kValid | efi::shift_state::kLeftShift;
    machine.PressKey(efi::scan::kF2, 0, shift, efi::toggle_state::kValid | efi::toggle_state::kExposed);
    EXPECT_EQ(fw::Boot().CheckEvent(keys->waitForKey), efi::status::kSuccess);
    ASSERT_EQ(keys->ReadKey(keys, &record), efi::status::kSuccess);
    EXPECT_EQ(record.key.scanCode, efi::scan::kF2);
    EXPECT_EQ(record.shiftState, shift);
    EXPECT_EQ(record.toggleState, efi::toggle_state::kValid | efi::toggle_state::kExposed);
    EXPECT_EQ(record.keyCode, kUnknownKeyPosition);
    EXPECT_EQ(keys->ReadKey(keys, &record), efi::status::kNotReady);
  }
  EXPECT_EQ(fw::HandleProtocolRaw(console, efi::kKeyCodeInputProtocolGuid).status(), efi::status::kUnsupported);
}

constexpr efi::Guid kVendor = {0x11111111, 0x2222, 0x3333, {4, 4, 5, 5, 6, 6, 7, 7}};
constexpr uint32_t kNvBs = efi::variable_attribute::kNonVolatile | efi::variable_attribute::kBootServiceAccess;
const uint8_t kOne[] = {1};
const uint8_t kTwo[] = {2, 2};

TEST_F(BoardTest, SeedsOnlyVariablesThatAreAbsent) {
  machine.Variables().Seed(u"Kept", kVendor, kNvBs, {9});
  const VariableSeed seeds[] = {{u"Kept", kVendor, kNvBs, kOne}, {u"Made", kVendor, kNvBs, kTwo}};
  ASSERT_TRUE(SeedVariables(seeds));
  EXPECT_EQ(machine.Variables().Read(u"Kept", kVendor), std::vector<uint8_t>{9});
  EXPECT_EQ(machine.Variables().Read(u"Made", kVendor), (std::vector<uint8_t>{2, 2}));
  EXPECT_EQ(machine.Variables().AttributesOf(u"Made", kVendor), kNvBs);

  machine.Variables().Erase(u"Made", kVendor);
  machine.FailVariableWrite(1, efi::status::kOutOfResources);
  EXPECT_EQ(SeedVariables(seeds).status(), efi::status::kOutOfResources);
}

TEST_F(BoardTest, SeedsWhatTheSetupDriverReadsOfTheBoard) {
  ASSERT_TRUE(SeedVariables());
  const auto timeout = machine.Variables().Read(u"BootTimeout", kBootTimeoutGuid);
  EXPECT_EQ(timeout, (std::vector<uint8_t>{kBootTimeoutSeconds, 0}));
  const auto engine = machine.Variables().Read(u"ZOLWVKSetup", kEngineVariableGuid);
  ASSERT_TRUE(engine && engine->size() == kEngineVariableSize);
  EXPECT_TRUE((*engine)[kQuietBootModeByte] == 1 || (*engine)[kQuietBootModeByte] == 2);
  const auto items = machine.Variables().Read(u"SIBoardItemControl", kBoardItemControlGuid);
  ASSERT_TRUE(items && items->size() == kBoardItemControlSize);
  EXPECT_NE((*items)[kPostPromptByte], 0) << "the POST prompt stays";
  // The internet update finds the network stack on and no restart question pending.
  EXPECT_NE((*items)[kNetworkUpdateItemByte], 0);
  const auto stack = machine.Variables().Read(u"NetworkStackVar", kNetworkStackGuid);
  ASSERT_TRUE(stack && stack->size() == kNetworkStackSize);
  EXPECT_EQ((*stack)[kNetworkStackEnabledByte], 1);
  const auto setup = machine.Variables().Read(kSetupVariableName, kSetupVariableGuid);
  ASSERT_TRUE(setup && setup->size() == kSetupVariableSize);
  EXPECT_NE((*setup)[kCsmPolicyChoiceByte], 0);
}

TEST_F(BoardTest, ConsoleControlRemembersTheScreenModeAskedFor) {
  ASSERT_TRUE(ConsoleControlInstall());
  auto* control = fw::LocateProtocol<efi::ConsoleControlProtocol>(efi::kConsoleControlProtocolGuid).value();
  efi::ConsoleControlScreenMode mode{};
  ASSERT_EQ(control->SetMode(control, efi::ConsoleControlScreenMode::Graphics), efi::status::kSuccess);
  ASSERT_EQ(control->GetMode(control, &mode, nullptr, nullptr), efi::status::kSuccess);
  EXPECT_EQ(mode, efi::ConsoleControlScreenMode::Graphics);
  EXPECT_EQ(control->SetMode(control, efi::ConsoleControlScreenMode(7)), efi::status::kUnsupported);
  // The flash tool's notice shares the GUID and arrives as member 2: it locks no input and leaves
  // the mode as it was.
  auto* notify = fw::LocateProtocol<efi::FlashNotifyProtocol>(efi::kFlashNotifyProtocolGuid).value();
  EXPECT_EQ(notify->Notify(notify, u"VornJxFlash"), efi::status::kUnsupported);
  efi::Boolean locked = true;
  ASSERT_EQ(control->GetMode(control, &mode, nullptr, &locked), efi::status::kSuccess);
  EXPECT_FALSE(locked);
  EXPECT_EQ(mode, efi::ConsoleControlScreenMode::Graphics);
  control->SetMode(control, efi::ConsoleControlScreenMode::Text);
}

// A DXE services table whose volume services record what the board hands them.
struct DxeServices {
  efi::DxeServicesTable table{};
  static inline const void* volume = nullptr;
  static inline uintptr_t volumeSize = 0;
  static inline int dispatches = 0;
  static inline efi::Status verdict = efi::status::kSuccess;
  static efi::Status EFIAPI Process(const void* header, uintptr_t size, efi::Handle* handle) {
    volume = header;
    volumeSize = size;
    *handle = &volume;
    return verdict;
  }
  static efi::Status EFIAPI Dispatch() {
    ++dispatches;
    return efi::status::kSuccess;
  }
  DxeServices() {
    table.ProcessFirmwareVolume = Process;
    table.Dispatch = Dispatch;
  }
};

TEST_F(BoardTest, HandsACopyOfTheVolumeToTheDxeServicesAndDispatches) {
  const std::vector<uint8_t> volume(5000, 0xA5);
  EXPECT_EQ(DispatchVolume(volume).status(), efi::status::kNotFound);  // no DXE services

  DxeServices dxe;
  ASSERT_EQ(fw::Boot().InstallConfigurationTable(&efi::kDxeServicesTableGuid, &dxe.table), efi::status::kSuccess);
  EXPECT_EQ(DispatchVolume({}).status(), efi::status::kNotFound);
  ASSERT_TRUE(DispatchVolume(volume));
  EXPECT_EQ(DxeServices::dispatches, 1);
  ASSERT_EQ(DxeServices::volumeSize, volume.size());
  EXPECT_NE(DxeServices::volume, volume.data());  // the volume outlives the board's image
  EXPECT_EQ(std::vector<uint8_t>(static_cast<const uint8_t*>(DxeServices::volume),
                                 static_cast<const uint8_t*>(DxeServices::volume) + volume.size()),
            volume);
  fw::Boot().FreePages(reinterpret_cast<uintptr_t>(DxeServices::volume), 2);
}

TEST_F(BoardTest, AVolumeTheDxeServicesRefuseIsNotDispatchedAndItsCopyIsFreed) {
  DxeServices dxe;
  DxeServices::verdict = efi::status::kVolumeCorrupted;
  DxeServices::dispatches = 0;
  ASSERT_EQ(fw::Boot().InstallConfigurationTable(&efi::kDxeServicesTableGuid, &dxe.table), efi::status::kSuccess);
  EXPECT_EQ(DispatchVolume(std::vector<uint8_t>(100, 1)).status(), efi::status::kVolumeCorrupted);
  EXPECT_EQ(DxeServices::dispatches, 0);
  DxeServices::verdict = efi::status::kSuccess;
  // The machine reports the copy's pages as leaked if they were kept.
}

}  // namespace
}  // namespace vorn::board
