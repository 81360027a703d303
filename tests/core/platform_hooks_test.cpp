#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/boot/legacy_bios.h"
#include "core/defaults/defaults.h"
#include "core/platform/platform_hooks.h"
#include "core/platform/platform_settings.h"
#include "core/platform/platform_state.h"
#include "core/platform/signature_lists.h"
#include "core/post/post_flow.h"
#include "core/post/post_links.h"
#include "core/post/post_screen.h"
#include "core/save/save_signals.h"
#include "core/util/events.h"
#include "core/variables/platform_setup_variable.h"
#include "core/variables/var_cache.h"
#include "platform/uefi/protocols/misc.h"
#include "platform/uefi/protocols/platform_interfaces.h"
#include "platform/uefi/protocols/post_key_service.h"
#include "platform/uefi/protocols/setup_services.h"
#include "tests/core/boot_scene.h"
#include "tests/core/security_scene.h"
#include "tests/firmware/legacy_bios.h"
#include "tests/firmware/simulated_hardware.h"
#include "tests/firmware/storage_devices.h"

namespace vorn::engine::testing {
namespace {

namespace attribute = efi::variable_attribute;
using Strings = std::vector<std::string>;

constexpr uint32_t kBs = attribute::kBootServiceAccess;

// Installs an interface on a new handle for the scope.
template <typename Interface>
struct Installed {
  Installed(testfw::Machine& machine, const efi::Guid& guid, Interface& interface)
      : machine(machine), guid(guid), interface(&interface) {
    EXPECT_EQ(machine.Install(&handle, guid, &interface), efi::status::kSuccess);
  }
  ~Installed() { machine.Uninstall(handle, guid, interface); }
  testfw::Machine& machine;
  const efi::Guid& guid;
  Interface* interface;
  efi::Handle handle = nullptr;
};

// Calls of the platform's interfaces, in order.
struct Calls {
  static inline Strings log;
  static efi::Status EFIAPI KeyPoll(efi::PlatformKeyPoll*, uintptr_t reserved) {
    log.push_back("key poll " + std::to_string(reserved));
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI SetupEntered() { return Note("setup entered"); }
  static efi::Status EFIAPI BeforeBoot() { return Note("before boot"); }
  static efi::Status EFIAPI AfterBoot() { return Note("after boot"); }
  static efi::Status Note(const char* what) {
    log.emplace_back(what);
    return efi::status::kSuccess;
  }
};

int signals = 0;
void EFIAPI CountSignal(efi::Event, void*) { ++signals; }

struct AhciBus {
  static inline std::vector<uint16_t> commandedPorts;
  static inline std::vector<std::array<uint8_t, efi::kAtaCommandBlockSize>> blocks;
  static efi::Status EFIAPI Execute(efi::AhciBusProtocol*, efi::AhciAttachedDevice* device, const uint8_t* block) {
    commandedPorts.push_back(device->port);
    blocks.emplace_back();
    std::memcpy(blocks.back().data(), block, efi::kAtaCommandBlockSize);
    return efi::status::kSuccess;
  }
};

struct Placement {
  static inline std::vector<std::vector<uint8_t>> placed;
  static inline std::array<uint8_t, 64> region{};
  static efi::Status EFIAPI Place(const void* data, uintptr_t alignment, uintptr_t length, void** at) {
    EXPECT_EQ(alignment, 16u);
    placed.emplace_back(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
    std::memcpy(region.data(), data, std::min<size_t>(length, region.size()));
    *at = region.data();
    return efi::status::kSuccess;
  }
};

struct Loader {
  static inline bool armed = true;
  static efi::Status EFIAPI Read(efi::OsLoaderRedirectRecord* record) {
    record->mode = efi::kOsLoaderRedirect;
    // The folder fills its field without a terminator.
    for (char16_t& c : record->folder) c = u'V';
    return efi::status::kSuccess;
  }
  static uintptr_t EFIAPI Armed() { return armed ? 0x101 : 0x100; }
};

struct DataPort {
  static efi::Status EFIAPI Read(efi::PlatformDataPort*, uint32_t index, uint8_t* value) {
    *value = index == 0x83B0 ? 0x8A : 0;
    return efi::status::kSuccess;
  }
};

class PlatformHooks : public ::testing::Test {
 protected:
  PlatformHooks() { Calls::log.clear(); }
  ~PlatformHooks() override {
    PlatformHookStateRelease();
    LegacyBiosForget();
  }
  std::optional<std::vector<uint8_t>> Read(const std::u16string& name, const efi::Guid& guid) {
    return machine.Variables().Read(name, guid);
  }
  std::vector<uint8_t> SetupValue(uint8_t choice, uint8_t policy) {
    std::vector<uint8_t> setup(sizeof(PlatformSetupVariable), 0);
    setup[offsetof(PlatformSetupVariable, csmPolicyChoice)] = choice;
    setup[offsetof(PlatformSetupVariable, csmPolicy)] = policy;
    return setup;
  }

  BootScene scene;
  testfw::Machine& machine = scene.machine;
};

TEST_F(PlatformHooks, PlatformCallsGoToTheirInterfacesAndAreSkippedWithout) {
  // Nothing installed: each call does nothing.
  PlatformKeyPoll(0, 0);
  SetupEnterPlatformCall();
  BootNotifyBefore();
  BootNotifyAfter();
  EXPECT_TRUE(Calls::log.empty());

  efi::PlatformKeyPoll poll{Calls::KeyPoll};
  efi::PlatformOsLoader loader{};
  loader.SetupEntered = Calls::SetupEntered;
  efi::PlatformBootNotify notify{Calls::BeforeBoot, Calls::AfterBoot};
  Installed a(machine, efi::kPlatformKeyPollGuid, poll);
  Installed b(machine, efi::kPlatformOsLoaderGuid, loader);
  Installed c(machine, efi::kPlatformBootNotifyGuid, notify);
  PlatformKeyPoll(0, 0);
  SetupEnterPlatformCall();
  BootNotifyBefore();
  BootNotifyAfter();
  EXPECT_EQ(Calls::log, (Strings{"key poll 0", "setup entered", "before boot", "after boot"}));
}

TEST_F(PlatformHooks, TheUpdateCounterStartsAtOneAndTheBootVariablesAreMarkedOrCleared) {
  constexpr const efi::Guid& kUpdateCountGuid = efi::kUpdateCountGuid;
  constexpr const efi::Guid& kLastBootGuid = efi::kLastBootGuid;
  UpdateCountIncrement();
  EXPECT_EQ(Read(u"SetUpdateCountVar", kUpdateCountGuid), (std::vector<uint8_t>{1, 0, 0, 0}));
  UpdateCountIncrement();
  EXPECT_EQ(Read(u"SetUpdateCountVar", kUpdateCountGuid), (std::vector<uint8_t>{2, 0, 0, 0}));

  machine.Variables().Seed(u"LastBoot", kLastBootGuid, attribute::kNonVolatile, {1});
  LastBootClear();
  EXPECT_FALSE(Read(u"LastBoot", kLastBootGuid));

  EngineBootMenuSelection().enterSetup = true;  // nothing to boot
  BootMenuMarkAndBoot();
  EXPECT_EQ(Read(u"BbsPopupCalled", kLastBootGuid), (std::vector<uint8_t>{0xAA, 0x55, 0xAA, 0x55}));
  EXPECT_EQ(machine.Variables().AttributesOf(u"BbsPopupCalled", kLastBootGuid), kBs);
}

TEST_F(PlatformHooks, ThePostKeyServiceReportsTheKeysAndFreezesTheDrives) {
  efi::PlatformPasswordPolicy policy{};
  Installed installed(machine, efi::kPlatformPasswordPolicyGuid, policy);
  testfw::SecureDriveStandIn drive(machine, 1, {});
  PostKeyServiceInstall();
  EXPECT_EQ(EnginePlatformState().passwordPolicy, &policy);
  auto service = fw::LocateProtocol<efi::PostKeyServiceProtocol>(efi::kPostKeyServiceProtocolGuid);
  ASSERT_TRUE(service);
  static constexpr HookEntry kQuietPoll[] = {{HookId::HOOK_POST_KEY_POLL, {}}};
  InstallHookTable(kQuietPoll);

  uint8_t enter = 9;
  uint32_t flow = 9;
  EXPECT_EQ((*service)->KeyPoll(&enter, &flow), efi::status::kNotReady);
  EXPECT_EQ(enter, 0);
  EXPECT_EQ(flow, 0u);
  EnginePostFlow().bootFlowCode = boot_flow::kBootMenu;
  EXPECT_EQ((*service)->KeyPoll(&enter, &flow), efi::status::kSuccess);
  EXPECT_EQ(flow, boot_flow::kBootMenu);

  EXPECT_EQ((*service)->DrivesFreeze(), efi::status::kSuccess);
  EXPECT_TRUE(drive.Frozen());
  DriveSecurityRelease();
  PostKeyServiceUninstall();
  EXPECT_FALSE(fw::LocateProtocol<efi::PostKeyServiceProtocol>(efi::kPostKeyServiceProtocolGuid));
}

TEST_F(PlatformHooks, TheCmosFlagIsClearedThroughTheUpperBank) {
  testfw::SimulatedHardware hardware;
  hardware.SetPort(0x73, 0xFF);
  ResetCmosFlagClear();
  EXPECT_EQ(hardware.Writes(), (Strings{"out 72 84", "out 72 84", "out 73 fd"}));
}

TEST_F(PlatformHooks, DrivesWithSecurityOnStopPreservingTheirSettings) {
  const auto identify = [](uint16_t sata, uint16_t features, uint16_t security) {
    std::array<uint16_t, 256> words{};
    words[efi::ata_identify::kSataCapabilities] = sata;
    words[efi::ata_identify::kSataFeaturesSupported] = features;
    words[efi::ata_identify::kSecurityStatus] = security;
    return words;
  };
  const auto preserving = identify(0x0006, 0x0040, 0x0002);
  const auto locked = identify(0x0006, 0x0040, 0x0006);
  const auto unreported = identify(0xFFFF, 0x0040, 0x0002);
  efi::AhciBusProtocol bus{};
  bus.ExecuteAtaCommand = AhciBus::Execute;
  efi::AhciAttachedDevice devices[3] = {};
  const std::array<uint16_t, 256>* words[] = {&preserving, &locked, &unreported};
  // A circular list through the bus's head, as the bus driver keeps it.
  efi::ListEntry* previous = &bus.devices;
  for (uint16_t i = 0; i < 3; ++i) {
    devices[i].port = i;
    devices[i].identify = words[i]->data();
    previous->forward = &devices[i].link;
    previous = &devices[i].link;
  }
  previous->forward = &bus.devices;
  Installed installed(machine, efi::kAhciBusProtocolGuid, bus);
  AhciBus::commandedPorts.clear();
  AhciBus::blocks.clear();

  DriveSettingsPreservationOff();
  EXPECT_EQ(AhciBus::commandedPorts, std::vector<uint16_t>{0});
  ASSERT_EQ(AhciBus::blocks.size(), 1u);
  std::array<uint8_t, efi::kAtaCommandBlockSize> expected{};
  expected[12] = 0x90;
  expected[14] = 6;
  expected[23] = 0xEF;
  EXPECT_EQ(AhciBus::blocks[0], expected);
}

TEST_F(PlatformHooks, StorageControllersAreToldApartFromTheChipsetsOwn) {
  testfw::SimulatedHardware hardware;
  struct Case {
    const char* what;
    uint8_t bus, device, function;
    uint32_t ids, classCode;
    bool expected;
  };
  const Case cases[] = {
      {"the chipset's SATA controller", 0, 0, 1, 0x43B71022, 0x01060100, false},
      {"an NVMe drive in a slot", 3, 0, 0, 0x5012144D, 0x01080200, true},
      {"an add-in AHCI controller", 0, 0, 1, 0x29228086, 0x01060100, true},
      {"a USB controller", 0, 0x14, 0, 0x43EE1022, 0x0C033000, false},
  };
  uint8_t slot = 0;
  for (const Case& c : cases) {
    const hw::PciAddress address{c.bus, c.device, c.function};
    hardware.SetPciConfig(settings::kEcamBase, address, 0, c.ids);
    hardware.SetPciConfig(settings::kEcamBase, address, 8, c.classCode);
    const auto path = testfw::Path({testfw::PciNode(0x1C, slot++), testfw::PciNode(c.device, c.function)});
    testfw::PciFunctionStandIn function(machine, path, c.bus, c.device, c.function);
    const auto disk = BootScene::Join(path, testfw::SataNode(0));
    EXPECT_EQ(IsNonChipsetStorageController(testfw::AsPath(disk)), c.expected) << c.what;
  }
  EXPECT_FALSE(IsNonChipsetStorageController(testfw::AsPath(testfw::Path({testfw::PciNode(9, 9)}))));
}

TEST_F(PlatformHooks, TheBoardTypeComesFromTheEmbeddedControllersRegister) {
  uint8_t type = 0, flag = 0;
  EXPECT_EQ(PlatformTypeRead(&type, &flag), efi::status::kNotFound);
  efi::PlatformDataPort port{DataPort::Read};
  Installed installed(machine, efi::kPlatformDataPortGuid, port);
  EXPECT_EQ(PlatformTypeRead(&type, &flag), efi::status::kSuccess);
  EXPECT_EQ(type, 0x0A);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(PlatformTypeRead(nullptr, nullptr), efi::status::kSuccess);
}

TEST_F(PlatformHooks, APendingPlatformResetIsDoneOnce) {
  efi::PlatformResetRequest request{0, uint8_t(efi::ResetType::Warm)};
  Installed installed(machine, efi::kPlatformResetRequestGuid, request);
  PlatformResetPending();
  EXPECT_TRUE(machine.Resets().empty());
  request.pending = 1;
  PlatformResetPending();
  PlatformResetPending();
  ASSERT_EQ(machine.Resets().size(), 1u);
  EXPECT_EQ(machine.Resets()[0].type, efi::ResetType::Warm);
  EXPECT_EQ(request.pending, 0);
}

TEST_F(PlatformHooks, TheConsoleInputReadySignalGoesOnce) {
  signals = 0;
  constexpr const efi::Guid& kConsoleInReadyGroup = efi::kConsoleInReadyGroup;
  auto listener =
      fw::CreateEventInGroup(efi::event_type::kNotifySignal, efi::tpl::kCallback, CountSignal, kConsoleInReadyGroup);
  ASSERT_TRUE(listener);
  ConsoleInReadySignal();
  ConsoleInReadySignal();
  EXPECT_EQ(signals, 1);
}

TEST_F(PlatformHooks, TheLegacyRegionGetsTableCopiesThatALegacyBootRemovesAgain) {
  testfw::SimulatedHardware hardware;
  hardware.SetMsr(0xC0010010, 0x1000);
  for (uint32_t mtrr : {0x26Eu, 0x26Fu, 0x26Cu, 0x26Du}) hardware.SetMsr(mtrr, 0x0505050505050505);
  LegacyRegionTablesCopy();  // no ACPI table: nothing to copy

  std::array<uint8_t, 36> rsdp{};
  std::memcpy(rsdp.data(), "RSD PTR ", 8);
  std::array<uint8_t, 31> smbios{};
  std::memcpy(smbios.data(), "_SM_", 4);
  const efi::Guid kAcpi20 = efi::kAcpi20TableGuid;
  const efi::Guid kSmbios = efi::kSmbiosTableGuid;
  ASSERT_EQ(fw::Boot().InstallConfigurationTable(&kAcpi20, rsdp.data()), efi::status::kSuccess);
  ASSERT_EQ(fw::Boot().InstallConfigurationTable(&kSmbios, smbios.data()), efi::status::kSuccess);
  efi::LegacyRegionPlacement placement{nullptr, Placement::Place};
  Installed installed(machine, efi::kLegacyRegionPlacementGuid, placement);
  Placement::placed.clear();
  LegacyRegionTablesCopy();
  ASSERT_EQ(Placement::placed.size(), 3u);
  EXPECT_EQ(Placement::placed[0], std::vector<uint8_t>(rsdp.begin(), rsdp.end()));
  EXPECT_EQ(Placement::placed[1], (std::vector<uint8_t>{'I', 'F', 'E', '$', 0}));
  EXPECT_EQ(Placement::placed[2].size(), 31u);

  // The copy of the RSDP goes only where the CSM boots; the region's memory types come back.
  Placement::region.fill(0xAA);
  scene.SeedRaw(u"Setup", SetupValue(0, csm_policy::kDisabled), kPlatformSetupVariableGuid);
  LegacyRegionCleanup();
  EXPECT_EQ(Placement::region[0], 0xAA);
  scene.SeedRaw(u"Setup", SetupValue(0, csm_policy::kEnabled), kPlatformSetupVariableGuid);
  LegacyRegionCleanup();
  EXPECT_EQ(Placement::region[0], 0);
  EXPECT_EQ(Placement::region[35], 0);
  EXPECT_EQ(hardware.Msr(0xC0010010), 0x1000u);
  EXPECT_EQ(hardware.Msr(0x26C), 0x0505050505050505u);
  EXPECT_NE(std::find(hardware.Writes().begin(), hardware.Writes().end(), "msr 26c <- 1818181818181818"),
            hardware.Writes().end());
}

TEST_F(PlatformHooks, AFailedLegacyBootTriesTheGroupsOtherDevices) {
  testfw::LegacyBiosStandIn bios(machine);
  const uint8_t payload[] = {2, 0, 0, 0, 0};
  const auto bbs = testfw::Path({testfw::Node(efi::device_path::kBbs, efi::device_path::kBbsBbs101, payload, 5)});
  BootOptionRecord option = rig::Option(1, kActive);
  option.devicePath = bbs;
  option.legacyDeviceCount = 3;
  EngineBootOptions().boot.push_back(option);
  LegacyBootRetry();  // no "BootCurrent"
  EXPECT_TRUE(bios.boots.empty());
  scene.SeedRaw(u"BootCurrent", {1, 0});
  LegacyBootRetry();
  EXPECT_EQ(bios.boots, (std::vector<DevicePathBytes>{bbs, bbs}));
}

TEST_F(PlatformHooks, AnotherOperatingSystemsLoaderStartsFromAFixedDisk) {
  efi::PlatformOsLoader loader{};
  loader.RedirectRead = Loader::Read;
  loader.RedirectArmed = Loader::Armed;
  Installed installed(machine, efi::kPlatformOsLoaderGuid, loader);
  testfw::FileSystemVolume* volume = nullptr;
  scene.Partition(0, u"OS", &volume);
  const std::u16string path = u"EFI\\" + std::u16string(100, u'V') + u"\\Boot\\bootmgfw.efi";
  volume->WriteFile(u"\\" + path, scene.Image("loader"));

  Loader::armed = false;
  OsLoaderRedirect();
  EXPECT_TRUE(machine.Images().StartedNames().empty());
  Loader::armed = true;
  OsLoaderRedirect();
  EXPECT_EQ(machine.Images().StartedNames(), Strings{"loader"});
}

TEST(SignatureLists, TheCheckTakesOnlyWellFormedChains) {
  const auto list = [](const efi::Guid& type, uint32_t size, uint32_t headerSize, uint32_t signatureSize) {
    std::vector<uint8_t> bytes(size, 0x5A);
    std::memcpy(bytes.data(), &type, sizeof type);
    std::memcpy(bytes.data() + 16, &size, 4);
    std::memcpy(bytes.data() + 20, &headerSize, 4);
    std::memcpy(bytes.data() + 24, &signatureSize, 4);
    return bytes;
  };
  const auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  constexpr efi::Guid kUnknown = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
  const auto x509 = list(kCertX509Guid, 28 + 2 * 40, 0, 40);
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    std::optional<uint32_t> signatures;
  };
  const Case cases[] = {
      {"one list of two signatures", x509, 2},
      {"two lists", join(x509, list(kCertRsa2048Guid, 28 + 50, 0, 30)), 4},
      {"a partial signature counts", list(kCertX509Guid, 28 + 50, 0, 40), 2},
      {"bytes too few for the next list end the chain", join(x509, std::vector<uint8_t>(10, 0)), 2},
      {"a type the firmware does not take", list(kUnknown, 28 + 40, 0, 40), std::nullopt},
      {"a signature header", list(kCertX509Guid, 28 + 40, 4, 40), std::nullopt},
      {"a signature size of 0", list(kCertX509Guid, 28 + 40, 0, 0), std::nullopt},
      {"a list too small", list(kCertX509Guid, 40, 0, 12), std::nullopt},
      {"nothing at all", {}, std::nullopt},
      {"too large", std::vector<uint8_t>(0x20001, 0), std::nullopt},
  };
  for (const Case& c : cases) {
    const auto checked = SignatureListCheck(Bytes(c.data));
    EXPECT_EQ(checked ? std::optional<uint32_t>(*checked) : std::nullopt, c.signatures) << c.what;
  }
}

}  // namespace
}  // namespace vorn::engine::testing
