#include <gtest/gtest.h>

#include <cstring>

#include "core/boot/device_path_text.h"
#include "tests/firmware/device_paths.h"
#include "tests/firmware/machine.h"

namespace vorn::engine {
namespace {

using testfw::Node;
using testfw::Path;

TEST(DevicePathText, NamesEachNodeInTurn) {
  testfw::Machine machine;
  const uint8_t atapi[] = {0, 0, 0, 0};
  uint8_t hardDrive[38] = {1};
  const uint32_t signature = 0x1234ABCD;
  std::memcpy(hardDrive + 20, &signature, 4);
  hardDrive[36] = 1;
  hardDrive[37] = 1;
  const uint8_t acpi[8] = {0xD0, 0x41, 0x03, 0x0A};
  const auto path =
      Path({Node(efi::device_path::kAcpi, 1, acpi, sizeof acpi), testfw::PciNode(0x1F, 2),
            Node(efi::device_path::kMessaging, efi::device_path::kMessagingAtapi, atapi, sizeof atapi),
            Node(efi::device_path::kMedia, efi::device_path::kMediaHardDrive, hardDrive, sizeof hardDrive)});
  EXPECT_EQ(DevicePathToDisplayText(testfw::AsPath(path)), u"PCI(1F|2)\\ATA(Pri,Ma)\\HD(Part1,Sig1234ABCD)");

  const auto others =
      Path({testfw::UsbNode(3, 1), testfw::FilePathNode(u"\\EFI\\BOOT\\BOOTX64.EFI"), Node(0x09, 0x02, nullptr, 0),
            Node(efi::device_path::kHardware, efi::device_path::kHardwarePci, nullptr, 0)});
  EXPECT_EQ(DevicePathToDisplayText(testfw::AsPath(others)),
            u"USB(3,1)\\\\EFI\\BOOT\\BOOTX64.EFIDevicePath(Type 9, SubType 2)DevicePath(Type 1, SubType 1)");
}

TEST(DevicePathText, AMalformedPathHasNoText) {
  testfw::Machine machine;
  const std::vector<uint8_t> shortNode = {0x01, 0x01, 0x02, 0x00, 0x7F, 0xFF, 0x04, 0x00};
  EXPECT_EQ(DevicePathToDisplayText(testfw::AsPath(shortNode)), std::nullopt);
  const std::vector<uint8_t> onlyEnd = {0x7F, 0xFF, 0x04, 0x00};
  EXPECT_EQ(DevicePathToDisplayText(testfw::AsPath(onlyEnd)), u"");
}

}  // namespace
}  // namespace vorn::engine
