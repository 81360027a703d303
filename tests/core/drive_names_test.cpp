#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/boot/drive_names.h"
#include "core/boot/legacy_bios.h"
#include "tests/core/boot_scene.h"
#include "tests/core/security_scene.h"
#include "tests/firmware/legacy_bios.h"
#include "tests/firmware/storage_devices.h"

namespace vorn::engine::testing {
namespace {

using testfw::Node;
using testfw::Path;
using testfw::PciNode;
using testfw::SataNode;

constexpr uint8_t kMessaging = efi::device_path::kMessaging;

// A driver that names the disk it manages, as a SATA driver's Component Name 2 does.
struct DiskDriver {
  static efi::Status EFIAPI Name(efi::ComponentName2Protocol* self, efi::Handle, efi::Handle, const char*,
                                 efi::Char16** name) {
    *name = const_cast<efi::Char16*>(reinterpret_cast<DiskDriver*>(self)->model);
    return status::kSuccess;
  }
  DiskDriver(testfw::Machine& machine, efi::Handle disk, const char16_t* name) : model(name) {
    machine.Install(&image, efi::kComponentName2ProtocolGuid, &protocol);
    void* interface = nullptr;
    fw::Boot().OpenProtocol(disk, &efi::kBlockIoProtocolGuid, &interface, image, disk, efi::open_protocol::kByDriver);
  }
  efi::ComponentName2Protocol protocol{nullptr, Name, nullptr};
  const char16_t* model;
  efi::Handle image = nullptr;
};

class DriveNames : public ::testing::Test {
 protected:
  DriveNames() {
    scene.machine.Variables().Seed(u"PlatformLang", efi::kGlobalVariableGuid, kNvBsRt, rig::Text("en-US"));
    SetEngineHiiHandle(scene.machine.Hii().Add(ReadFile(VORN_STRINGS_HPK)).value());
  }
  ~DriveNames() override { LegacyBiosForget(); }

  testfw::BlockDevice& Disk(const DevicePathBytes& path, uint64_t blocks = 131072) {
    return scene.machine.Volumes().AddBlockDevice(path, {.blockSize = 512, .blocks = blocks});
  }
  efi::Handle HandleOf(const testfw::BlockDevice& device) { return scene.machine.Volumes().HandleOf(device); }
  static DevicePathBytes PartitionPath(const DevicePathBytes& disk, uint8_t n) {
    return BootScene::Join(disk, testfw::HardDriveNode(1, BootScene::PartitionGuid(n)));
  }

  BootScene scene;
};

TEST_F(DriveNames, TheSizeLabelIsTheWholeDisksEvenForAPartition) {
  const auto disk = Path({PciNode(0x1F, 2), SataNode(0)});
  Disk(disk, (uint64_t{1} << 30) / 512);  // exactly 1 GiB
  scene.machine.Volumes().AddBarePartition(disk, 1, BootScene::PartitionGuid(1));
  EXPECT_EQ(DriveSizeLabel(testfw::AsPath(disk)), u" (1024MB) ");
  EXPECT_EQ(DriveSizeLabel(testfw::AsPath(PartitionPath(disk, 1))), u" (1024MB) ");

  // A path without a storage node, and a disk without its medium, have no label.
  EXPECT_FALSE(DriveSizeLabel(testfw::AsPath(Path({PciNode(0x1F, 2)}))));
  const auto empty = Path({PciNode(0x1F, 2), SataNode(1)});
  Disk(empty).Media().mediaPresent = false;
  EXPECT_FALSE(DriveSizeLabel(testfw::AsPath(empty)));
}

TEST_F(DriveNames, TheSataPortFollowsTheBoardsControllerTables) {
  struct Case {
    const char* what;
    uint8_t device, function;
    uint32_t id;
    uint32_t channel, ideDevice;
    DevicePathBytes node;
    uint8_t expected;
  };
  const auto sata = SataNode(0);
  const uint8_t atapiPayload[] = {0, 0, 0, 0};
  const auto atapi = Node(kMessaging, efi::device_path::kMessagingAtapi, atapiPayload, sizeof atapiPayload);
  const auto nvme = Node(kMessaging, efi::device_path::kMessagingNvme, atapiPayload, sizeof atapiPayload);
  const Case cases[] = {
      {"chipset channel 2 is the M.2 socket", 0, 1, 0x43B81022, 2, 0, sata, kM2SocketPort},
      {"chipset channel 0 is port 0", 0, 1, 0x43B71022, 0, 0, sata, 0},
      {"chipset channel 4 is port 2", 0, 1, 0x43B51022, 4, 0, sata, 2},
      {"a channel the chipset does not have", 0, 1, 0x43B71022, 9, 0, sata, kUnknownPort},
      {"add-in controller at function 0", 0, 0, 0x79011022, 0, 0, sata, 0},
      {"its channel 1 is the M.2 socket", 0, 0, 0x79041022, 1, 0, sata, kM2SocketPort},
      {"add-in controller at function 2", 0, 2, 0x79011022, 3, 0, sata, kM2SocketPort},
      {"the controller at device 0x11", 0x11, 0, 0x12345678, 2, 0, sata, 2},
      {"an unknown controller", 3, 0, 0x12345678, 0, 0, sata, kUnknownPort},
      {"an NVMe drive", 0, 1, 0x43B71022, 0, 0, nvme, kUnknownPort},
      {"an ATAPI slave", 0, 1, 0, 0, 1, atapi, 2},
      {"beyond the ATAPI ports", 0, 5, 0, 1, 1, atapi, kUnknownPort},
  };
  uint8_t rootPort = 0;
  for (const Case& c : cases) {
    // Each case's controller sits behind a root port of its own, so that every path is new.
    const auto root = PciNode(0x1C, rootPort++);
    testfw::PciFunctionStandIn controller(scene.machine, Path({root, PciNode(c.device, c.function)}), 1, c.device,
                                          c.function);
    controller.SetConfig(efi::pci_config::kVendorDevice, c.id);
    const efi::Handle disk = HandleOf(Disk(Path({root, PciNode(c.device, c.function), c.node})));
    ASSERT_NE(disk, nullptr);
    testfw::DiskInfoStandIn info(scene.machine, disk, c.channel, c.ideDevice);
    EXPECT_EQ(SataPortIndex(disk), c.expected) << c.what;
  }
  // Without Disk Info nothing can be told.
  const efi::Handle bare = HandleOf(Disk(Path({PciNode(0, 1), SataNode(7)})));
  EXPECT_EQ(SataPortIndex(bare), kUnknownPort);
}

TEST_F(DriveNames, HardDriveOptionsAreNamedWithTheirPortAndModel) {
  testfw::PciFunctionStandIn controller(scene.machine, Path({PciNode(0, 1)}), 0, 0, 1);
  controller.SetConfig(efi::pci_config::kVendorDevice, 0x43B71022);
  const auto diskPath = Path({PciNode(0, 1), SataNode(0)});
  const efi::Handle disk = HandleOf(Disk(diskPath));
  testfw::DiskInfoStandIn info(scene.machine, disk, 0, 0);
  DiskDriver driver(scene.machine, disk, u"VORN DISK 2TB   ");
  scene.machine.Volumes().AddPartition(u"OS", diskPath, 1, BootScene::PartitionGuid(1));
  const auto present = Path({testfw::HardDriveNode(1, BootScene::PartitionGuid(1))});
  EXPECT_EQ(HardDriveOptionName(testfw::AsPath(present), u"System"), u"System (SATA6G_1: VORN DISK 2TB)");

  // A partition without a file system is a drive that is not there; no partition, no name.
  scene.machine.Volumes().AddBarePartition(diskPath, 1, BootScene::PartitionGuid(2));
  const auto bare = Path({testfw::HardDriveNode(1, BootScene::PartitionGuid(2))});
  EXPECT_EQ(HardDriveOptionName(testfw::AsPath(bare), u"Other"), u"Other (Drive not present)");
  const auto gone = Path({testfw::HardDriveNode(1, BootScene::PartitionGuid(3))});
  EXPECT_FALSE(HardDriveOptionName(testfw::AsPath(gone), u"Gone"));

  // Setup entry renames the hard-drive options, once however often it is entered.
  scene.SeedBoot(0x0001, kActive, u"System", present);
  scene.SeedBoot(0x0002, kActive, u"Shell", BootScene::DiskPath(5));
  ASSERT_TRUE(BootOptionsLoad());
  HardDriveOptionNamesRefresh();
  HardDriveOptionNamesRefresh();
  EXPECT_EQ(BootOptionFind(1)->description, u"System (SATA6G_1: VORN DISK 2TB)");
  EXPECT_EQ(BootOptionFind(2)->description, u"Shell");
}

TEST_F(DriveNames, LegacyDevicesAreNamedByTheLastNodeThatNamesOne) {
  testfw::LegacyBiosStandIn bios(scene.machine);
  bios.AddChannel(efi::ata_identify::kNotReported, efi::ata_identify::kNotReported);
  bios.AddChannel(efi::ata_identify::kSataGen2, 0);
  auto table = BbsTable::Get();
  ASSERT_TRUE(table);

  const auto u8s = [](std::initializer_list<uint8_t> bytes) { return std::vector<uint8_t>(bytes); };
  std::vector<uint8_t> mac(33, 0);
  const uint8_t address[] = {0x00, 0x11, 0x22, 0x33, 0x44, 0xAA};
  std::copy(std::begin(address), std::end(address), mac.begin());  // interface type 0 (Ethernet) at 32
  struct Case {
    const char* what;
    std::vector<DevicePathBytes> nodes;
    uint64_t bbsIndex;
    std::optional<std::u16string> expected;
  };
  const auto node = [](uint8_t subType, const std::vector<uint8_t>& payload) {
    return Node(kMessaging, subType, payload.data(), payload.size());
  };
  const Case cases[] = {
      {"an IDE position", {node(1, u8s({1, 0, 0, 0}))}, 1, u"Secondary Master"},
      {"a SATA drive behind IDE", {node(1, u8s({0, 1, 0, 0}))}, 3, u"SATA 1"},
      {"a position IDE does not have", {node(1, u8s({2, 1, 0, 0}))}, 1, std::nullopt},
      {"SCSI", {node(2, u8s({5, 0, 2, 0}))}, 0, u"SCSI 5 LUN 2"},
      {"the MAC address in hexadecimal", {node(11, mac)}, 0, u"Mac: 0011223344aa"},
      {"the last naming node wins", {node(5, u8s({3, 0})), node(17, u8s({2}))}, 0, u"USB Logical Device 2"},
      {"a node too short for its field names nothing", {node(2, u8s({5}))}, 0, std::nullopt},
      {"USB mass storage", {node(15, u8s({0, 0, 0, 0, 8, 6, 80}))}, 0, u"USB 8h - Mass Storage Device"},
  };
  for (const Case& c : cases) {
    DevicePathBytes path = PciNode(0x14, 0);
    for (const auto& n : c.nodes) path.insert(path.end(), n.begin(), n.end());
    const auto end = testfw::EndNode();
    path.insert(path.end(), end.begin(), end.end());
    efi::Handle device = nullptr;
    scene.machine.Install(&device, efi::kDevicePathProtocolGuid, path.data());
    EXPECT_EQ(BbsDeviceName(device, c.bbsIndex, *table), c.expected) << c.what;
    scene.machine.Uninstall(device, efi::kDevicePathProtocolGuid, path.data());
  }
  EXPECT_FALSE(BbsDeviceName(nullptr, 0, *table));
}

}  // namespace
}  // namespace vorn::engine::testing
