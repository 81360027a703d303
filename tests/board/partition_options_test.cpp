#include <gtest/gtest.h>

#include <cstring>

#include "board/partition_options.h"
#include "platform/services/load_option.h"
#include "tests/firmware/device_paths.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/variable_store.h"
#include "tests/firmware/volume_set.h"

namespace vorn::board {
namespace {

constexpr uint32_t kNvBsRt = 7;

testfw::DevicePathBytes Disk(uint16_t port) { return testfw::Path({testfw::PciNode(0x1F, 2), testfw::SataNode(port)}); }
efi::Guid Partition(uint8_t n) { return {0x7B000000u + n, 1, 2, {3, 4, 5, 6, 7, 8, 9, n}}; }

class PartitionOptions : public ::testing::Test {
 protected:
  void Seed(uint16_t number, const std::u16string& description, const testfw::DevicePathBytes& path) {
    const auto value =
        fw::SerializeLoadOption(fw::load_option_attribute::kActive, description, Bytes(path.data(), path.size()));
    machine.Variables().Seed(fw::LoadOptionName(u"Boot", number), efi::kGlobalVariableGuid, kNvBsRt, value);
  }
  void SeedOrder(const std::vector<uint16_t>& order) {
    std::vector<uint8_t> bytes(order.size() * 2);
    std::memcpy(bytes.data(), order.data(), bytes.size());
    machine.Variables().Seed(u"BootOrder", efi::kGlobalVariableGuid, kNvBsRt, bytes);
  }
  std::vector<uint16_t> Order() {
    const auto bytes =
        machine.Variables().Read(u"BootOrder", efi::kGlobalVariableGuid).value_or(std::vector<uint8_t>{});
    std::vector<uint16_t> order(bytes.size() / 2);
    std::memcpy(order.data(), bytes.data(), order.size() * 2);
    return order;
  }
  std::optional<fw::LoadOption> Option(uint16_t number) {
    stash = machine.Variables()
                .Read(fw::LoadOptionName(u"Boot", number), efi::kGlobalVariableGuid)
                .value_or(std::vector<uint8_t>{});
    auto parsed = fw::ParseLoadOption(Bytes(stash.data(), stash.size()));
    if (!parsed) return std::nullopt;
    return *parsed;
  }

  testfw::Machine machine;
  std::vector<uint8_t> stash;
};

TEST_F(PartitionOptions, EveryFileSystemWithoutAnOptionGetsOneAfterTheUsersOrder) {
  machine.Volumes().AddPartition(u"VORN ESP", Disk(0), 1, Partition(0));
  machine.Volumes().AddPartition(u"DATA", Disk(0), 2, Partition(1));
  machine.Volumes().AddPartition(u"", Disk(1), 1, Partition(2));
  machine.Volumes().AddFileSystem(u"NOT A MEDIUM");  // no block device under it
  // The user's option reaches the second partition by its short form; the third has one by path.
  Seed(0x0003, u"Loader", testfw::Path({testfw::HardDriveNode(2, Partition(1)), testfw::FilePathNode(u"\\boot.efi")}));
  const auto disk = Disk(1);
  testfw::DevicePathBytes third(disk.begin(), disk.end() - 4);
  const auto node = testfw::HardDriveNode(1, Partition(2));
  third.insert(third.end(), node.begin(), node.end());
  const auto file = testfw::FilePathNode(u"\\EFI\\os\\grub.efi");
  third.insert(third.end(), file.begin(), file.end());
  const auto end = testfw::EndNode();
  third.insert(third.end(), end.begin(), end.end());
  Seed(0x0000, u"OS", third);
  SeedOrder({0x0003, 0x0000});

  const auto made = MakePartitionBootOptions().value();
  ASSERT_EQ(made, (std::vector<uint16_t>{0x0001}));
  EXPECT_EQ(Order(), (std::vector<uint16_t>{0x0003, 0x0000, 0x0001}));
  const auto option = Option(0x0001).value();
  EXPECT_EQ(option.description, u"VORN ESP");
  EXPECT_EQ(option.attributes, fw::load_option_attribute::kActive);
  // The option names the partition itself: the boot manager boots its removable-media file.
  EXPECT_EQ(option.path.Last()->type, efi::device_path::kMedia);
  EXPECT_EQ(option.path.Last()->subType, efi::device_path::kMediaHardDrive);

  // Nothing new the next time.
  EXPECT_TRUE(MakePartitionBootOptions().value().empty());
  EXPECT_EQ(Order().size(), 3u);
}

TEST_F(PartitionOptions, TheFirmwaresOwnMenuOptionIsDropped) {
  constexpr efi::Guid kMenuApp = {0x462CAA21, 0x7614, 0x4503, {0x83, 0x6E, 0x8A, 0xB6, 0xF4, 0x66, 0x23, 0x31}};
  Seed(0x0000, u"UiApp",
       testfw::Path({testfw::FirmwareVolumeNode({1, 2, 3, {4}}), testfw::FirmwareFileNode(kMenuApp)}));
  Seed(0x0001, u"Disk", Disk(0));
  SeedOrder({0x0000, 0x0001});
  ASSERT_TRUE(DropFirmwareMenuOptions());
  EXPECT_FALSE(machine.Variables().Read(u"Boot0000", efi::kGlobalVariableGuid));
  EXPECT_TRUE(machine.Variables().Read(u"Boot0001", efi::kGlobalVariableGuid));
  EXPECT_EQ(Order(), (std::vector<uint16_t>{0x0001}));
}

}  // namespace
}  // namespace vorn::board
