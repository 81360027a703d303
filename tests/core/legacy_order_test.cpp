#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/boot/legacy_bios.h"
#include "core/boot/legacy_device_order.h"
#include "core/save/legacy_order_save.h"
#include "core/save/save_signals.h"
#include "core/variables/var_cache_state.h"
#include "tests/core/boot_scene.h"
#include "tests/core/engine_rig.h"
#include "tests/core/security_scene.h"
#include "tests/firmware/legacy_bios.h"
#include "tests/firmware/simulated_hardware.h"

namespace vorn::engine::testing {
namespace {

using testfw::LegacyBiosStandIn;

// Goes into the high byte of an entry and leaves the index in the low byte: device 1, when
// disabled, is stored as 0xFF01.
constexpr uint16_t kDisabled = 0xFF00;
constexpr uint32_t kHardDisk = efi::bbs_type::kHardDisk;
constexpr uint32_t kNetwork = efi::bbs_type::kEmbeddedNetwork;
constexpr uint32_t kCdRom = efi::bbs_type::kCdRom;

DevicePathBytes BbsPath(uint16_t type) {
  // The payload is the device type in little-endian order, two bytes of status flags and the NUL
  // of an empty description.
  const uint8_t payload[] = {uint8_t(type), uint8_t(type >> 8), 0, 0, 0};
  return testfw::Path({testfw::Node(efi::device_path::kBbs, efi::device_path::kBbsBbs101, payload, sizeof payload)});
}

struct Group {
  uint32_t type;
  std::vector<uint16_t> entries;
};
// Groups are packed without padding: four bytes of type, two of length, then two per entry. The
// length counts itself and the entries but not the type, so three entries give 8 in a group of 12
// bytes.
std::vector<uint8_t> Order(const std::vector<Group>& groups) {
  std::vector<uint8_t> bytes;
  for (const Group& group : groups) {
    const auto length = uint16_t(2 + 2 * group.entries.size());
    const size_t at = bytes.size();
    bytes.resize(at + 6 + 2 * group.entries.size());
    // The fields are copied as bytes because they can fall on any offset within the vector.
    std::memcpy(bytes.data() + at, &group.type, 4);
    std::memcpy(bytes.data() + at + 4, &length, 2);
    std::memcpy(bytes.data() + at + 6, group.entries.data(), 2 * group.entries.size());
  }
  return bytes;
}

// A device handle with a device path, as a bus driver makes it.
struct Device {
  // The handle starts out null, so Install makes a new one. It is given the address of the bytes
  // inside path, which must therefore stay unchanged for as long as the device is installed.
  Device(testfw::Machine& machine, DevicePathBytes devicePath) : machine(machine), path(std::move(devicePath)) {
    machine.Install(&handle, efi::kDevicePathProtocolGuid, path.data());
  }
  // Uninstalling comes before the members go, so the machine is not left with a pointer to freed
  // bytes. It also means that a Device must be destroyed before its machine.
  ~Device() { machine.Uninstall(handle, efi::kDevicePathProtocolGuid, path.data()); }
  testfw::Machine& machine;
  DevicePathBytes path;
  efi::Handle handle = nullptr;
};

class LegacyOrder : public ::testing::Test {
 protected:
  LegacyOrder() {
    const auto strings = ReadFile(VORN_STRINGS_HPK);
    // The language is seeded before a string is fetched, since the engine reads it once and keeps
    // it.
    scene.machine.Variables().Seed(u"PlatformLang", efi::kGlobalVariableGuid, kNvBsRt, rig::Text("en-US"));
    SetEngineHiiHandle(scene.machine.Hii().Add(strings).value());
    LegacyOrderLink();
  }
  ~LegacyOrder() override { LegacyBiosForget(); }

  void SeedOrder(const std::vector<Group>& groups) {
    scene.SeedRaw(u"LegacyDevOrder", Order(groups), kLegacyDevOrderGuid);
  }
  // A missing variable reads as an empty order, which then fails the comparison instead of ending
  // the test with an exception.
  std::vector<uint8_t> StoredOrder() {
    return scene.machine.Variables().Read(u"LegacyDevOrder", kLegacyDevOrderGuid).value_or(std::vector<uint8_t>{});
  }
  // Devices 0 to n-1 of the hard-disk type, each on a handle of its own.
  void HardDisks(size_t count) {
    for (size_t i = 0; i < count; ++i) {
      // The paths start at 10 and differ per device, which lets "DisabledDevs" name one of them.
      // BBS indices follow the order of the Add calls, so in a fresh fixture device i also has
      // index i.
      devices.push_back(std::make_unique<Device>(scene.machine, BootScene::DiskPath(uint16_t(10 + i))));
      bios.Add({.type = efi::bbs_type::kHardDisk, .handle = devices.back()->handle});
    }
  }

  BootScene scene;
  LegacyBiosStandIn bios{scene.machine};
  testfw::SimulatedHardware hardware;
  // Declared last and so destroyed first: the devices uninstall themselves while the machine in
  // scene is still there.
  std::vector<std::unique_ptr<Device>> devices;
};

TEST_F(LegacyOrder, TheRebuildEnablesDevicesTheUserDidNotDisableAndMovesTheOthersLast) {
  HardDisks(4);
  struct Case {
    const char* what;
    bool device1Disabled;  // listed in "DisabledDevs"
    std::vector<uint16_t> expected;
  };
  const Case cases[] = {
      {"re-enabled in place", false, {3, 1, 2}},
      {"kept disabled, behind the enabled ones", true, {3, 2, 1 | kDisabled}},
  };
  for (const Case& c : cases) {
    scene.SeedBoot(0x0001, kActive, u"Hard disks", BbsPath(efi::bbs_type::kHardDisk));
    scene.SeedOrder(u"BootOrder", {1});
    // Both cases begin with device 1 disabled in the middle. Device 0 exists but is not listed,
    // and the rebuild does not add it.
    SeedOrder({{kHardDisk, {3, 1 | kDisabled, 2}}});
    // "DisabledDevs" holds device paths, not BBS indices. With an empty list nothing confirms the
    // disabled mark in the order, so the load removes it.
    if (c.device1Disabled)
      scene.SeedRaw(u"DisabledDevs", devices[1]->path, kDisabledDevsGuid);
    else
      scene.machine.Variables().Seed(u"DisabledDevs", kDisabledDevsGuid, 3, {});
    ASSERT_TRUE(BootOptionsLoad());
    EXPECT_EQ(StoredOrder(), Order({{kHardDisk, c.expected}})) << c.what;
    const BootOptionRecord* option = BootOptionFind(1);
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->legacyDeviceCount, 3);
    ASSERT_EQ(option->legacyDevices.size(), 3u);
    // The option's own list follows the rebuilt order, so it begins with device 3.
    EXPECT_EQ(option->legacyDevices[0].bbsIndex, 3);
    EXPECT_EQ(scene.U16(u"LegacyDev", kLegacyDevOrderGuid), 1);
    EXPECT_EQ(scene.U16(u"LegacyGroup", kLegacyDevOrderGuid), 0);
  }
}

TEST_F(LegacyOrder, ANetworkGroupIsAlwaysEnabledAgain) {
  HardDisks(2);
  scene.SeedBoot(0x0002, kActive, u"Network", BbsPath(efi::bbs_type::kEmbeddedNetwork));
  scene.SeedOrder(u"BootOrder", {2});
  scene.SeedRaw(u"DisabledDevs", devices[0]->path, kDisabledDevsGuid);
  // Both entries are marked disabled and device 0 is in "DisabledDevs" too, yet both come back
  // enabled. The type of the group decides this, as the devices themselves are registered as hard
  // disks.
  SeedOrder({{kNetwork, {0 | kDisabled, 1 | kDisabled}}});
  ASSERT_TRUE(BootOptionsLoad());
  EXPECT_EQ(StoredOrder(), Order({{kNetwork, {0, 1}}}));
}

TEST_F(LegacyOrder, MalformedGroupsAndUnknownDevicesAreLeftOutAndTheRestStands) {
  HardDisks(2);
  scene.SeedBoot(0x0001, kActive, u"Hard disks", BbsPath(efi::bbs_type::kHardDisk));
  scene.SeedBoot(0x0002, kActive, u"CD", BbsPath(efi::bbs_type::kCdRom));
  scene.SeedBoot(0x0003, kActive, u"EFI disk", BootScene::DiskPath(0));
  scene.SeedOrder(u"BootOrder", {1, 2, 3});
  // The hard-disk group names a device the BBS table does not have; the CD group's length runs
  // past the end of the value.
  auto value = Order({{kHardDisk, {1, 9, 0}}, {kCdRom, {0}}});
  // The hard-disk group takes 12 bytes and the CD group 8, so the fourth byte from the end is
  // number 16, the low byte of the CD group's length. It changes from 4 to 64, far more than is
  // left.
  value[value.size() - 4] = 0x40;
  scene.SeedRaw(u"LegacyDevOrder", value, kLegacyDevOrderGuid);
  ASSERT_TRUE(BootOptionsLoad());
  // Device 9 is dropped from its group while the order of the others stays, 1 before 0.
  EXPECT_EQ(StoredOrder(), Order({{kHardDisk, {1, 0}}}));
  EXPECT_EQ(scene.Order(u"BootOrder"), (std::vector<uint16_t>{1, 3}));  // the CD option has no group
  EXPECT_EQ(BootOptionFind(1)->legacyDeviceCount, 2);
}

TEST_F(LegacyOrder, DevicesAreNamedByTheirDescriptionOrTheirPathAndType) {
  constexpr uint64_t kDescriptionAt = 0xF1230;
  hardware.SetMemory(kDescriptionAt, {'L', 'e', 'g', 'a', 'c', 'y', ' ', 'D', 'i', 's', 'k', 0});
  Device usb(scene.machine, testfw::Path({testfw::PciNode(0x14, 0), testfw::UsbNode(3, 0)}));
  // The description is a memory address, which is why the text is placed in the simulated memory
  // first. This device has no handle, so its name can come from nowhere else.
  bios.Add({.type = efi::bbs_type::kHardDisk, .description = kDescriptionAt});
  bios.Add({.type = efi::bbs_type::kUsb, .handle = usb.handle});
  // No description, no handle and an unknown type, so both halves of the name have to fall back.
  bios.Add({.type = 0x77});
  scene.SeedBoot(0x0001, kActive, u"Legacy", BbsPath(efi::bbs_type::kHardDisk));
  scene.SeedOrder(u"BootOrder", {1});
  SeedOrder({{kHardDisk, {0, 1, 2}}});
  ASSERT_TRUE(BootOptionsLoad());
  const BootOptionRecord* option = BootOptionFind(1);
  ASSERT_EQ(option->legacyDevices.size(), 3u);
  EXPECT_EQ(option->legacyDevices[0].name, u"Legacy Disk");
  // The first "USB 3" comes from the port in the device path, the last "USB" from the BBS type.
  EXPECT_EQ(option->legacyDevices[1].name, u"USB 3 USB");
  EXPECT_EQ(option->legacyDevices[2].name, u"Unknown Unknown");
}

class CachedGroup : public LegacyOrder {
 protected:
  static constexpr uint16_t X = 1, Y = 2, Z = 3;
  CachedGroup() {
    EngineVariables().working = VarCacheArray::Create(VariableCount()).value();
    BootOptionTables& tables = EngineBootOptions();
    // In the cached order a disabled slot holds this placeholder instead of a marked index, so it
    // must be set before the edits look for disabled slots.
    tables.bootPlaceholder = P;
    BootOptionRecord option = rig::Option(1, kActive);
    option.devicePath = BbsPath(efi::bbs_type::kHardDisk);
    // Five slots but three named devices: the other two slots stand for disabled ones.
    option.legacyDeviceCount = 5;
    option.legacyDevices = {{X, u"x"}, {Y, u"y"}, {Z, u"z"}};
    tables.boot.push_back(option);
    // The pointer is taken after the record was added, since growing the list could move it.
    tables.selectedLegacyGroup = &tables.boot[0];
  }
  // Replaces the whole cached order with one hard-disk group, so a test can start again from a
  // known state.
  void Cache(const std::vector<uint16_t>& slots) {
    *EngineVariables().working.At(Index(SetupVariable::LegacyDeviceOrder)) =
        VarCacheEntry::CopyOf(Bytes(Order({{kHardDisk, slots}}))).value();
  }
  // LegacyDevOrderSlotSet takes a byte offset into the order. The first group's header is 6 bytes,
  // so slot 1 is at 6 + 2 = 8. A refused edit comes back without a value.
  std::optional<std::vector<uint8_t>> Set(uint16_t value, uint32_t slot) {
    auto order = LegacyDevOrderSlotSet(value, 6 + 2 * slot);
    if (!order) return std::nullopt;
    return rig::View(order->View());
  }
  // Differs from the three device numbers, so a disabled slot cannot be mistaken for a device.
  static constexpr uint16_t P = 0x7777;
};

TEST_F(CachedGroup, OneSlotSetDisablesEnablesOrSwaps) {
  struct Case {
    const char* what;
    uint16_t value;
    uint32_t slot;
    std::vector<uint16_t> expected;
  };
  // Enabled devices stay together at the front and no device appears twice. Disabling slot 1
  // removes Y and moves Z up. Putting Y into slot 3 takes it out of slot 1 first, so it ends in
  // slot 2, right behind Z. Putting Z into slot 0 sends X to slot 2, where Z was.
  const Case cases[] = {
      {"disabling closes up", P, 1, {X, Z, P, P, P}},
      {"a disabled slot takes a device as the last enabled one", Y, 3, {X, Z, Y, P, P}},
      {"two devices swap", Z, 0, {Z, Y, X, P, P}},
      {"the same value changes nothing", Y, 1, {X, Y, Z, P, P}},
  };
  for (const Case& c : cases) {
    Cache({X, Y, Z, P, P});
    EXPECT_EQ(Set(c.value, c.slot), Order({{kHardDisk, c.expected}})) << c.what;
  }
  // A slot outside the selected group is no edit.
  Cache({X, Y, Z, P, P});
  // Five slots end at byte 16, which is the offset of slot 5. Offset 7 on the next line is inside
  // the group but falls between the starts of slots 0 and 1.
  EXPECT_FALSE(Set(X, 5));
  EXPECT_FALSE(LegacyDevOrderSlotSet(X, 7));
}

TEST_F(CachedGroup, MovesFindTheirNeighbourAndTheNameFollowsTheFirstSlot) {
  Cache({X, Y, Z, P, P});
  // True looks towards the front, false towards the end. Where there is no enabled neighbour the
  // slot's own value comes back, so a move from there changes nothing.
  EXPECT_EQ(LegacyDevOrderNeighbour(6 + 2 * 1, true), X);
  EXPECT_EQ(LegacyDevOrderNeighbour(6 + 2 * 0, true), X);
  EXPECT_EQ(LegacyDevOrderNeighbour(6 + 2 * 1, false), Z);
  EXPECT_EQ(LegacyDevOrderNeighbour(6 + 2 * 2, false), Z);  // the next slot is disabled
  EXPECT_EQ(LegacyDevOrderNeighbour(6 + 2 * 3, false), P);

  const BootOptionRecord& option = EngineBootOptions().boot[0];
  // The name belongs to the device in slot 0, here X. With a placeholder there, the group as a
  // whole shows as disabled.
  EXPECT_EQ(LegacyGroupDisplayName(option), u"x");
  Cache({P, P, P, P, P});
  EXPECT_EQ(LegacyGroupDisplayName(option), u"Disabled in BBS Order");
  Cache({9, P});
  EXPECT_EQ(LegacyGroupDisplayName(option), u"Option");  // a device the option does not have
}

TEST_F(LegacyOrder, PrioritiesNumberTheGroupAndKeepOtherDevicesFromBooting) {
  HardDisks(5);
  // Device 4 is neither in the group nor known to the option, so this priority has to survive the
  // numbering.
  bios.SetPriority(4, efi::bbs_priority::kLowest);
  scene.SeedBoot(0x0001, kActive, u"Hard disks", BbsPath(efi::bbs_type::kHardDisk));
  scene.SeedOrder(u"BootOrder", {1});
  SeedOrder({{kHardDisk, {2, 0, 1 | kDisabled}}});
  ASSERT_TRUE(BootOptionsLoad());
  BootOptionRecord& option = *BootOptionFind(1);
  // The option also knows a device its stored group no longer lists.
  option.legacyDevices.push_back({3, u"gone"});
  // The load enabled device 1 again, because "DisabledDevs" does not name it, and stored that.
  // Seeding once more brings the disabled mark back.
  SeedOrder({{kHardDisk, {2, 0, 1 | kDisabled}}});

  ASSERT_EQ(BbsPrioritiesFromList(option, nullptr, 0), efi::status::kSuccess);
  // Enabled entries are numbered in group order from 0, so {2, 0} gives device 2 priority 0 and
  // device 0 priority 1.
  EXPECT_EQ(bios.Priority(2), 0);
  EXPECT_EQ(bios.Priority(0), 1);
  EXPECT_EQ(bios.Priority(1), efi::bbs_priority::kDoNotBoot);  // disabled by the user
  EXPECT_EQ(bios.Priority(3), efi::bbs_priority::kDoNotBoot);
  EXPECT_EQ(bios.Priority(4), efi::bbs_priority::kLowest);

  // The 1 is a position and not a BBS index: it picks device 0, which moves ahead of device 2.
  ASSERT_EQ(BbsPrioritiesForDevice(option, 1), efi::status::kSuccess);  // device 0 of the group first
  EXPECT_EQ(bios.Priority(0), 0);
  EXPECT_EQ(bios.Priority(2), 1);

  // A failure to read the BBS table is handed on to the caller unchanged.
  bios.getBbsInfoStatus = efi::status::kDeviceError;
  EXPECT_EQ(BbsPrioritiesFromList(option, nullptr, 0), efi::status::kDeviceError);
}

TEST_F(LegacyOrder, DefaultOrdersAreAlignedWithTheCurrentGroups) {
  Device usb(scene.machine, testfw::Path({testfw::PciNode(0x14, 0), testfw::UsbNode(1, 0)}));
  HardDisks(2);
  bios.Add({.type = efi::bbs_type::kHardDisk, .handle = usb.handle});  // index 2
  SeedOrder({{kHardDisk, {0, 1}}, {kCdRom, {1}}});
  const auto current = Order({{kHardDisk, {0, 1}}, {kCdRom, {1}}});
  // The current order is 10 + 8 = 18 bytes and this default only 8, so it is refused before its
  // groups are compared.
  EXPECT_FALSE(LegacyDevOrderDefaultsNormalize(Bytes(Order({{kCdRom, {1}}}))));  // not the current size

  // The result takes the sequence of groups from the current order and the entries from the
  // default, so hard disks come first but read {1, 0}.
  auto aligned = LegacyDevOrderDefaultsNormalize(Bytes(Order({{kCdRom, {1}}, {kHardDisk, {1, 0}}})));
  ASSERT_TRUE(aligned);
  EXPECT_EQ(rig::View(aligned->View()), Order({{kHardDisk, {1, 0}}, {kCdRom, {1}}}));

  // A hard-disk default of USB disks is no default for a group of other disks: nothing fills the
  // order, and the current one stands.
  aligned = LegacyDevOrderDefaultsNormalize(Bytes(Order({{kCdRom, {1}}, {kHardDisk, {2, 1}}})));
  ASSERT_TRUE(aligned);
  EXPECT_EQ(rig::View(aligned->View()), current);

  // Loading defaults: each BBS option takes the default group that lists its first device.
  scene.SeedBoot(0x0001, kActive, u"Hard disks", BbsPath(efi::bbs_type::kHardDisk));
  scene.SeedOrder(u"BootOrder", {1});
  ASSERT_TRUE(BootOptionsLoad());
  // Needed before the defaults are loaded: the disabled entry for device 1 is written to the cache
  // as this value and keeps its place at the front.
  EngineBootOptions().bootPlaceholder = 0x7777;
  VarCacheEntry order = VarCacheEntry::CopyOf(Bytes(StoredOrder())).value();
  ASSERT_TRUE(LegacyDevOrderFromDefaults(order, Bytes(Order({{kHardDisk, {1 | kDisabled, 0}}}))));
  EXPECT_EQ(rig::View(order.View()), Order({{kHardDisk, {0x7777, 0}}}));

  // Only a default that differs from the stored order, disabled devices and all, tells the
  // others the order changed.
  rig::SignalCounter orderChanged(kBootOrderChangedSignal);
  SeedOrder({{kHardDisk, {0, 1 | kDisabled}}});
  // The comparison is made with the marked entry 0xFF01, before the placeholder replaces it.
  // Otherwise the cached 0x7777 would look like a change and raise the signal.
  ASSERT_TRUE(LegacyDevOrderFromDefaults(order, Bytes(Order({{kHardDisk, {0, 1 | kDisabled}}}))));
  EXPECT_EQ(rig::View(order.View()), Order({{kHardDisk, {0, 0x7777}}}));
  EXPECT_EQ(orderChanged.Count(), 0) << "the default is what is stored";
  ASSERT_TRUE(LegacyDevOrderFromDefaults(order, Bytes(Order({{kHardDisk, {1 | kDisabled, 0}}}))));
  EXPECT_EQ(orderChanged.Count(), 1);
}

}  // namespace
}  // namespace vorn::engine::testing
