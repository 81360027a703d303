// The board's hardware read-outs against a modelled machine: the storage lines from a PCI tree,
// Disk Info handles and IDENTIFY data, and the DRAM read-back from the memory controller's
// registers and the voltage protocols.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "features/board/board_registers.h"
#include "features/board/dram_readback.h"
#include "features/board/storage_lines.h"
#include "platform/uefi/protocols/board_sensors.h"
#include "platform/uefi/protocols/device_path.h"
#include "platform/uefi/protocols/disk_info.h"
#include "platform/uefi/protocols/platform_interfaces.h"
#include "tests/features/sata_disk.h"
#include "tests/firmware/device_paths.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/simulated_hardware.h"

namespace vorn::features {
namespace {

namespace reg = board_registers;
using test::Disk;
using test::Identify;

std::u16string Line(std::u16string_view label, std::u16string_view value) {
  return std::u16string(u"\x1b[;37;m") + std::u16string(label) + u"\x1b[;45;m" + std::u16string(value);
}

// The first platform row: processor SATA at bus 0 device 0x11, chipset SATA behind device 2
// function 4, the M.2 slot on the processor's port 1.
class StorageScanTest : public ::testing::Test {
 protected:
  StorageScanTest() {
    hardware.SetCpuid(0x80000001, {.eax = 0x00660F01, .ebx = 0x20000000});
    hardware.SetPciConfig(reg::kEcamBase, {0, 0x11, 0}, 0x08, 0x01060000);  // AHCI: mode byte 6
  }
  void SetChipset(uint8_t index, uint32_t ids, uint8_t secondaryBus, uint8_t mode) {
    record.fill(0);
    chipsetHandle = nullptr;
    record[kChipsetRecordBridgeIndex] = index;
    std::memcpy(&record[kChipsetRecordIds], &ids, sizeof ids);
    chipset.record = record.data();
    hardware.SetPciConfig(reg::kEcamBase, {0, 2, uint8_t(index + 1)}, 0x18, uint32_t(secondaryBus) << 8);
    hardware.SetPciConfig(reg::kEcamBase, {secondaryBus, 0, 1}, 0x08, uint32_t(mode) << 16);
    ASSERT_EQ(machine.Install(&chipsetHandle, kChipsetInfoProtocolGuid, &chipset), efi::status::kSuccess);
  }
  static testfw::DevicePathBytes PathAt(uint8_t device, uint8_t function, uint16_t port) {
    return testfw::Path({testfw::PciNode(device, function), testfw::SataNode(port)});
  }

  testfw::Machine machine;
  testfw::SimulatedHardware hardware;
  std::array<uint8_t, kChipsetRecordSize> record{};
  ChipsetInfoProtocol chipset{};
  efi::Handle chipsetHandle = nullptr;
};

TEST_F(StorageScanTest, DisksLandOnTheirPortsLines) {
  SetChipset(3, 0x43B11022, 0x05, 0x06);
  Disk m2(machine, PathAt(0x11, 0, 1), 1, 0, Identify("Vorn NVMe 1TB", 1953525168));
  Disk first(machine, PathAt(2, 4, 0), 0, 0, Identify("Vorn SSD", 500118192));
  Disk optical(machine, PathAt(2, 4, 4), 4, 0, Identify("Vorn DVD", 0, true));  // map 3: SATA6G_3
  Disk beyond(machine, PathAt(2, 4, 3), 3, 0, Identify("Vorn Far", 100));       // map 6: no line
  Disk elsewhere(machine, PathAt(0x14, 0, 0), 0, 0, Identify("Vorn USB", 100));
  StorageScan();
  EXPECT_EQ(StorageLineText(0), Line(u"SATA6G_1: ", u"Vorn SSD (256.0GB)"));
  EXPECT_EQ(StorageLineText(1), Line(u"SATA6G_2: ", u"N/A"));
  EXPECT_EQ(StorageLineText(2), Line(u"SATA6G_3: ", u"Vorn DVD ATAPI"));
  EXPECT_EQ(StorageLineText(3), Line(u"SATA6G_4: ", u"N/A"));
  EXPECT_EQ(StorageLineText(kM2Line), Line(u"M.2: ", u"Vorn NVMe 1TB (1000.2GB)"));
  machine.Uninstall(chipsetHandle, kChipsetInfoProtocolGuid, &chipset);
}

TEST_F(StorageScanTest, AnUnknownChipsetOrProcessorLeavesNA) {
  struct Case {
    const char* what;
    uint8_t index;
    uint32_t ids;
  };
  for (const Case& c : {Case{"another chipset", 3, 0x43B91022}, Case{"no bridge", 0xFF, 0x43B11022},
                        Case{"a bridge index past the table", 40, 0x43B11022}}) {
    SetChipset(c.index, c.ids, 0x05, 0x06);
    Disk disk(machine, PathAt(2, 4, 0), 0, 0, Identify("Vorn SSD", 500118192));
    StorageScan();
    EXPECT_EQ(StorageLineText(0), Line(u"SATA6G_1: ", u"N/A")) << c.what;
    machine.Uninstall(chipsetHandle, kChipsetInfoProtocolGuid, &chipset);
  }
  hardware.SetCpuid(0x80000001, {.eax = 0x000906EA});
  Disk m2(machine, PathAt(0x11, 0, 1), 1, 0, Identify("Vorn NVMe 1TB", 1953525168));
  StorageScan();
  EXPECT_EQ(StorageLineText(kM2Line), Line(u"M.2: ", u"N/A"));
}

// In IDE mode the port is the device plus twice the channel, the two middle ports exchanged, and
// no disk is the M.2 slot's; a chipset channel past the port map has no line.
TEST_F(StorageScanTest, IdePortsAndChannelsPastTheMap) {
  hardware.SetPciConfig(reg::kEcamBase, {0, 0x11, 0}, 0x08, 0x01010000);  // IDE: mode byte 1
  SetChipset(3, 0x43B11022, 0x05, 0x06);
  Disk slave(machine, PathAt(0x11, 0, 0), 0, 1, Identify("Vorn A", 100));   // port 1: line 2
  Disk master(machine, PathAt(0x11, 0, 1), 1, 0, Identify("Vorn B", 100));  // port 2: line 1
  Disk second(machine, PathAt(0x11, 0, 2), 1, 1, Identify("Vorn C", 100));  // port 3
  Disk far(machine, PathAt(2, 4, 9), 9, 0, Identify("Vorn Far", 100));      // no such channel
  StorageScan();
  EXPECT_EQ(StorageLineText(0), Line(u"SATA6G_1: ", u"N/A"));
  EXPECT_EQ(StorageLineText(1), Line(u"SATA6G_2: ", u"Vorn B (0.0GB)"));
  EXPECT_EQ(StorageLineText(2), Line(u"SATA6G_3: ", u"Vorn A (0.0GB)"));
  EXPECT_EQ(StorageLineText(3), Line(u"SATA6G_4: ", u"Vorn C (0.0GB)"));
  EXPECT_EQ(StorageLineText(kM2Line), Line(u"M.2: ", u"N/A"));
  machine.Uninstall(chipsetHandle, kChipsetInfoProtocolGuid, &chipset);
}

// The later processors keep their SATA controller behind a bridge of bus 0: its mode byte is on
// the bridge's secondary bus.
TEST_F(StorageScanTest, ASataControllerBehindTheProcessorsBridge) {
  hardware.SetCpuid(0x80000001, {.eax = 0x00800F12, .ebx = 0x20000000});
  hardware.SetPciConfig(reg::kEcamBase, {0, 8, 1}, 0x18, 0x00000700);          // secondary bus 7
  hardware.SetPciConfig(reg::kEcamBase, {7, 0, 2}, 0x08, 0x01060000);          // AHCI
  Disk m2(machine, PathAt(8, 1, 3), 3, 0, Identify("Vorn NVMe", 1953525168));  // the M.2 port
  Disk first(machine, PathAt(8, 1, 0), 0, 0, Identify("Vorn SSD", 500118192));
  StorageScan();
  EXPECT_EQ(StorageLineText(0), Line(u"SATA6G_1: ", u"Vorn SSD (256.0GB)"));
  EXPECT_EQ(StorageLineText(kM2Line), Line(u"M.2: ", u"Vorn NVMe (1000.2GB)"));
}

TEST(StorageDiskText, ModelAndCapacityFromIdentify) {
  auto words = Identify("Vorn 4K", 1000000);
  words[106] = 0x5000;  // valid, logical sectors longer than 512 bytes
  words[117] = 2048;    // words a sector: 4096 bytes
  EXPECT_EQ(StorageDiskText(words), u"Vorn 4K (4.0GB)");
  auto old = Identify("Vorn Old", 0);
  old[83] = 0;
  old[60] = 0x4000;  // 28-bit count: 0x4000 sectors
  EXPECT_EQ(StorageDiskText(old), u"Vorn Old (0.0GB)");
}

// ---- DRAM read-back ----------------------------------------------------------------------------

struct DataPort {
  static inline uint8_t type = 1;
  static efi::Status EFIAPI Read(efi::PlatformDataPort*, uint32_t, uint8_t* value) {
    *value = type;
    return efi::status::kSuccess;
  }
};

class DramReadbackTest : public ::testing::Test {
 protected:
  DramReadbackTest() { EXPECT_EQ(machine.Install(&handle, efi::kPlatformDataPortGuid, &port), efi::status::kSuccess); }
  ~DramReadbackTest() override { machine.Uninstall(handle, efi::kPlatformDataPortGuid, &port); }

  // The family-15h controller: the DCT select in F1x10C picks which copy F2 shows.
  void Dct(uint32_t chipSelects, uint32_t timing200, uint32_t split2a0) {
    hardware.SetPciConfig(reg::kEcamBase, reg::kDramController, 0x040, chipSelects);
    hardware.SetPciConfig(reg::kEcamBase, reg::kDramController, 0x200, timing200);
    hardware.SetPciConfig(reg::kEcamBase, reg::kDramController, 0x2A0, split2a0);
    hardware.SetPciConfig(reg::kEcamBase, reg::kDramController, 0x094, 0);
  }

  testfw::Machine machine;
  testfw::SimulatedHardware hardware;
  efi::PlatformDataPort port{DataPort::Read};
  efi::Handle handle = nullptr;
};

TEST_F(DramReadbackTest, TimingsOfTheFamily15hController) {
  DataPort::type = 1;
  Dct(1, 0x2A0C0B16, 0x01230456);
  EXPECT_EQ(DramReadbackQuery(1981), ReadbackKind::PerChannel);
  EXPECT_EQ(DramReadbackQuery(2035), ReadbackKind::PerChannel);  // a drive strength
  EXPECT_EQ(DramReadbackQuery(1913), ReadbackKind::Voltage);
  EXPECT_EQ(DramReadbackQuery(4242), std::nullopt);
  EXPECT_EQ(DramReadbackText(1981, 0), u"   22");  // 0x16 & 0x1F
  EXPECT_EQ(DramReadbackText(1987, 0), u"   42");  // (>> 24) & 0x3F
  EXPECT_EQ(DramReadbackText(1993, 0), u" 1110");  // split: channel A low
  EXPECT_EQ(DramReadbackText(1993, 1), u"  291");  // channel B from bit 16
  EXPECT_EQ(DramReadbackText(2027, 0), u"    1");  // counted from one, field 0
  EXPECT_EQ(DramReadbackText(1981, 2), u"");
  EXPECT_EQ(DramReadbackText(1981, 4), u"  0");
}

TEST_F(DramReadbackTest, AnAbsentChannelShowsNothingAndAStuckIndexReadEnds) {
  DataPort::type = 1;
  Dct(0, 0x16, 0);
  hardware.SetPciConfig(reg::kEcamBase, reg::kDramController, 0x048, 0);
  ASSERT_EQ(DramReadbackQuery(1981), ReadbackKind::PerChannel);
  EXPECT_EQ(DramReadbackText(1981, 0), u"");
  Dct(1, 0x16, 0);
  ASSERT_EQ(DramReadbackQuery(2029), ReadbackKind::PerChannel);
  hardware.SetPciConfig(reg::kEcamBase, reg::kDramController, 0x098, 0);  // never ready
  EXPECT_EQ(DramReadbackText(2029, 0), u"    0");
}

TEST_F(DramReadbackTest, UnifiedControllersReadTheirChannelThroughTheSmnWindow) {
  // The window answers whatever the index register last asked for with this value.
  DataPort::type = 2;
  hardware.SetPciConfig(reg::kEcamBase, reg::kHostBridge, reg::kSmnData, 0x0000130F);
  EXPECT_EQ(DramReadbackQuery(2157), ReadbackKind::PerChannel);
  EXPECT_EQ(DramReadbackText(2157, 1), u"   15");    // 0x208 & 0xFF of channel B's block
  EXPECT_EQ(DramReadbackQuery(2029), std::nullopt);  // the family-15h drive strengths are not here
  DataPort::type = 5;
  EXPECT_EQ(DramReadbackQuery(1981), std::nullopt);
  EXPECT_EQ(DramReadbackText(1981, 0), u"");
}

TEST(DramReadbackTexts, VoltagesAndDriveStrengths) {
  EXPECT_EQ(DramVoltageText(1005), u"1.005V");
  EXPECT_EQ(DramVoltageText(1050), u"1.050V");
  EXPECT_EQ(DramVoltageText(1200), u"1.200V");
  EXPECT_EQ(DramVoltageText(0), u"0.000V");
  EXPECT_EQ(DriveStrengthText(2029, 7), u"   40");
  EXPECT_EQ(DriveStrengthText(2034, 49), u" 53.3");
  EXPECT_EQ(DriveStrengthText(2033, 2), u"    0");
  EXPECT_EQ(DriveStrengthText(1981, 1), u"xxxxx");
}

TEST(DramReadbackVoltage, ReadFromTheRegulatorsProtocol) {
  testfw::Machine machine;
  struct Regulator {
    static efi::Status EFIAPI Read(uint64_t* millivolts) {
      *millivolts = 1350;
      return efi::status::kSuccess;
    }
  };
  efi::DramVoltageProtocol dram{Regulator::Read};
  efi::Handle handle = nullptr;
  EXPECT_EQ(DramReadbackText(1913, 255), u"0.000V");
  ASSERT_EQ(machine.Install(&handle, efi::kDramVoltageProtocolGuid, &dram), efi::status::kSuccess);
  EXPECT_EQ(DramReadbackText(1913, 255), u"1.350V");
  machine.Uninstall(handle, efi::kDramVoltageProtocolGuid, &dram);
}

}  // namespace
}  // namespace vorn::features
