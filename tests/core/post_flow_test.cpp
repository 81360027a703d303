// The POST flow on the in-memory firmware: the driver entry, the board's hand-over through slot 0,
// the POST screen, the keys of the POST wait, and what the flow boots or enters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/boot/boot_device.h"
#include "core/boot/boot_options.h"
#include "core/boot/key_options.h"
#include "core/entry/engine_entry.h"
#include "core/hii/hii_protocols.h"
#include "core/hooks/hook_table.h"
#include "core/input/key_read.h"
#include "core/links/form_engine.h"
#include "core/logo/post_logos.h"
#include "core/post/boot_flow.h"
#include "core/post/key_poll.h"
#include "core/post/post_flow.h"
#include "core/post/post_links.h"
#include "core/post/post_neighbours.h"
#include "core/post/post_run.h"
#include "core/post/post_screen.h"
#include "core/post/post_services.h"
#include "core/save/legacy_order_save.h"
#include "core/screen/post_messages.h"
#include "core/screen/screen_buffer.h"
#include "core/setup_data/setup_data.h"
#include "core/trace/trace.h"
#include "core/variables/var_cache_state.h"
#include "platform/uefi/protocols/firmware_volume.h"
#include "platform/uefi/protocols/misc.h"
#include "platform/uefi/setup_variables.h"
#include "resources/string_tokens.h"
#include "tests/firmware/console_devices.h"
#include "tests/firmware/device_paths.h"
#include "tests/firmware/file_system.h"
#include "tests/firmware/frame_buffer.h"
#include "tests/firmware/hii/hii_services.h"
#include "tests/firmware/hii/packages.h"
#include "tests/firmware/images.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/text_screen.h"
#include "tests/firmware/variable_store.h"
#include "tests/firmware/volume_set.h"

namespace vorn::engine {
namespace {

using Bytes8 = std::vector<uint8_t>;
using testfw::Machine;

constexpr uint32_t kNvBsRt = efi::variable_attribute::kNonVolatile | efi::variable_attribute::kBootServiceAccess |
                             efi::variable_attribute::kRuntimeAccess;
constexpr uint32_t kBs = efi::variable_attribute::kBootServiceAccess;
constexpr const efi::Guid& kEngineVariableGuid = efi::kEngineSetupVariableGuid;
constexpr const efi::Guid& kTimeoutGuid = efi::kBootTimeoutVariableGuid;
constexpr size_t kEngineVariableSize = 81;
constexpr uint64_t kSecond = 10'000'000;
constexpr char16_t kPrompt[] = u"Please press DEL or F2 to enter UEFI BIOS setting";

Bytes8 ReadGenerated(const std::string& name) {
  std::ifstream in(std::string(VORN_GENERATED_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bytes8 SetupDataSection() {
  const Bytes8 blob = ReadGenerated("setup/board.setup");
  Bytes8 out(sizeof kSetupDataSectionGuid);
  std::memcpy(out.data(), &kSetupDataSectionGuid, sizeof kSetupDataSectionGuid);
  out.insert(out.end(), blob.begin(), blob.end());
  return out;
}

// What the tests observe through the links and hooks; cleared with each rig.
struct Seen {
  int displayRuns = 0;
  PostStatus statusInSetup = PostStatus::Entry;
  int logoRuns = 0;
  efi::Tpl passwordTpl = 0;
  efi::Status passwordKey = status::kSuccess;
  bool realLogo = false;  // the logo hook runs the engine's own quiet-boot logo
};
Seen seen;

void LogoHook() {
  ++seen.logoRuns;
  if (seen.realLogo) return QuietLogoShow();
  // The logo's prompt, as the logo code writes it beneath the logo.
  EnginePostServices().table.PostDrawTextImage(kPrompt, 0, 60, 5, 0x00989898, 0);
}
uint64_t PasswordHook() {
  seen.passwordTpl = fw::CurrentTpl();
  // A prompt reads its keys here, inside the console notification.
  seen.passwordKey = KeyEventWait(fw::System().conIn->waitForKey, fw::Milliseconds(100)).status();
  return 0;
}

constexpr HookHandler kEngineInit[] = {EngineInitDefault};
constexpr HookHandler kKeyPoll[] = {PostKeyPollHook};
constexpr HookHandler kLogo[] = {LogoHook};
constexpr HookHandler kPassword[] = {PasswordHook};
constexpr HookHandler kBootBefore[] = {SetupTimerCancel};
constexpr HookEntry kHooks[] = {
    {HookId::HOOK_POST_LOGO, kLogo},
    {HookId::HOOK_POST_PASSWORD, kPassword},
    {HookId::HOOK_ENGINE_INIT, kEngineInit},
    {HookId::HOOK_POST_KEY_POLL, kKeyPoll},
    {HookId::HOOK_EFI_BOOT_BEFORE, kBootBefore},
};

// Console Control as the board installs it: it remembers the mode asked for.
struct ConsoleControl {
  efi::ConsoleControlProtocol protocol{GetMode, SetMode, nullptr};
  static inline efi::ConsoleControlScreenMode mode = efi::ConsoleControlScreenMode::Text;
  static inline int graphicsRequests = 0;
  static efi::Status EFIAPI GetMode(efi::ConsoleControlProtocol*, efi::ConsoleControlScreenMode* out, efi::Boolean*,
                                    efi::Boolean*) {
    *out = mode;
    return status::kSuccess;
  }
  static efi::Status EFIAPI SetMode(efi::ConsoleControlProtocol*, efi::ConsoleControlScreenMode wanted) {
    mode = wanted;
    if (wanted == efi::ConsoleControlScreenMode::Graphics) ++graphicsRequests;
    return status::kSuccess;
  }
};

// One machine with the reference board's part of the POST flow: the setup data, a device path on
// the console-out handle, Console Control, the engine's strings, the time-out and a bootable disk.
struct PostRig {
  explicit PostRig(Machine::Options options = {}) : machine(options) {
    seen = {};
    ConsoleControl::mode = efi::ConsoleControlScreenMode::Text;
    ConsoleControl::graphicsRequests = 0;
    InstallHookTable(kHooks);
    machine.DriverFile().AddSection(efi::section_type::kFreeformSubtypeGuid, SetupDataSection());
    efi::Handle out = machine.Consoles().OutHandle();
    machine.Install(&out, efi::kDevicePathProtocolGuid, consolePath.data());
    efi::Handle collation = nullptr;
    machine.Install(&collation, efi::kUnicodeCollation2ProtocolGuid, &collationProtocol);
    strings = testfw::PackageListBuilder(strings::kPackageListGuid)
                  .Strings({{"en-US",
                             {{strings::kLanguageName, u"English"},
                              {strings::kNoBootOption, u"No option to boot to."},
                              {strings::kEnteringBootMenu, u"Entering Boot Menu..."}}}})
                  .Build();
    efi::Handle image = machine.Image();
    machine.Install(&image, efi::kHiiPackageListProtocolGuid, strings.data());
    machine.Variables().Seed(u"PlatformLang", efi::kGlobalVariableGuid, kNvBsRt, {'e', 'n', '-', 'U', 'S', 0});
    Timeout(3);
  }
  ~PostRig() {
    EngineRelease();
    PostFlowRelease();
    BootStateRelease();
    EngineBootOptions() = BootOptionTables{};
    EngineKeyOptions().clear();
    VarCacheRelease();
    EngineSetupData().Release();
    ResetHiiState();
    InstallHookTable({});
  }

  void Timeout(uint16_t seconds) {
    machine.Variables().Seed(u"BootTimeout", kTimeoutGuid, kNvBsRt, {uint8_t(seconds), uint8_t(seconds >> 8)});
  }
  // The engine's own variable with its quiet-boot mode byte; `size` may leave the byte out.
  void QuietBoot(uint8_t mode, size_t size = kEngineVariableSize) {
    Bytes8 value(size, 0);
    if (size == kEngineVariableSize) value.back() = mode;
    machine.Variables().Seed(u"ZOLWVKSetup", kEngineVariableGuid, kNvBsRt, value);
  }
  void ConsoleControlInstall() {
    efi::Handle handle = nullptr;
    machine.Install(&handle, efi::kConsoleControlProtocolGuid, &consoleControl.protocol);
  }
  // Boot0001 on a disk that holds an image named "target", first in BootOrder.
  void BootableDisk() {
    const testfw::DevicePathBytes disk = testfw::Path({testfw::PciNode(3, 0)});
    machine.Volumes()
        .AddFileSystem(u"DISK", disk)
        .WriteFile(u"\\EFI\\target.efi", machine.Images().Register("target", [this](efi::Handle, efi::SystemTable*) {
          bootedAt = machine.Now100ns();
          return status::kSuccess;
        }));
    machine.Variables().Seed(u"Boot0001", efi::kGlobalVariableGuid, kNvBsRt, testfw::DiskBootOption());
    machine.Variables().Seed(u"BootOrder", efi::kGlobalVariableGuid, kNvBsRt, {1, 0});
  }
  // Setup runs: the display is linked in and returns at once. Only the first run returns as the
  // user leaving setup would; a later one fails, as a setup that resets the machine never returns.
  void SetupDisplay() {
    EnginePostLinks().formDisplayRun = [] {
      if (++seen.displayRuns == 1) seen.statusInSetup = EnginePostFlow().status;
      return seen.displayRuns == 1 ? status::kSuccess : status::kAborted;
    };
  }

  efi::Status Enter() { return EngineEntry(machine.Image(), machine.System()); }
  // The board hands the boot over through the installed POST services.
  efi::Status RunToBoot() {
    auto services = fw::LocateProtocol<efi::PostServicesProtocol>(efi::kPostServicesProtocolGuid);
    EXPECT_TRUE(services);
    return (*services)->PostRunToBoot();
  }
  std::vector<std::string> Trace() const {
    std::vector<std::string> lines;
    for (const auto& record : machine.StatusCodes())
      if (record.type == efi::status_code::kDebugCode && record.data.size() > offsetof(TraceRecord, message))
        lines.emplace_back(reinterpret_cast<const char*>(record.data.data() + offsetof(TraceRecord, message)));
    return lines;
  }
  bool Traced(const std::string& line) const {
    const auto lines = Trace();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  std::u16string ConsoleText() { return machine.Consoles().Out().Text(); }

  Machine machine;
  testfw::DevicePathBytes consolePath = testfw::Path({testfw::PciNode(2, 0)});
  efi::UnicodeCollationProtocol collationProtocol{};
  ConsoleControl consoleControl;
  Bytes8 strings;
  uint64_t bootedAt = 0;
};

TEST(PostFlow, TheTimeOutBootsTheFirstOption) {
  PostRig rig;
  rig.ConsoleControlInstall();
  rig.BootableDisk();
  ASSERT_EQ(rig.Enter(), status::kSuccess);
  EXPECT_EQ(EnginePostFlow().status, PostStatus::TextPostScreen) << "the consoles were there: the screen is up";

  const uint64_t start = rig.machine.Now100ns();
  const efi::Status returned = rig.RunToBoot();
  EXPECT_EQ(rig.machine.Images().StartedNames(), std::vector<std::string>{"target"});
  EXPECT_GE(rig.bootedAt - start, 3 * kSecond);
  EXPECT_LT(rig.bootedAt - start, 3 * kSecond + kSecond / 10);
  EXPECT_TRUE(rig.Traced("Vorn setup: booting Boot0001\n"));
  // The image came back, so the flow went to setup, which this board has not linked in.
  EXPECT_EQ(returned, kNoSetupDisplay);
  EXPECT_EQ(EnginePostFlow().runDepth, 0u);
}

TEST(PostFlow, SetupKeysReachTheDisplayRunAndTheBootFollows) {
  struct Case {
    const char* what;
    uint16_t scanCode;
    char16_t character;
  };
  const Case cases[] = {{"Delete", efi::scan::kDelete, 0}, {"F2", efi::scan::kF2, 0}, {"'.'", 0, u'.'}};
  for (const Case& c : cases) {
    PostRig rig;
    rig.ConsoleControlInstall();
    rig.BootableDisk();
    rig.SetupDisplay();
    ASSERT_EQ(rig.Enter(), status::kSuccess);
    rig.machine.Schedule(kSecond, [&] { rig.machine.PressKey(c.scanCode, c.character); });
    rig.RunToBoot();
    EXPECT_EQ(seen.displayRuns, 2) << c.what << ": once for the key, once when the boot came back";
    EXPECT_EQ(seen.statusInSetup, PostStatus::InSetup) << c.what;
    EXPECT_LT(rig.bootedAt, 3 * kSecond) << c.what << ": setup ended the wait early";
    EXPECT_EQ(rig.machine.Images().StartedNames(), std::vector<std::string>{"target"}) << c.what;
    EXPECT_TRUE(rig.Traced("Vorn setup: entering setup\n")) << c.what;
  }
}

TEST(PostFlow, WithoutASetupDisplayEnteringSetupFailsAndTheBootGoesOn) {
  PostRig rig;
  rig.ConsoleControlInstall();
  rig.BootableDisk();
  ASSERT_EQ(rig.Enter(), status::kSuccess);
  rig.machine.Schedule(kSecond, [&] { rig.machine.PressKey(efi::scan::kF2, 0); });
  EXPECT_EQ(rig.RunToBoot(), kNoSetupDisplay);
  EXPECT_TRUE(rig.Traced("Vorn setup: no setup display is available\n"));
  EXPECT_TRUE(rig.Traced("Vorn setup: setup did not run (Not Found)\n"));
  EXPECT_EQ(rig.machine.Images().StartedNames(), std::vector<std::string>{"target"});
}

// A request for setup alone (its page is not in this setup data, so the POST waits for the key).
TEST(PostFlow, ASetupOnlyRequestReturnsTheFailureWhenSetupCannotRun) {
  for (bool userLevel : {false, true}) {
    PostRig rig;
    rig.ConsoleControlInstall();
    rig.BootableDisk();
    rig.machine.Variables().Seed(u"BootFlow", kBootFlowVariableGuid, kBs, {boot_flow::kOpenFormClassF00C, 0, 0, 0});
    if (userLevel) rig.SetupDisplay();
    ASSERT_EQ(rig.Enter(), status::kSuccess);
    if (userLevel) EnginePostFlow().accessLevel = SetupAccessLevel::User;
    rig.machine.Schedule(5 * kSecond, [&] { rig.machine.PressKey(efi::scan::kDelete, 0); });
    EXPECT_EQ(rig.RunToBoot(), userLevel ? status::kAccessDenied : kNoSetupDisplay) << userLevel;
    EXPECT_GE(rig.machine.Now100ns(), 5 * kSecond) << "no time-out for setup alone";
    EXPECT_TRUE(rig.machine.Images().StartedNames().empty()) << "setup only: nothing is booted";
    EXPECT_EQ(seen.displayRuns, 0) << "not at user level";
    EXPECT_EQ(EnginePostFlow().runDepth, 0u);
  }
}

TEST(PostFlow, TheOsRequestForSetupEntersItWithoutAKeyAndIsCleared) {
  PostRig rig;
  rig.ConsoleControlInstall();
  rig.BootableDisk();
  rig.SetupDisplay();
  rig.machine.Variables().Seed(u"OsIndications", efi::kGlobalVariableGuid, kNvBsRt, {1, 0, 0, 0, 0, 0, 0, 0});
  ASSERT_EQ(rig.Enter(), status::kSuccess);
  EXPECT_EQ(rig.machine.Variables().Read(u"OsIndications", efi::kGlobalVariableGuid), (Bytes8{0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(rig.machine.Variables().Read(u"OsIndicationsSupported", efi::kGlobalVariableGuid),
            (Bytes8{1, 0, 0, 0, 0, 0, 0, 0}));
  rig.RunToBoot();
  EXPECT_EQ(seen.displayRuns, 2);
  EXPECT_LT(rig.bootedAt, kSecond) << "no wait: setup was asked for";
  // The main page of the board's form set (class 1, form 10004) is where setup opens.
  const auto page = EngineSetupData().PageRecordGet(EnginePostFlow().setupStartPage);
  ASSERT_TRUE(page);
  EXPECT_EQ((*page)->formId, 10004);
}

// A firmware that advertises the request itself keeps "OsIndicationsSupported" locked; the engine
// answers the request then, and leaves it alone when the firmware says it cannot be answered.
TEST(PostFlow, TheOsRequestIsAnsweredUnderALockedSupportVariableThatAdvertisesIt) {
  for (uint8_t advertised : {1, 0}) {
    PostRig rig;
    rig.machine.Variables().Seed(u"OsIndicationsSupported", efi::kGlobalVariableGuid,
                                 efi::variable_attribute::kBootServiceAccess | efi::variable_attribute::kRuntimeAccess,
                                 {advertised, 0, 0, 0, 0, 0, 0, 0});
    rig.machine.Variables().WriteProtect(u"OsIndicationsSupported", efi::kGlobalVariableGuid);
    rig.machine.Variables().Seed(u"OsIndications", efi::kGlobalVariableGuid, kNvBsRt, {1, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(rig.Enter(), status::kSuccess);
    const Bytes8 left = advertised ? Bytes8{0, 0, 0, 0, 0, 0, 0, 0} : Bytes8{1, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(rig.machine.Variables().Read(u"OsIndications", efi::kGlobalVariableGuid), left) << int(advertised);
    EXPECT_EQ(BootFlowValue(), advertised ? boot_flow::kFirmwareSetup : boot_flow::kNone) << int(advertised);
  }
}

TEST(PostFlow, QuietBootShowsTheLogoAndItsPromptInGraphics) {
  PostRig rig;
  rig.QuietBoot(1);
  rig.ConsoleControlInstall();
  ASSERT_EQ(rig.Enter(), status::kSuccess);
  EXPECT_EQ(EnginePostFlow().status, PostStatus::QuietBootLogo);
  EXPECT_EQ(seen.logoRuns, 1);
  EXPECT_EQ(ConsoleControl::mode, efi::ConsoleControlScreenMode::Graphics);
  // The prompt's grey text stands in the bottom-centre band, 60 pixels above the bottom edge.
  const testfw::FrameBuffer& screen = rig.machine.Screen();
  size_t grey = 0;
  for (uint32_t y = screen.Height() - 60 - 19; y < screen.Height() - 60; ++y)
    for (uint32_t x = 0; x < screen.Width(); ++x) grey += screen.Pixel(x, y).red == 0x98 ? 1 : 0;
  EXPECT_GT(grey, 100u);
  EXPECT_TRUE(rig.ConsoleText().empty()) << "nothing on the text screen";
}

TEST(PostFlow, TabLeavesTheLogoForTheTextScreenWithTheMessagesPostedSoFar) {
  PostRig rig;
  rig.QuietBoot(2);
  rig.ConsoleControlInstall();
  rig.BootableDisk();
  ASSERT_EQ(rig.Enter(), status::kSuccess);
  auto services = fw::LocateProtocol<efi::PostServicesProtocol>(efi::kPostServicesProtocolGuid).value();
  EXPECT_EQ(services->PostPrintMessage(u"USB keyboard found"), status::kSuccess);
  EXPECT_EQ(rig.ConsoleText(), u"") << "hidden behind the logo";

  rig.machine.Schedule(kSecond / 2, [&] { rig.machine.PressKey(0, u'\t'); });
  rig.machine.Schedule(kSecond, [&] {
    // The boot options were read before the wait: leaving the logo does not take POST back.
    EXPECT_EQ(services->PostQueryState(0, 0, 0, 0), uintptr_t(PostStatus::BootOptionsRead));
    const auto menuRun = EnginePostLinks().menuRun;
    EnginePostLinks().menuRun = [](efi::HiiHandle, efi::StringId, efi::StringId, efi::PostMenuItem*, uint16_t,
                                   uint16_t*) { return status::kAborted; };
    efi::PostMenuItem item{};
    uint16_t selection = 0;
    EXPECT_EQ(services->PostShowMenu(nullptr, 0, 0, &item, 1, &selection), status::kAborted) << "the menu ran";
    EnginePostLinks().menuRun = menuRun;
    EXPECT_EQ(ConsoleControl::mode, efi::ConsoleControlScreenMode::Text);
    EXPECT_EQ(rig.machine.Consoles().Out().Row(0), u"USB keyboard found");
    EXPECT_EQ(EnginePostScreen().quietBootLogo, 0);
    services->PostPrintMessage(u"more");
    EXPECT_EQ(rig.machine.Consoles().Out().Row(1), u"more") << "placed: shown at once";
  });
  rig.RunToBoot();
  EXPECT_EQ(rig.machine.Images().StartedNames(), std::vector<std::string>{"target"});
}

TEST(PostFlow, ADamagedLogoIsRefusedAndTheBootGoesOn) {
  PostRig rig;
  seen.realLogo = true;
  rig.QuietBoot(2);
  rig.ConsoleControlInstall();
  rig.BootableDisk();
  // A BMP whose header promises 64 x 64 pixels that the file does not hold.
  Bytes8 bmp(54, 0);
  bmp[0] = 'B', bmp[1] = 'M', bmp[10] = 54, bmp[14] = 40, bmp[18] = 64, bmp[22] = 64, bmp[26] = 1, bmp[28] = 24;
  rig.machine.DriverVolume().AddFile(kQuietBootLogoFileGuid).AddSection(efi::section_type::kRaw, bmp);
  ASSERT_EQ(rig.Enter(), status::kSuccess);
  EXPECT_EQ(seen.logoRuns, 1);
  const testfw::FrameBuffer& screen = rig.machine.Screen();
  for (uint32_t y = 0; y < screen.Height(); y += 7)
    for (uint32_t x = 0; x < screen.Width(); x += 7) ASSERT_EQ(screen.Pixel(x, y).red, 0) << x << "," << y;
  rig.RunToBoot();
  EXPECT_EQ(rig.machine.Images().StartedNames(), std::vector<std::string>{"target"});
}

TEST(PostFlow, TheScreenWaitsForGraphicsConsoleControlAndTextOutput) {
  PostRig rig;
  rig.QuietBoot(1);
  ASSERT_EQ(rig.Enter(), status::kSuccess);
  EXPECT_FALSE(EnginePostScreen().screenSetUp) << "no Console Control yet";
  EXPECT_EQ(seen.logoRuns, 0);
  rig.ConsoleControlInstall();
  EXPECT_TRUE(EnginePostScreen().screenSetUp);
  EXPECT_EQ(seen.logoRuns, 1);
  // The password step ran inside the notification, at callback priority, and could read keys.
  EXPECT_EQ(seen.passwordTpl, efi::tpl::kCallback);
  EXPECT_EQ(seen.passwordKey, status::kNotReady);
}

TEST(PostFlow, AnEngineVariableTooShortForTheModeByteGivesTheTextScreen) {
  PostRig rig;
  rig.QuietBoot(1, 80);
  rig.ConsoleControlInstall();
  ASSERT_EQ(rig.Enter(), status::kSuccess);
  EXPECT_EQ(EnginePostFlow().status, PostStatus::TextPostScreen);
  EXPECT_EQ(seen.logoRuns, 0);
}

TEST(PostFlow, WithoutConsoleControlThePostScreenIsSetUpWhenTheBoardHandsOver) {
  PostRig rig;
  rig.QuietBoot(1);
  rig.BootableDisk();
  ASSERT_EQ(rig.Enter(), status::kSuccess);
  rig.RunToBoot();
  EXPECT_TRUE(EnginePostScreen().screenSetUp);
  EXPECT_EQ(seen.logoRuns, 1) << "the logo needs Graphics Output alone";
  EXPECT_EQ(rig.machine.Images().StartedNames(), std::vector<std::string>{"target"});
}

TEST(PostFlow, TheConsoleInHandleMovesOnlyToAHandleWithTextInput) {
  for (bool outHasInput : {false, true}) {
    PostRig rig;
    efi::SimpleTextInputProtocol* input = rig.machine.System()->conIn;
    if (outHasInput) {
      efi::Handle out = rig.machine.Consoles().OutHandle();
      rig.machine.Install(&out, efi::kSimpleTextInputProtocolGuid, input);
    }
    ASSERT_EQ(rig.Enter(), status::kSuccess);
    const efi::Handle expected = outHasInput ? rig.machine.Consoles().OutHandle() : rig.machine.Consoles().InHandle();
    EXPECT_EQ(rig.machine.System()->consoleInHandle, expected) << outHasInput;
    if (outHasInput) {
      efi::Handle out = rig.machine.Consoles().OutHandle();
      rig.machine.Uninstall(out, efi::kSimpleTextInputProtocolGuid, input);
    }
  }
}

// A legacy option's group in "LegacyDevOrder" is checked against the bytes that remain of the
// value: a group that claims more devices than the value holds is not booted.
TEST(PostFlow, ALegacyGroupRunningPastItsValueIsNotBooted) {
  struct Case {
    const char* what;
    uint16_t groupLength;  // counted from the length field
    bool booted;
  };
  const Case cases[] = {{"one device", 4, true}, {"a length beyond the value", 0x40, false}};
  for (const Case& c : cases) {
    PostRig rig;
    rig.ConsoleControlInstall();
    Bytes8 option;
    ByteWriter out(option);
    const Bytes8 bbs = {0x05, 0x01, 9, 0, 0x02, 0, 0, 0, 0, 0x7F, 0xFF, 4, 0};  // hard disk group, then the end
    out.U32(1);
    out.U16(uint16_t(bbs.size()));
    out.Utf16z(u"Legacy disks");
    out.Raw(bbs.data(), bbs.size());
    rig.machine.Variables().Seed(u"Boot0001", efi::kGlobalVariableGuid, kNvBsRt, option);
    rig.machine.Variables().Seed(u"BootOrder", efi::kGlobalVariableGuid, kNvBsRt, {1, 0});
    rig.machine.Variables().Seed(u"LegacyDevOrder", kLegacyDevOrderGuid, kNvBsRt,
                                 {2, 0, 0, 0, uint8_t(c.groupLength), uint8_t(c.groupLength >> 8), 0, 0});
    rig.Timeout(0);
    ASSERT_EQ(rig.Enter(), status::kSuccess);
    rig.RunToBoot();
    EXPECT_EQ(rig.Traced("Vorn setup: booting Boot0001\n"), c.booted) << c.what;
  }
}

TEST(PostFlow, TheBootMenuKeyIsAnnouncedOnce) {
  PostRig rig;
  rig.ConsoleControlInstall();
  rig.BootableDisk();
  rig.SetupDisplay();
  ASSERT_EQ(rig.Enter(), status::kSuccess);
  rig.machine.PressKey(efi::scan::kF8, 0);
  EXPECT_EQ(PostKeyPoll(), status::kNotReady);
  EnginePostFlow().bootFlowCode = boot_flow::kNone;
  rig.machine.PressKey(efi::scan::kF8, 0);
  PostKeyPoll();
  EXPECT_EQ(EnginePostFlow().bootFlowCode, boot_flow::kBootMenu);
  EXPECT_EQ(rig.ConsoleText(), u"Entering Boot Menu...\n");

  // The request takes the flow into setup with the boot-menu status.
  rig.RunToBoot();
  EXPECT_EQ(seen.statusInSetup, PostStatus::BootMenuRequested);
}

// A boot-flow row with a message shows it in a box on the text screen; the box closes by itself
// when its seconds are over.
TEST(PostFlow, ABootFlowMessageStandsForItsSeconds) {
  PostRig rig;
  rig.ConsoleControlInstall();
  ASSERT_EQ(rig.Enter(), status::kSuccess);
  ConsoleControl::mode = efi::ConsoleControlScreenMode::Graphics;
  const BootFlowEntry row{
      .value = 0x77, .messageToken = strings::kNoBootOption, .messageSeconds = 2, .useCallbackStatus = true};
  EXPECT_EQ(BootFlowRowAction(row), status::kSuccess);
  EXPECT_EQ(ConsoleControl::mode, efi::ConsoleControlScreenMode::Text);
  EXPECT_TRUE(BootFlowMessageShown());
  EXPECT_NE(rig.ConsoleText().find(u"No option to boot to."), std::u16string::npos);
  rig.machine.Advance(kSecond);
  EXPECT_TRUE(BootFlowMessageShown());
  rig.machine.Advance(kSecond + 1);
  EXPECT_FALSE(BootFlowMessageShown());
}

// ---- The boot path ------------------------------------------------------------------------------

PostStatus& StatusAtBootStart() {
  static PostStatus status = PostStatus::Entry;
  return status;
}
void BootStartHook() { StatusAtBootStart() = EnginePostFlow().status; }
constexpr HookHandler kBootStart[] = {BootStartHook};
constexpr HookEntry kBootPathHooks[] = {
    {HookId::HOOK_POST_LOGO, kLogo},        {HookId::HOOK_POST_PASSWORD, kPassword},
    {HookId::HOOK_BOOT_START, kBootStart},  {HookId::HOOK_ENGINE_INIT, kEngineInit},
    {HookId::HOOK_POST_KEY_POLL, kKeyPoll}, {HookId::HOOK_EFI_BOOT_BEFORE, kBootBefore},
};

Bytes8 InactiveDiskBootOption() {
  Bytes8 option = testfw::DiskBootOption();
  option[0] &= uint8_t(~1u);  // LOAD_OPTION_ACTIVE
  return option;
}

size_t TimesTraced(const PostRig& rig, const std::string& line) {
  const auto lines = rig.Trace();
  return size_t(std::count(lines.begin(), lines.end(), line));
}

// Without the engine's variable the POST writes it at its full size before the first boot, so that
// the next power-on goes straight to the boot. The teardown on that road lets the forms
// go, but setup opened after a failed boot still has the form logic and its checks.
bool& ChecksInSetup() {
  static bool checks = false;
  return checks;
}

TEST(PostFlow, AMissingEngineVariableIsWrittenBeforeTheBootAndSetupKeepsItsChecks) {
  ChecksInSetup() = false;
  {
    PostRig rig;
    rig.ConsoleControlInstall();
    rig.BootableDisk();
    rig.Timeout(0);
    EnginePostLinks().formDisplayRun = [] {
      ChecksInSetup() = EngineFormLinks().submitAllowed != nullptr && EngineFormLinks().callbackSweep != nullptr;
      return status::kAborted;
    };
    ASSERT_EQ(rig.Enter(), status::kSuccess);
    rig.RunToBoot();
    const auto stored = rig.machine.Variables().Read(u"ZOLWVKSetup", kEngineVariableGuid);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->size(), kEngineVariableSize);
    EXPECT_EQ(rig.machine.Images().StartedNames(), std::vector<std::string>{"target"});
    EXPECT_TRUE(ChecksInSetup()) << "the boot came back and setup opened with the form logic in place";
  }
}

// BootNext goes first and is deleted; then the active options of BootOrder in their order (the
// inactive ones stand behind them and are not booted); the status says booting.
TEST(PostFlow, BootNextGoesFirstThenTheLeadingActiveOptions) {
  PostRig rig;
  InstallHookTable(kBootPathHooks);
  rig.ConsoleControlInstall();
  rig.BootableDisk();
  rig.QuietBoot(0);
  rig.Timeout(0);
  rig.machine.Variables().Seed(u"Boot0002", efi::kGlobalVariableGuid, kNvBsRt, testfw::DiskBootOption());
  rig.machine.Variables().Seed(u"Boot0003", efi::kGlobalVariableGuid, kNvBsRt, InactiveDiskBootOption());
  rig.machine.Variables().Seed(u"BootOrder", efi::kGlobalVariableGuid, kNvBsRt, {2, 0, 3, 0, 1, 0});
  rig.machine.Variables().Seed(u"BootNext", efi::kGlobalVariableGuid, kNvBsRt, {1, 0});
  ASSERT_EQ(rig.Enter(), status::kSuccess);
  rig.RunToBoot();

  const auto lines = rig.Trace();
  const auto next = std::find(lines.begin(), lines.end(), "Vorn setup: booting Boot0001 (BootNext)\n");
  const auto first = std::find(lines.begin(), lines.end(), "Vorn setup: booting Boot0002\n");
  ASSERT_NE(next, lines.end());
  ASSERT_NE(first, lines.end());
  EXPECT_LT(next, first);
  EXPECT_EQ(TimesTraced(rig, "Vorn setup: booting Boot0002\n"), 1u);
  EXPECT_EQ(TimesTraced(rig, "Vorn setup: booting Boot0003\n"), 0u) << "inactive";
  const auto then = std::find(lines.begin(), lines.end(), "Vorn setup: booting Boot0001\n");
  ASSERT_NE(then, lines.end()) << "the active options in their order, the inactive one passed over";
  EXPECT_LT(first, then);
  EXPECT_EQ(TimesTraced(rig, "Vorn setup: booting Boot0001\n"), 1u);
  EXPECT_FALSE(rig.machine.Variables().Read(u"BootNext", efi::kGlobalVariableGuid).has_value());
  EXPECT_EQ(StatusAtBootStart(), PostStatus::Booting);
}

// Nothing to boot with the no-wait request: the console says so and waits for a key; a setup key
// then opens setup. Every option failing opens setup too, unless the access level is the user's.
TEST(PostFlow, NothingToBootSaysSoAndEveryFailureEndsInSetup) {
  {
    PostRig rig;
    rig.ConsoleControlInstall();
    rig.QuietBoot(0);
    rig.SetupDisplay();
    rig.machine.Variables().Seed(u"Boot0003", efi::kGlobalVariableGuid, kNvBsRt, InactiveDiskBootOption());
    rig.machine.Variables().Seed(u"BootOrder", efi::kGlobalVariableGuid, kNvBsRt, {3, 0});
    rig.machine.Variables().Seed(u"BootFlow", kBootFlowVariableGuid, kBs, {boot_flow::kNoWait, 0, 0, 0});
    ASSERT_EQ(rig.Enter(), status::kSuccess);
    // Each key opens setup; the second setup run fails, as one that resets the machine never returns.
    rig.machine.Schedule(kSecond, [&] { rig.machine.PressKey(efi::scan::kF2, 0); });
    rig.machine.Schedule(3 * kSecond, [&] { rig.machine.PressKey(efi::scan::kF2, 0); });
    rig.RunToBoot();
    EXPECT_NE(rig.ConsoleText().find(u"No option to boot to."), std::u16string::npos);
    EXPECT_GE(seen.displayRuns, 1);
    EXPECT_TRUE(rig.machine.Images().StartedNames().empty());
  }
  {
    PostRig rig;
    rig.ConsoleControlInstall();
    rig.BootableDisk();
    rig.QuietBoot(0);
    rig.Timeout(0);
    rig.SetupDisplay();
    ASSERT_EQ(rig.Enter(), status::kSuccess);
    rig.RunToBoot();
    // The option came back: setup; after it the boot is tried again, and fails into setup again.
    EXPECT_EQ(rig.machine.Images().StartedNames(), (std::vector<std::string>{"target", "target"}));
    EXPECT_EQ(seen.displayRuns, 2);
  }
}

}  // namespace
}  // namespace vorn::engine
