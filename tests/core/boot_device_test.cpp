#include <gtest/gtest.h>

#include "core/post/boot_flow.h"
#include "platform/uefi/protocols/legacy_bios.h"
#include "platform/uefi/protocols/usb_io.h"
#include "tests/core/boot_scene.h"
#include "tests/firmware/block_device.h"
#include "tests/firmware/protocol_database.h"
#include "tests/firmware/system_services.h"

namespace vorn::engine::testing {
namespace {

using testfw::FilePathNode;
using testfw::Path;

constexpr uint32_t kReadyToBoot = 0x03051001;
constexpr uint32_t kLoadError = 0x03051002;
constexpr uint32_t kBootFailed = 0x03051003;
constexpr uint32_t kMajorErrorType = 0x80000002;
const std::u16string kLoader = u"\\EFI\\vorn\\loader.efi";
const std::u16string kRemovable = u"\\EFI\\BOOT\\BOOTX64.EFI";

bool Reported(const testfw::Machine& machine, uint32_t type, uint32_t value) {
  for (const auto& code : machine.StatusCodes())
    if (code.type == type && code.value == value) return true;
  return false;
}

// Counts the notifications of a GUID that the boot signals.
class SignalCounter {
 public:
  explicit SignalCounter(const efi::Guid& guid) {
    event_ = fw::CreateEvent(efi::event_type::kNotifySignal, efi::tpl::kCallback, Count, &count).value();
    void* registration = nullptr;
    fw::Boot().RegisterProtocolNotify(&guid, event_.get(), &registration);
  }
  int count = 0;

 private:
  static void EFIAPI Count(efi::Event, void* context) { ++*static_cast<int*>(context); }
  fw::EventHandle event_;
};

TEST(BootDevice, BootsTheOptionsFileWithItsDataWhileBootCurrentNamesIt) {
  BootScene scene;
  testfw::FileSystemVolume* esp = nullptr;
  const auto partition = scene.Partition(0, u"ESP", &esp);
  std::optional<std::vector<uint8_t>> bootCurrent;
  esp->WriteFile(kLoader, scene.machine.Images().Register("loader", [&](efi::Handle, efi::SystemTable*) {
    bootCurrent = scene.machine.Variables().Read(u"BootCurrent", efi::kGlobalVariableGuid);
    return efi::status::kSuccess;
  }));
  scene.SeedBoot(0x0004, kActive, u"Loader", BootScene::Join(partition, FilePathNode(kLoader)), {'-', 'v'});
  ASSERT_TRUE(BootOptionsLoad());
  SignalCounter before(kBeforeEfiBootSignalGuid);
  SignalCounter after(kAfterBootSignalGuid);
  EnginePostFlow().status = PostStatus::BootOptionsRead;

  EXPECT_EQ(BootOptionBoot(0x0004, nullptr, 0), efi::status::kSuccess);
  ASSERT_EQ(scene.machine.Images().Starts().size(), 1u);
  EXPECT_EQ(scene.machine.Images().Starts()[0].loadOptions, (std::vector<uint8_t>{'-', 'v'}));
  EXPECT_EQ(bootCurrent, (std::vector<uint8_t>{0x04, 0x00}));
  EXPECT_FALSE(scene.machine.Variables().Read(u"BootCurrent", efi::kGlobalVariableGuid));
  EXPECT_TRUE(Reported(scene.machine, efi::status_code::kProgressCode, kReadyToBoot));
  EXPECT_EQ(before.count, 1);
  EXPECT_EQ(after.count, 1);
  EXPECT_EQ(EnginePostFlow().status, PostStatus::BootOptionsRead);
  EXPECT_EQ(BootOptionBoot(0x0005, nullptr, 0), efi::status::kNotFound);
}

TEST(BootDevice, APartitionWithoutAFileBootsItsRemovableMediaFile) {
  BootScene scene;
  testfw::FileSystemVolume* esp = nullptr;
  const auto partition = scene.Partition(0, u"ESP", &esp);
  esp->WriteFile(kRemovable, scene.Image("removable"));

  EXPECT_EQ(BootDevicePath(testfw::AsPath(partition), {}, true), efi::status::kSuccess);
  EXPECT_EQ(scene.machine.Images().StartedNames(), (std::vector<std::string>{"removable"}));
  // The path itself names no file; the second load is the removable-media file.
  ASSERT_EQ(scene.machine.Images().Loads().size(), 2u);
  EXPECT_EQ(scene.machine.Images().Loads()[0].status, efi::status::kNotFound);
  EXPECT_TRUE(scene.machine.Images().Loads()[1].bootPolicy);
  EXPECT_FALSE(Reported(scene.machine, kMajorErrorType, kLoadError));
}

TEST(BootDevice, AFileSystemWithoutABlockDeviceStillBootsItsRemovableMediaFile) {
  BootScene scene;
  const auto path = Path({testfw::PciNode(0x14, 0), testfw::UsbNode(3, 0)});
  scene.machine.Volumes().AddFileSystem(u"STICK", path).WriteFile(kRemovable, scene.Image("stick"));
  EXPECT_EQ(BootDevicePath(testfw::AsPath(path), {}, true), efi::status::kSuccess);
  EXPECT_EQ(scene.machine.Images().StartedNames(), (std::vector<std::string>{"stick"}));
}

TEST(BootDevice, AShortFormHardDrivePathBootsFromTheMatchingPartition) {
  BootScene scene;
  testfw::FileSystemVolume* first = nullptr;
  testfw::FileSystemVolume* second = nullptr;
  scene.Partition(0, u"ONE", &first);
  scene.Partition(1, u"TWO", &second);
  first->WriteFile(kLoader, scene.Image("first"));
  second->WriteFile(kLoader, scene.Image("second"));
  scene.SeedBoot(0x0001, kActive, u"short",
                 Path({testfw::HardDriveNode(1, BootScene::PartitionGuid(1)), FilePathNode(kLoader)}));
  scene.SeedBoot(0x0002, kActive, u"gone",
                 Path({testfw::HardDriveNode(1, BootScene::PartitionGuid(9)), FilePathNode(kLoader)}));
  ASSERT_TRUE(BootOptionsLoad());

  EXPECT_EQ(BootOptionBoot(0x0001, nullptr, 0), efi::status::kSuccess);
  EXPECT_EQ(scene.machine.Images().StartedNames(), (std::vector<std::string>{"second"}));
  // No partition matches: nothing is loaded, and the error is reported.
  EXPECT_EQ(BootOptionBoot(0x0002, nullptr, 0), efi::status::kNotFound);
  EXPECT_TRUE(Reported(scene.machine, kMajorErrorType, kLoadError));
}

TEST(BootDevice, AnImageThePolicyRefusesShowsTheBoxAndIsLetGo) {
  BootScene scene;
  testfw::FileSystemVolume* esp = nullptr;
  const auto partition = scene.Partition(0, u"ESP", &esp);
  esp->WriteFile(kLoader, scene.machine.Images().Register(
                              "unsigned", [](efi::Handle, efi::SystemTable*) { return efi::status::kSuccess; },
                              {.verdict = testfw::ImageSet::Verdict::SecurityViolation}));
  const auto path = BootScene::Join(partition, FilePathNode(kLoader));

  EXPECT_TRUE(efi::IsError(BootDevicePath(testfw::AsPath(path), {}, true)));
  ASSERT_EQ(RecordedPost::boxes.size(), 1u);
  EXPECT_EQ(RecordedPost::boxes[0].type, efi::post_box_type::kCustomButtons);
  EXPECT_TRUE(scene.machine.Images().Starts().empty());
  EXPECT_EQ(scene.machine.Images().LoadedCount(), 0u);
  EXPECT_TRUE(Reported(scene.machine, kMajorErrorType, kLoadError));
}

TEST(BootDevice, AFailingImageIsReportedAndClearsTheScreen) {
  BootScene scene;
  testfw::FileSystemVolume* esp = nullptr;
  const auto partition = scene.Partition(0, u"ESP", &esp);
  esp->WriteFile(kLoader, scene.Image("failing", efi::status::kAborted));
  bool screenReset = false;
  static bool* reset = nullptr;
  reset = &screenReset;
  EngineBootNeighbours().screenResetAfterFailedBoot = [] { *reset = true; };
  const auto path = BootScene::Join(partition, FilePathNode(kLoader));

  EXPECT_EQ(BootDevicePath(testfw::AsPath(path), {}, true), efi::status::kAborted);
  EXPECT_TRUE(Reported(scene.machine, kMajorErrorType, kBootFailed));
  EXPECT_TRUE(screenReset);
  // Without the report flag the failure is only returned.
  const size_t codes = scene.machine.StatusCodes().size();
  EXPECT_EQ(BootDevicePath(testfw::AsPath(path), {}, false), efi::status::kAborted);
  for (size_t i = codes; i < scene.machine.StatusCodes().size(); ++i)
    EXPECT_NE(scene.machine.StatusCodes()[i].value, kBootFailed);
  // The link would otherwise outlive the flag it writes.
  EngineBootNeighbours().screenResetAfterFailedBoot = nullptr;
  reset = nullptr;
}

TEST(BootDevice, BootsAtApplicationPriorityAndGivesTheCallersBack) {
  BootScene scene;
  testfw::FileSystemVolume* esp = nullptr;
  const auto partition = scene.Partition(0, u"ESP", &esp);
  efi::Tpl during = 0;
  esp->WriteFile(kLoader, scene.machine.Images().Register("tpl", [&](efi::Handle, efi::SystemTable*) {
    during = fw::CurrentTpl();
    return efi::status::kSuccess;
  }));
  const auto path = BootScene::Join(partition, FilePathNode(kLoader));
  {
    fw::TplGuard raised(efi::tpl::kCallback);
    EXPECT_EQ(BootDevicePath(testfw::AsPath(path), {}, true), efi::status::kSuccess);
    EXPECT_EQ(fw::CurrentTpl(), efi::tpl::kCallback);
  }
  EXPECT_EQ(during, efi::tpl::kApplication);
}

// A USB stick named by vendor, product and serial number, with a partition the FAT driver
// serves: the USB IO device has Disk IO, and the partition has it open as a child.
struct UsbStick {
  static inline efi::UsbDeviceDescriptor descriptor{};
  static inline std::u16string serial;
  static efi::Status EFIAPI GetDevice(efi::UsbIoProtocol*, efi::UsbDeviceDescriptor* out) {
    *out = descriptor;
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI GetString(efi::UsbIoProtocol*, uint16_t, uint8_t, efi::Char16** out) {
    auto* copy = static_cast<efi::Char16*>(fw::PoolAllocate((serial.size() + 1) * 2).value());
    std::copy(serial.c_str(), serial.c_str() + serial.size() + 1, copy);
    *out = copy;
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI GetLanguages(efi::UsbIoProtocol*, uint16_t** table, uint16_t* size) {
    static uint16_t english = 0x0409;
    *table = &english;
    *size = sizeof english;
    return efi::status::kSuccess;
  }

  explicit UsbStick(BootScene& scene) {
    descriptor = {.length = 18, .descriptorType = 1, .idVendor = 0x0781, .idProduct = 0x5567, .serialNumberString = 3};
    serial = u"4C530001";
    usb.UsbGetDeviceDescriptor = GetDevice;
    usb.UsbGetStringDescriptor = GetString;
    usb.UsbGetSupportedLanguages = GetLanguages;
    devicePath = Path({testfw::PciNode(0x14, 0), testfw::UsbNode(2, 0)});
    scene.machine.Protocols().InstallMultiple(&device, {{&efi::kUsbIoProtocolGuid, &usb},
                                                        {&efi::kDiskIoProtocolGuid, &diskIo},
                                                        {&efi::kDevicePathProtocolGuid, devicePath.data()}});
    volume = &scene.machine.Volumes().AddPartition(u"STICK", devicePath, 1, BootScene::PartitionGuid(7));
    const efi::Handle partition = scene.machine.Volumes().HandleOf(*volume);
    void* interface = nullptr;
    EXPECT_EQ(scene.machine.Protocols().Open(device, &efi::kDiskIoProtocolGuid, &interface, scene.machine.Image(),
                                             partition, efi::open_protocol::kByChildController),
              efi::status::kSuccess);
  }

  efi::UsbIoProtocol usb{};
  uint64_t diskIo = 0;
  DevicePathBytes devicePath;
  efi::Handle device = nullptr;
  testfw::FileSystemVolume* volume = nullptr;
};

DevicePathBytes WwidNode(uint16_t vendor, uint16_t product, const std::u16string& serial) {
  std::vector<uint8_t> payload(6 + serial.size() * 2);
  const uint16_t fields[] = {0, vendor, product};
  std::memcpy(payload.data(), fields, sizeof fields);
  std::memcpy(payload.data() + 6, serial.data(), serial.size() * 2);
  return testfw::Node(efi::device_path::kMessaging, efi::device_path::kMessagingUsbWwid, payload.data(),
                      payload.size());
}

TEST(BootDevice, AUsbShortFormBootsTheSticksRemovableMediaFileAndLetsTheTrialImageGo) {
  BootScene scene;
  UsbStick stick(scene);
  stick.volume->WriteFile(kRemovable, scene.Image("stick"));

  EXPECT_EQ(BootDevicePath(testfw::AsPath(Path({WwidNode(0x0781, 0x5567, u"4C530001")})), {}, true),
            efi::status::kSuccess);
  EXPECT_EQ(scene.machine.Images().StartedNames(), (std::vector<std::string>{"stick"}));
  EXPECT_EQ(scene.machine.Images().LoadedCount(), 0u);
  // Another serial number is another stick.
  EXPECT_EQ(BootDevicePath(testfw::AsPath(Path({WwidNode(0x0781, 0x5567, u"4C530002")})), {}, true),
            efi::status::kNotFound);
}

struct LegacyBios {
  static inline std::vector<DevicePathBytes> booted;
  static inline efi::Status answer = efi::status::kSecurityViolation;
  static efi::Status EFIAPI Boot(efi::LegacyBiosProtocol*, efi::DevicePathProtocol* path, uint32_t, void*) {
    booted.push_back(
        DevicePathBytes(reinterpret_cast<uint8_t*>(path), reinterpret_cast<uint8_t*>(path) + testfw::PathSize(path)));
    return answer;
  }
  efi::LegacyBiosProtocol protocol{};
};

TEST(BootDevice, ALegacyPathGoesToTheLegacyBiosWithItsHooks) {
  BootScene scene;
  const auto bbs =
      Path({testfw::Node(efi::device_path::kBbs, efi::device_path::kBbsBbs101, "\x02\x00\x00\x00\x00", 5)});
  EXPECT_EQ(BootDevicePath(testfw::AsPath(bbs), {}, true), efi::status::kNotFound);  // no legacy BIOS

  LegacyBios legacy;
  LegacyBios::booted.clear();
  legacy.protocol.LegacyBoot = LegacyBios::Boot;
  efi::Handle handle = nullptr;
  scene.machine.Install(&handle, efi::kLegacyBiosProtocolGuid, &legacy.protocol);
  static int hooks = 0;
  hooks = 0;
  static constexpr HookHandler kCount[] = {HookHandler(+[] { ++hooks; })};
  static constexpr HookEntry kTable[] = {{HookId::HOOK_LEGACY_BOOT_BEFORE, kCount},
                                         {HookId::HOOK_LEGACY_BOOT_AFTER, kCount}};
  InstallHookTable(kTable);
  SignalCounter after(kAfterBootSignalGuid);

  EXPECT_EQ(BootDevicePath(testfw::AsPath(bbs), {}, true), efi::status::kSecurityViolation);
  EXPECT_EQ(LegacyBios::booted, (std::vector<DevicePathBytes>{bbs}));
  EXPECT_EQ(hooks, 2);
  EXPECT_EQ(after.count, 1);
  EXPECT_EQ(RecordedPost::boxes.size(), 1u);
  LegacyBios::answer = efi::status::kDeviceError;
  EXPECT_EQ(BootDevicePath(testfw::AsPath(bbs), {}, true), efi::status::kDeviceError);
  EXPECT_EQ(RecordedPost::boxes.size(), 1u);  // only a security violation has a box
  scene.machine.Uninstall(handle, efi::kLegacyBiosProtocolGuid, &legacy.protocol);
}

TEST(BootDevice, FastBootWithoutItsProtocolSignalsAndIsUnsupported) {
  BootScene scene;
  EnginePostFlow().status = PostStatus::BootOptionsRead;
  EXPECT_EQ(FastBootFlowSet(), efi::status::kSuccess);
  SignalCounter before(kBeforeEfiBootSignalGuid);
  SignalCounter after(kAfterBootSignalGuid);
  EXPECT_EQ(BootDevicePath(testfw::AsPath(BootScene::DiskPath(0)), {}, true), efi::status::kUnsupported);
  EXPECT_EQ(before.count, 1);
  EXPECT_EQ(after.count, 1);
  EXPECT_EQ(EnginePostFlow().status, PostStatus::Booting);
}

TEST(BootDevice, AFileOnAnyVolumeBootsFromTheFirstVolumeThatHasIt) {
  BootScene scene;
  EXPECT_EQ(BootFilePathOnAnyVolume(u"\\boot.efi"), efi::status::kUnsupported);
  scene.machine.Volumes().AddFileSystem(u"EMPTY");
  scene.machine.Volumes().AddFileSystem(u"FULL").WriteFile(u"\\boot.efi", scene.Image("full"));
  scene.machine.Volumes().AddFileSystem(u"LATE").WriteFile(u"\\boot.efi", scene.Image("late"));
  EXPECT_EQ(BootFilePathOnAnyVolume(u"\\boot.efi"), efi::status::kSuccess);
  EXPECT_EQ(scene.machine.Images().StartedNames(), (std::vector<std::string>{"full"}));
  EXPECT_EQ(BootFilePathOnAnyVolume(u"\\other.efi"), efi::status::kNotFound);
}

TEST(BootDevice, AVolumeFileBootsByItsName) {
  BootScene scene;
  constexpr const efi::Guid& kFile = vorn::engine::kDefaultBootFileGuid;
  scene.machine.Volumes()
      .AddFirmwareVolume({0x11112222, 0, 0, {1}})
      .AddFile(kFile, efi::fv_file_type::kApplication)
      .AddSection(efi::section_type::kPe32, scene.Image("shell"));
  EXPECT_EQ(BootFvFileByGuid(kFile), efi::status::kSuccess);
  EXPECT_EQ(scene.machine.Images().StartedNames(), (std::vector<std::string>{"shell"}));
}

TEST(BootDevice, AKeyOptionBootsOnlyOnceAKeyChoseIt) {
  BootScene scene;
  testfw::FileSystemVolume* esp = nullptr;
  const auto partition = scene.Partition(0, u"ESP", &esp);
  esp->WriteFile(kLoader, scene.Image("chosen"));
  scene.SeedBoot(0x0002, kActive, u"Chosen", BootScene::Join(partition, FilePathNode(kLoader)));
  ASSERT_TRUE(BootOptionsLoad());
  EXPECT_EQ(KeyOptionBoot(), efi::status::kNotFound);
  EngineBootState().keyOptionBootNumber = 0x0002;
  EXPECT_EQ(KeyOptionBoot(), efi::status::kSuccess);
  EXPECT_EQ(scene.machine.Images().StartedNames(), (std::vector<std::string>{"chosen"}));
}

}  // namespace
}  // namespace vorn::engine::testing
