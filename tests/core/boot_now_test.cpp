#include <gtest/gtest.h>

#include "core/boot/option_delete.h"
#include "resources/string_tokens.h"
#include "tests/core/boot_scene.h"

namespace vorn::engine::testing {
namespace {

using testfw::FilePathNode;
using testfw::Path;

const DevicePathBytes kBbsHardDisk =
    Path({testfw::Node(efi::device_path::kBbs, efi::device_path::kBbsBbs101, "\x02\x00\x00\x00\x00", 5)});

BootOptionRecord Option(uint16_t number, const std::u16string& description, uint32_t attributes = kActive) {
  return BootOptionRecord{.number = number,
                          .attributes = attributes,
                          .description = description,
                          .devicePath = BootScene::DiskPath(number)};
}

BootOptionRecord BbsGroup(uint16_t number, uint16_t offset, std::vector<LegacyDeviceEntry> devices) {
  BootOptionRecord group{.number = number, .attributes = kActive, .description = u"group", .devicePath = kBbsHardDisk};
  group.legacyGroupOffset = offset;
  group.legacyDeviceCount = uint16_t(devices.size());
  group.legacyDevices = std::move(devices);
  return group;
}

TEST(BootNow, EntriesCountEveryLegacyDeviceInTableOrder) {
  BootScene scene;
  auto& table = EngineBootOptions().boot;
  table = {Option(1, u"first"), BbsGroup(2, 0, {{5, u"hdd a"}, {6, u"hdd b"}, {7, u"hdd c"}}), Option(3, u"third"),
           Option(4, u"hidden", kActive | kHidden)};
  EXPECT_EQ(BootNowEntryCount(), 6);
  const std::optional<std::u16string> names[] = {u"first", u"hdd a", u"hdd b", u"hdd c", u"third", std::nullopt};
  for (uint16_t i = 0; i < 6; ++i) EXPECT_EQ(BootNowEntryName(i, false), names[i]) << i;
  EXPECT_EQ(BootNowEntryFind(5, false)->option->number, 4);  // the hidden option keeps its number
  EXPECT_EQ(BootNowEntryName(6, false), std::nullopt);
  EXPECT_EQ(BootNowEntryBoot(6), efi::status::kOutOfResources);
  table.clear();
  EXPECT_EQ(BootNowEntryBoot(0), efi::status::kNotFound);
}

TEST(BootNow, InBootOrderTheDisabledSlotsTakeTheUnlistedOptions) {
  BootScene scene;
  auto& tables = EngineBootOptions();
  tables.boot = {Option(1, u"one"), Option(2, u"two", 0), Option(3, u"three")};
  tables.bootPlaceholder = 0xFFFD;
  ASSERT_TRUE(WorkingCacheLoad());
  EXPECT_FALSE(BootNowEntryName(0, true));  // no cached order
  EXPECT_TRUE(BootNowEntryIsDisabled(0, true, DisabledMode::ActiveBit));
  const std::vector<uint16_t> cached = {3, 1, 0xFFFD};
  ReplaceCachedOrder(SetupVariable::BootOrder, cached);
  EXPECT_EQ(BootNowEntryName(0, true), u"three");
  EXPECT_EQ(BootNowEntryName(1, true), u"one");
  EXPECT_EQ(BootNowEntryName(2, true), u"two");
  EXPECT_TRUE(BootNowEntryIsDisabled(2, true, DisabledMode::ActiveBit));
  // By slots: the cached order names 3 and 1, and 2's slot holds the placeholder.
  EXPECT_FALSE(BootNowEntryIsDisabled(0, true, DisabledMode::OrderSlots));
  EXPECT_TRUE(BootNowEntryIsDisabled(2, true, DisabledMode::OrderSlots));
}

TEST(BootNow, ALegacyDeviceIsDisabledByItsSlotInTheCachedGroup) {
  BootScene scene;
  auto& tables = EngineBootOptions();
  tables.bootPlaceholder = 0xFFFD;
  tables.boot = {BbsGroup(2, 0, {{5, u"a"}, {6, u"b"}, {7, u"c"}})};
  // One group: type 2, length 2 + 2 x 3, then the slots 6, 5 and a disabled one.
  std::vector<uint8_t> order = {2, 0, 0, 0, 8, 0, 6, 0, 5, 0, 0xFD, 0xFF};
  scene.SeedRaw(u"LegacyDevOrder", order, kLegacyDevOrderGuid);
  ASSERT_TRUE(WorkingCacheLoad());
  ReplaceCachedOrder(SetupVariable::BootOrder, std::vector<uint16_t>{2});
  EXPECT_FALSE(BootNowEntryIsDisabled(0, false, DisabledMode::ActiveBit));
  EXPECT_FALSE(BootNowEntryIsDisabled(1, false, DisabledMode::ActiveBit));
  EXPECT_TRUE(BootNowEntryIsDisabled(2, false, DisabledMode::ActiveBit));
  // By order slots: device 7 (entry 2) is not among the group's slots.
  EXPECT_FALSE(BootNowEntryIsDisabled(0, false, DisabledMode::OrderSlots));
  EXPECT_TRUE(BootNowEntryIsDisabled(2, false, DisabledMode::OrderSlots));
  // A group whose length runs past the value disables every device.
  order[4] = 40;
  scene.SeedRaw(u"LegacyDevOrder", order, kLegacyDevOrderGuid);
  ASSERT_TRUE(WorkingCacheLoad());
  EXPECT_TRUE(BootNowEntryIsDisabled(0, false, DisabledMode::ActiveBit));
}

TEST(BootNow, BootingALegacyEntryPutsItsDeviceFirst) {
  BootScene scene;
  auto& tables = EngineBootOptions();
  tables.boot = {Option(1, u"efi"), BbsGroup(2, 0, {{5, u"a"}, {6, u"b"}})};
  static size_t firstDevice = 99;
  EngineBootNeighbours().bbsPrioritiesForDevice = [](const BootOptionRecord& option, size_t device) {
    firstDevice = option.legacyDevices[device].bbsIndex;
    return efi::status::kSuccess;
  };
  EXPECT_EQ(BootNowEntryBoot(2), efi::status::kNotFound);  // no legacy BIOS to boot with
  EXPECT_EQ(firstDevice, 6u);

  // Chosen from a boot menu, the device also becomes its group's first in the stored order, enabled
  // even when the user had disabled it; the other devices keep their order behind it.
  const std::vector<uint8_t> stored = {2, 0, 0, 0, 8, 0, 7, 0, 5, 0, 6, 0xFF};
  scene.SeedRaw(u"LegacyDevOrder", stored, kLegacyDevOrderGuid);
  tables.boot[1] = BbsGroup(2, 0, {{7, u"c"}, {5, u"a"}, {6, u"b"}});
  EXPECT_EQ(BootNowEntryBoot(3), efi::status::kNotFound);
  EXPECT_EQ(scene.machine.Variables().Read(u"LegacyDevOrder", kLegacyDevOrderGuid), stored) << "not asked to move";
  EXPECT_EQ(BootNowEntryBoot(3, true), efi::status::kNotFound);
  EXPECT_EQ(scene.machine.Variables().Read(u"LegacyDevOrder", kLegacyDevOrderGuid),
            (std::vector<uint8_t>{2, 0, 0, 0, 8, 0, 6, 0, 7, 0, 5, 0}));
  EngineBootNeighbours().bbsPrioritiesForDevice = [](const BootOptionRecord&, size_t) {
    return efi::status::kNotFound;
  };
  EXPECT_EQ(BootNowEntryBoot(1), efi::status::kUnsupported);
}

// The boot menu names its entries and boots the one chosen: both count in the same order, so the
// device named is the device booted even when "BootOrder" lists the options in another order.
TEST(BootNow, TheEntryChosenInTheBootMenuBootsTheDeviceItNames) {
  BootScene scene;
  testfw::FileSystemVolume* first = nullptr;
  testfw::FileSystemVolume* second = nullptr;
  const auto firstPartition = scene.Partition(0, u"FIRST", &first);
  const auto secondPartition = scene.Partition(1, u"SECOND", &second);
  first->WriteFile(u"\\a.efi", scene.Image("alpha"));
  second->WriteFile(u"\\b.efi", scene.Image("beta"));
  scene.SeedBoot(0x0001, kActive, u"Alpha", BootScene::Join(firstPartition, FilePathNode(u"\\a.efi")));
  scene.SeedBoot(0x0002, kActive, u"Beta", BootScene::Join(secondPartition, FilePathNode(u"\\b.efi")));
  scene.SeedOrder(u"BootOrder", {0x0002, 0x0001});
  ASSERT_TRUE(BootOptionsLoad());

  ASSERT_TRUE(BootNowListPrepare());
  const auto& entries = EngineBootNowList().entries;
  ASSERT_EQ(entries.size(), 2u);
  for (const auto& entry : entries) {
    const size_t started = scene.machine.Images().Starts().size();
    EngineBootMenuSelection().entry = uint16_t(entry.number);
    EXPECT_EQ(BootNowEntryBoot(entry.number), efi::status::kSuccess);
    ASSERT_EQ(scene.machine.Images().Starts().size(), started + 1);
    EXPECT_EQ(scene.machine.Images().Starts().back().name, *entry.name == u"Alpha" ? "alpha" : "beta");
  }
}

TEST(BootNow, TheSelectedEntryBootsFirstAndTheOtherEnabledOnesFollow) {
  BootScene scene;
  testfw::FileSystemVolume* esp = nullptr;
  const auto partition = scene.Partition(0, u"ESP", &esp);
  for (char c : std::string("abc"))
    esp->WriteFile(std::u16string(u"\\") + char16_t(c) + u".efi",
                   scene.Image(std::string(1, c), efi::status::kAborted));
  scene.SeedBoot(0x0001, kActive, u"A", BootScene::Join(partition, FilePathNode(u"\\a.efi")));
  scene.SeedBoot(0x0002, 0, u"B", BootScene::Join(partition, FilePathNode(u"\\b.efi")));
  scene.SeedBoot(0x0003, kActive, u"C", BootScene::Join(partition, FilePathNode(u"\\c.efi")));
  ASSERT_TRUE(BootOptionsLoad());
  EngineBootMenuSelection() = {.entry = 2, .enterSetup = true};
  BootNowBootSelected();
  EXPECT_TRUE(scene.machine.Images().Starts().empty());
  EngineBootMenuSelection().enterSetup = false;
  BootNowBootSelected();
  EXPECT_EQ(scene.machine.Images().StartedNames(), (std::vector<std::string>{"c", "a"}));
}

TEST(BootNow, TheBootMenuHookListsTheEnabledEntriesAndEnterSetup) {
  BootScene scene;
  auto& table = EngineBootOptions().boot;
  table = {Option(1, u"one"), Option(2, u"off", 0), Option(3, u"hidden", kActive | kHidden)};
  RecordedPost::menuChoice = 3;
  BootMenuHookShow();
  ASSERT_EQ(RecordedPost::menus.size(), 1u);
  const auto& tokens = RecordedPost::menus[0].tokens;
  ASSERT_EQ(tokens.size(), 4u);
  EXPECT_EQ(tokens[1], 1);  // hidden items
  EXPECT_EQ(tokens[2], 1);
  EXPECT_EQ(tokens[3], strings::kEnterSetup);
  EXPECT_TRUE(EngineBootMenuSelection().enterSetup);

  EngineBootMenuSelection() = {};
  RecordedPost::menuAnswer = efi::status::kAborted;
  static int bootStarts = 0;
  static constexpr HookHandler kCount[] = {HookHandler(+[] { ++bootStarts; })};
  static constexpr HookEntry kTable[] = {{HookId::HOOK_BOOT_START, kCount}};
  InstallHookTable(kTable);
  BootMenuHookShow();
  EXPECT_EQ(bootStarts, 1);
  EXPECT_EQ(EngineBootMenuSelection().entry, 0);
  EXPECT_FALSE(EngineBootMenuSelection().enterSetup);
}

// Names longer than 28 characters are shortened in the list's own copies.
TEST(BootNowList, ShorteningLeavesTheOptionsDescriptionsAndHiddenNamesAlone) {
  BootScene scene;
  auto& table = EngineBootOptions().boot;
  const std::u16string thirty = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
  table = {Option(1, thirty), Option(2, u"hidden", kActive | kHidden), Option(3, u"short")};
  ASSERT_TRUE(BootNowListPrepare());
  BootNowNamesShorten();
  const auto& entries = EngineBootNowList().entries;
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, u"ABCDEFGHIJKLMNOPQRSTUVWXY...");
  EXPECT_EQ(entries[1].name, std::nullopt);
  EXPECT_EQ(entries[2].name, u"short");
  EXPECT_EQ(table[0].description, thirty);

  char16_t buffer[5] = {u'x', u'x', u'x', u'x', u'x'};
  WideCopyBounded(buffer, u"ab");
  EXPECT_EQ(std::u16string(buffer, 5), std::u16string(u"ab\0\0\0", 5));
  WideCopyBounded(buffer, u"abcdefg");
  EXPECT_EQ(std::u16string(buffer, 5), u"abcde");
}

class TextBootMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& table = EngineBootOptions().boot;
    for (uint16_t i = 0; i < 12; ++i) table.push_back(Option(i, u"Disk " + std::u16string(1, char16_t(u'A' + i))));
    ASSERT_TRUE(BootNowListPrepare());
  }
  void Keys(std::initializer_list<std::pair<uint16_t, char16_t>> keys) {
    uint64_t delay = 0;
    for (const auto& key : keys) {
      delay += fw::Milliseconds(10);
      scene.machine.Schedule(delay, [this, key] { scene.machine.PressKey(key.first, key.second); });
    }
  }
  BootScene scene;
};

TEST_F(TextBootMenu, EnterChoosesTheHighlightedEntryAfterScrolling) {
  Keys({{efi::scan::kDown, 0},
        {efi::scan::kDown, 0},
        {efi::scan::kDown, 0},
        {efi::scan::kDown, 0},
        {efi::scan::kDown, 0},
        {efi::scan::kDown, 0},
        {efi::scan::kDown, 0},
        {efi::scan::kDown, 0},
        {efi::scan::kUp, 0},
        {0, u'\r'}});
  BootMenuText();
  EXPECT_EQ(EngineBootMenuSelection().entry, 7);
  // The window scrolled by one: the first entry is gone from the screen, the ninth is on it.
  const std::u16string text = scene.machine.ConsoleText();
  EXPECT_NE(text.find(u"BBS MENU"), std::u16string::npos);
  EXPECT_NE(text.find(u"Disk I"), std::u16string::npos);
}

TEST(TextBootMenuEmpty, EnterChoosesNothingWhenThereIsNoEntry) {
  BootScene scene;
  ASSERT_TRUE(BootNowListPrepare());
  static int bootStarts = 0;
  static constexpr HookHandler kCount[] = {HookHandler(+[] { ++bootStarts; })};
  static constexpr HookEntry kTable[] = {{HookId::HOOK_BOOT_START, kCount}};
  InstallHookTable(kTable);
  scene.machine.Schedule(fw::Milliseconds(10), [&] { scene.machine.PressKey(0, u'\r'); });
  scene.machine.Schedule(fw::Milliseconds(20), [&] { scene.machine.PressKey(efi::scan::kEsc, 0); });
  BootMenuText();
  EXPECT_EQ(bootStarts, 1);  // only Escape left the menu
}

TEST_F(TextBootMenu, EscapeLeavesWithTheFirstEntry) {
  EngineBootMenuSelection().entry = 5;
  Keys({{efi::scan::kDown, 0}, {efi::scan::kEsc, 0}});
  BootMenuText();
  EXPECT_EQ(EngineBootMenuSelection().entry, 0);
}

}  // namespace
}  // namespace vorn::engine::testing
