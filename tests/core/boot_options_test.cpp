#include <gtest/gtest.h>

#include "platform/uefi/setup_variables.h"
#include "tests/core/boot_scene.h"

namespace vorn::engine::testing {
namespace {

constexpr const efi::Guid& kBootManagerGuid = efi::kBootManagerStoreGuid;
constexpr const efi::Guid& kDriverManagerGuid = efi::kDriverManagerStoreGuid;
constexpr const efi::Guid& kBootNowCountGuid = efi::kBootNowCountStoreGuid;
constexpr efi::Guid kOtherVendor = {0x0BADF00D, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};

std::vector<uint16_t> Numbers(const std::vector<BootOptionRecord>& table) {
  std::vector<uint16_t> numbers;
  for (const auto& option : table) numbers.push_back(option.number);
  return numbers;
}

TEST(BootOptions, RebuildTakesTheListedActiveOptionsThenTheRestAndPutsHiddenOnesLast) {
  BootScene scene;
  const auto disk = BootScene::DiskPath(0);
  scene.SeedBoot(0x0001, kActive, u"one", disk);
  scene.SeedBoot(0x0002, kActive, u"two", disk);
  scene.SeedBoot(0x0003, kActive | kHidden, u"three", disk);
  scene.SeedBoot(0x0004, 0, u"four", disk);
  scene.SeedOrder(u"BootOrder", {0x0003, 0x0001, 0x0009, 0x0001});

  ASSERT_TRUE(BootOptionsLoad());
  EXPECT_EQ(Numbers(EngineBootOptions().boot), (std::vector<uint16_t>{1, 2, 3, 4}));
  EXPECT_EQ(scene.Order(u"BootOrder"), (std::vector<uint16_t>{1, 2, 4, 3}));
  EXPECT_EQ(scene.U16(u"BootManager", kBootManagerGuid), 4);
  EXPECT_EQ(scene.U16(u"BootNowCount", kBootNowCountGuid), 4);
  EXPECT_EQ(scene.U16(u"DriverManager", kDriverManagerGuid), 0);
  EXPECT_EQ(EngineBootOptions().bootPlaceholder, 0xFFFF);
  EXPECT_EQ(EngineBootOptions().driverPlaceholder, 0xFFFF);
  // The working cache follows the order written.
  EXPECT_EQ(CachedOrder(SetupVariable::BootOrder), (std::vector<uint16_t>{1, 2, 4, 3}));
}

TEST(BootOptions, PlaceholdersAreTheHighestNumbersNoOptionUses) {
  BootScene scene;
  const auto disk = BootScene::DiskPath(0);
  scene.SeedBoot(0xFFFF, kActive, u"last", disk);
  scene.SeedBoot(0xFFFE, kActive, u"before last", disk);
  scene.SeedOption(OptionKind::Driver, 0x0001, kActive, u"driver", disk);
  ASSERT_TRUE(BootOptionsLoad());
  EXPECT_EQ(EngineBootOptions().bootPlaceholder, 0xFFFD);
  EXPECT_EQ(EngineBootOptions().driverPlaceholder, 0xFFFF);
  EXPECT_EQ(scene.Order(u"DriverOrder"), (std::vector<uint16_t>{1}));
}

TEST(BootOptions, KeepsEveryFieldOfAnOptionAndAddsTheDriveLabel) {
  BootScene scene;
  EngineBootNeighbours().driveSizeLabel = [](const efi::DevicePathProtocol*) {
    return std::optional<std::u16string>(u" (64MB) ");
  };
  const auto disk = BootScene::DiskPath(1);
  scene.SeedBoot(0x0007, kActive | 0x100, u"Disk   ", disk, {0xAA, 0xBB});
  scene.SeedBoot(0x0008, kActive, u"Bare", disk);
  ASSERT_TRUE(BootOptionsLoad());

  const BootOptionRecord* option = BootOptionFind(0x0007);
  ASSERT_NE(option, nullptr);
  EXPECT_EQ(option->attributes, kActive | 0x100);
  EXPECT_EQ(option->description, u"Disk (64MB) ");
  EXPECT_EQ(option->devicePath, disk);
  EXPECT_EQ(option->optionalData, (std::vector<uint8_t>{0xAA, 0xBB}));
  EXPECT_TRUE(BootOptionFind(0x0008)->optionalData.empty());
  EXPECT_EQ(BootOptionFind(0x0009), nullptr);
}

// Any program with variable access can write these; each is skipped and the walk goes on.
TEST(BootOptions, MalformedOptionsAreSkipped) {
  BootScene scene;
  const auto disk = BootScene::DiskPath(0);
  auto good = fw::SerializeLoadOption(kActive, u"good", Bytes(disk.data(), disk.size()));
  auto withPathLength = [&](uint16_t length) {
    auto value = good;
    value[4] = uint8_t(length);
    value[5] = uint8_t(length >> 8);
    return value;
  };
  const std::vector<uint8_t> shortNode = {0x01, 0x01, 0x02, 0x00, 0x7F, 0xFF, 0x04, 0x00};
  const std::vector<uint8_t> noEnd = {0x01, 0x01, 0x06, 0x00, 0x02, 0x1F};
  struct Case {
    const char16_t* name;
    std::vector<uint8_t> value;
  } cases[] = {
      {u"Boot0001", {0x01, 0x00, 0x00}},                          // shorter than its header
      {u"Boot0002", {0x01, 0, 0, 0, 4, 0, 'n', 0, 'o', 0}},       // description without terminator
      {u"Boot0003", withPathLength(uint16_t(disk.size() + 40))},  // paths longer than the value
      {u"Boot0004", withPathLength(2)},                           // a path shorter than a node header
      {u"Boot0005", fw::SerializeLoadOption(kActive, u"short node", Bytes(shortNode.data(), shortNode.size()))},
      {u"Boot0006", fw::SerializeLoadOption(kActive, u"no end", Bytes(noEnd.data(), noEnd.size()))},
      {u"Boot0007", {}},  // empty
  };
  for (const auto& c : cases) scene.SeedRaw(c.name, c.value);
  scene.SeedRaw(u"BOOT000A", good);                // any case
  scene.SeedRaw(u"Boot000B", good, kOtherVendor);  // another vendor's variable of that name
  scene.SeedRaw(u"Boot000", good);                 // not a load option's name
  scene.SeedRaw(u"Boot00G1", good);
  scene.SeedOrder(u"BootOrder", {1, 2, 3, 4, 5, 6, 7, 0xA, 0xB});

  ASSERT_TRUE(BootOptionsLoad());
  EXPECT_EQ(Numbers(EngineBootOptions().boot), (std::vector<uint16_t>{0xA}));
  EXPECT_EQ(scene.Order(u"BootOrder"), (std::vector<uint16_t>{0xA}));
}

TEST(BootOptions, FastBootLoadsOnlyTheFirstOptionOfTheOrderAndWritesNothing) {
  BootScene scene;
  const auto disk = BootScene::DiskPath(0);
  scene.SeedBoot(0x0001, kActive, u"one", disk);
  scene.SeedBoot(0x0002, kActive, u"two", disk);
  scene.SeedOrder(u"BootOrder", {2, 1});
  scene.SeedRaw(u"BootFlow", {7, 0, 0, 0}, kBootFlowGuid);
  static_cast<void>(WorkingCacheLoad());
  const uint64_t writes = scene.machine.Variables().Writes();

  ASSERT_TRUE(BootOptionsLoad());
  EXPECT_EQ(Numbers(EngineBootOptions().boot), (std::vector<uint16_t>{2}));
  EXPECT_EQ(scene.machine.Variables().Writes(), writes);
}

TEST(BootOptions, WithoutCollationNothingIsLoaded) {
  testfw::Machine machine;
  EngineBootOptions() = BootOptionTables{};
  EXPECT_EQ(BootOptionsLoad().status(), efi::status::kNotFound);
  EXPECT_FALSE(machine.Variables().Read(u"BootOrder", efi::kGlobalVariableGuid));
}

TEST(BootOptions, NoOptionsWriteEmptyCounts) {
  BootScene scene;
  ASSERT_TRUE(BootOptionsLoad());
  EXPECT_FALSE(scene.Order(u"BootOrder"));  // written with size 0
  EXPECT_EQ(scene.U16(u"BootManager", kBootManagerGuid), 0);
  EXPECT_EQ(scene.U16(u"BootNowCount", kBootNowCountGuid), 0);
  EXPECT_EQ(BootNowEntryCount(), 0);
}

TEST(BootOptions, BbsOptionsCountTheirDevicesAsEntries) {
  BootScene scene;
  const auto bbs =
      testfw::Path({testfw::Node(efi::device_path::kBbs, efi::device_path::kBbsBbs101, "\x02\x00\x00\x00\x00", 5)});
  scene.SeedBoot(0x0001, kActive, u"efi", BootScene::DiskPath(0));
  scene.SeedBoot(0x0002, kActive, u"hdd group", bbs);
  // The legacy order's rebuild gives the group its devices.
  EngineBootNeighbours().legacyDevOrderRebuild = [] {
    BootOptionRecord* group = BootOptionFind(0x0002);
    group->legacyDeviceCount = 3;
    group->legacyDevices = {{1, u"a"}, {2, u"b"}, {3, u"c"}};
    return efi::status::kSuccess;
  };
  ASSERT_TRUE(BootOptionsLoad());
  EXPECT_TRUE(BootOptionFind(0x0002)->IsBbs());
  EXPECT_FALSE(BootOptionFind(0x0001)->IsBbs());
  EXPECT_EQ(BootNowEntryCount(), 4);
  EXPECT_EQ(scene.U16(u"BootNowCount", kBootNowCountGuid), 4);
}

TEST(BootOptions, HiddenLastKeepsTheOthersInOrder) {
  BootScene scene;
  auto& table = EngineBootOptions().boot;
  for (uint16_t n : {1, 2, 3, 4, 5}) table.push_back(BootOptionRecord{.number = n, .attributes = kActive});
  table[0].attributes |= kHidden;
  table[2].attributes |= kHidden;
  std::vector<uint16_t> order = {1, 2, 3, 4, 5};
  OrderMoveHiddenLast(OptionKind::Boot, order);
  EXPECT_EQ(order, (std::vector<uint16_t>{2, 4, 5, 1, 3}));
  std::vector<uint16_t> one = {1};
  OrderMoveHiddenLast(OptionKind::Boot, one);
  EXPECT_EQ(one, (std::vector<uint16_t>{1}));
}

}  // namespace
}  // namespace vorn::engine::testing
