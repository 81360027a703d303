#include <gtest/gtest.h>

#include <cstring>

#include "platform/services/device_path.h"
#include "platform/services/firmware.h"
#include "platform/services/memory.h"
#include "platform/services/variables.h"
#include "tests/firmware/device_paths.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/variable_store.h"

namespace vorn::fw {
namespace {

constexpr efi::Guid kVendor = {0x1B2C3D4E, 0x5F60, 0x4172, {0x83, 0x94, 0xA5, 0xB6, 0xC7, 0xD8, 0xE9, 0xF0}};

TEST(Variables, ReadAllocGivesTheValueTerminatedOrTheStoresAnswer) {
  testfw::Machine machine;
  machine.Variables().Seed(u"Lang", kVendor, 7, {'f', 'r'});
  {
    auto value = VariableReadAlloc(u"Lang", kVendor);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->size, 2u);
    EXPECT_EQ(value->attributes, 7u);
    EXPECT_STREQ(reinterpret_cast<const char*>(value->data.get()), "fr");
  }
  EXPECT_EQ(VariableReadAlloc(u"Missing", kVendor).status(), efi::status::kNotFound);
  machine.FailAllocation(1);
  EXPECT_EQ(VariableReadAlloc(u"Lang", kVendor).status(), efi::status::kOutOfResources);
}

// A GUID installed as a bare marker (a null interface) is there for a presence check but is no
// interface to call through.
TEST(Protocols, AMarkerWithoutAnInterfaceIsNotFoundAsAnInterface) {
  testfw::Machine machine;
  struct Interface {
    int member = 7;
  } interface;
  constexpr efi::Guid kMarker = {0x6E0F1A2B, 0x3C4D, 0x4E5F, {0x80, 0x91, 0xA2, 0xB3, 0xC4, 0xD5, 0xE6, 0xF7}};
  efi::Handle marker = nullptr;
  machine.Install(&marker, kMarker, nullptr);
  EXPECT_TRUE(LocateProtocolRaw(kMarker).ok());
  EXPECT_TRUE(HandleProtocolRaw(marker, kMarker).ok());
  EXPECT_EQ(LocateProtocol<Interface>(kMarker).status(), efi::status::kNotFound);
  EXPECT_EQ(HandleProtocol<Interface>(marker, kMarker).status(), efi::status::kNotFound);

  efi::Handle real = nullptr;
  machine.Install(&real, kVendor, &interface);
  auto located = LocateProtocol<Interface>(kVendor);
  ASSERT_TRUE(located);
  EXPECT_EQ((*located)->member, 7);
  EXPECT_EQ(*HandleProtocol<Interface>(real, kVendor), &interface);
}

TEST(Memory, ReallocKeepsThePrefixAndTheOldBlockOnFailure) {
  testfw::Machine machine;
  auto old = PoolNew<uint8_t>(4).value();
  std::memcpy(old.get(), "abcd", 4);
  auto grown = PoolRealloc(old, 4, 6);
  ASSERT_TRUE(grown);
  EXPECT_EQ(old, nullptr);
  EXPECT_EQ(std::memcmp(grown->get(), "abcd\0\0", 6), 0);

  machine.FailAllocation(1);
  EXPECT_FALSE(PoolRealloc(*grown, 6, 2));
  EXPECT_NE(*grown, nullptr);
}

TEST(DevicePaths, AppendAndFilePath) {
  testfw::Machine machine;
  const auto pci = testfw::Path({testfw::PciNode(2, 0)});
  const auto usb = testfw::Path({testfw::UsbNode(1, 0)});
  {
    auto both = DevicePathAppend(testfw::AsPath(pci), testfw::AsPath(usb)).value();
    EXPECT_EQ(DevicePathSize(both.get()).value(), testfw::InstanceSize(testfw::AsPath(pci)) * 2);
    auto alone = DevicePathAppend(nullptr, testfw::AsPath(usb)).value();
    EXPECT_EQ(std::memcmp(alone.get(), usb.data(), usb.size()), 0);
    auto empty = DevicePathAppend(nullptr, nullptr).value();
    EXPECT_TRUE(IsEndNode(*empty));
  }

  efi::Handle disk = nullptr;
  ASSERT_EQ(machine.Install(&disk, efi::kDevicePathProtocolGuid, const_cast<uint8_t*>(pci.data())),
            efi::status::kSuccess);
  auto file = FilePathDevicePath(disk, u"\\EFI\\BOOT\\BOOTX64.EFI").value();
  const auto* node = reinterpret_cast<const efi::DevicePathProtocol*>(reinterpret_cast<const uint8_t*>(file.get()) +
                                                                      testfw::InstanceSize(testfw::AsPath(pci)));
  EXPECT_EQ(node->type, efi::device_path::kMedia);
  EXPECT_EQ(node->subType, efi::device_path::kMediaFilePath);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(node + 1)), u"\\EFI\\BOOT\\BOOTX64.EFI");
  EXPECT_EQ(NodeLength(*node), 4 + (21 + 1) * 2u);  // the name and its terminator

  // A node shorter than its header would have the walk spin in place.
  std::vector<uint8_t> broken = {efi::device_path::kHardware, 1, 2, 0};
  EXPECT_FALSE(DevicePathSize(reinterpret_cast<const efi::DevicePathProtocol*>(broken.data())));
  // Held in bytes, the path is walked no further than they go.
  EXPECT_EQ(DevicePathSize(Bytes(pci)).value(), testfw::InstanceSize(testfw::AsPath(pci)));
  EXPECT_FALSE(DevicePathSize(Bytes(pci).first(pci.size() - 1)));
  EXPECT_FALSE(DevicePathSize(Bytes(pci).first(testfw::InstanceSize(testfw::AsPath(pci)) - 1)));
}

}  // namespace
}  // namespace vorn::fw

#include "platform/services/firmware_volume.h"
#include "platform/services/unicode_collation.h"
#include "tests/firmware/firmware_volume.h"
#include "tests/firmware/volume_set.h"

namespace vorn::fw {
namespace {

constexpr efi::Guid kDataFile = {0x6C5D4E3F, 0x2A1B, 0x4C0D, {0x9E, 0x8F, 0x70, 0x61, 0x52, 0x43, 0x34, 0x25}};

TEST(FirmwareVolumes, RawSectionFromTheVolumeThatHoldsTheFile) {
  testfw::Machine machine;
  machine.Volumes().AddFirmwareVolume({0x11111111, 0, 0, {1}});
  machine.Volumes()
      .AddFirmwareVolume({0x22222222, 0, 0, {2}})
      .AddFile(kDataFile)
      .AddSection(efi::section_type::kRaw, {1, 2, 3});
  {
    auto section = FvReadRawSection(kDataFile, LocateHandles(efi::kFirmwareVolume2ProtocolGuid).value());
    ASSERT_TRUE(section);
    EXPECT_EQ(std::vector<uint8_t>(section->bytes().begin(), section->bytes().end()), (std::vector<uint8_t>{1, 2, 3}));

    uint8_t small[2];
    size_t size = sizeof small;
    EXPECT_EQ(
        FvReadRawSectionInto(kDataFile, small, size, LocateHandles(efi::kFirmwareVolume2ProtocolGuid).value()).status(),
        efi::status::kBufferTooSmall);
  }
  // The handle buffer is freed also when no volume has the file: the machine's leak report says so.
  EXPECT_EQ(
      FvReadRawSection({0x33333333, 0, 0, {3}}, LocateHandles(efi::kFirmwareVolume2ProtocolGuid).value()).status(),
      efi::status::kNotFound);
  EXPECT_EQ(UnicodeCollationLocate().status(), efi::status::kNotFound);
}

}  // namespace
}  // namespace vorn::fw
