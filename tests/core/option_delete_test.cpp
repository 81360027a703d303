#include <gtest/gtest.h>

#include "core/boot/legacy_device_order.h"
#include "core/boot/option_delete.h"
#include "core/save/discard.h"
#include "core/save/save_changes.h"
#include "tests/core/boot_scene.h"

namespace vorn::engine::testing {
namespace {

class OptionDelete : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto disk = BootScene::DiskPath(0);
    scene.SeedBoot(0x0001, kActive, u"one", disk);
    scene.SeedBoot(0x0002, kActive | kHidden, u"two", disk);
    scene.SeedBoot(0x0003, kActive, u"three", disk);
    scene.SeedOption(OptionKind::Driver, 0x0001, kActive, u"driver", disk);
    ASSERT_TRUE(BootOptionsLoad());
    ASSERT_TRUE(WorkingCacheLoad());
  }
  bool Stored(const std::u16string& name) {
    return scene.machine.Variables().Read(name, efi::kGlobalVariableGuid).has_value();
  }

  BootScene scene;
};

// The option leaves the table and the cached order at once; its variable goes only with the save.
TEST_F(OptionDelete, TakesEffectOnlyWhenSaved) {
  EXPECT_EQ(BootOptionDelete(0x0001), efi::status::kSuccess);
  EXPECT_EQ(BootOptionFind(0x0001), nullptr);
  EXPECT_EQ(CachedOrder(SetupVariable::BootOrder), (std::vector<uint16_t>{3, 2}));
  ASSERT_EQ(RecordedPost::boxes.size(), 1u);
  EXPECT_EQ(RecordedPost::boxes[0].message, u"Boot Option Deleted Successfully");
  EXPECT_TRUE(Stored(u"Boot0001"));

  // Discarding puts the option back where it stood, and in the cached order.
  ASSERT_TRUE(LoadPreviousValues(false));
  ASSERT_EQ(EngineBootOptions().boot.size(), 3u);
  EXPECT_EQ(EngineBootOptions().boot[0].number, 1);
  EXPECT_EQ(CachedOrder(SetupVariable::BootOrder), (std::vector<uint16_t>{1, 3, 2}));
  EXPECT_TRUE(Stored(u"Boot0001"));

  EXPECT_EQ(BootOptionDelete(0x0003), efi::status::kSuccess);
  EXPECT_EQ(DriverOptionDelete(0x0001), efi::status::kSuccess);
  ASSERT_TRUE(SaveAllVariables());
  EXPECT_FALSE(Stored(u"Boot0003"));
  EXPECT_FALSE(Stored(u"Driver0001"));
  EXPECT_TRUE(Stored(u"Boot0001"));
  EXPECT_EQ(scene.Order(u"BootOrder"), (std::vector<uint16_t>{1, 2}));
  EXPECT_EQ(scene.Order(u"DriverOrder"), std::nullopt);
  // The next start does not find them again.
  ASSERT_TRUE(BootOptionsLoad());
  EXPECT_EQ(BootOptionFind(0x0003), nullptr);
  EXPECT_EQ(DriverOptionFind(0x0001), nullptr);
}

TEST_F(OptionDelete, RefusesWhatItCannotDelete) {
  EXPECT_EQ(BootOptionDelete(0x0009), efi::status::kNotFound);
  const auto bbs =
      testfw::Path({testfw::Node(efi::device_path::kBbs, efi::device_path::kBbsBbs101, "\x02\x00\x00\x00\x00", 5)});
  EngineBootOptions().boot.push_back(BootOptionRecord{.number = 0x0010, .attributes = kActive, .devicePath = bbs});
  EXPECT_TRUE(efi::IsError(BootOptionDelete(0x0010)));
  EXPECT_NE(BootOptionFind(0x0010), nullptr);
  EXPECT_TRUE(RecordedPost::boxes.empty());
}

// The legacy group the legacy-device page shows stays the same option when an option before it goes.
TEST_F(OptionDelete, TheSelectedLegacyGroupStaysItsOption) {
  const auto bbs =
      testfw::Path({testfw::Node(efi::device_path::kBbs, efi::device_path::kBbsBbs101, "\x02\x00\x00\x00\x00", 5)});
  auto& table = EngineBootOptions().boot;
  table.push_back(BootOptionRecord{.number = 0x0010, .attributes = kActive, .devicePath = bbs});
  table.push_back(BootOptionRecord{.number = 0x0011, .attributes = kActive, .devicePath = bbs});
  LegacyGroupSelect(0);
  ASSERT_NE(EngineBootOptions().selectedLegacyGroup, nullptr);
  ASSERT_EQ(EngineBootOptions().selectedLegacyGroup->number, 0x0010);

  EXPECT_EQ(BootOptionDelete(0x0001), efi::status::kSuccess);
  ASSERT_NE(EngineBootOptions().selectedLegacyGroup, nullptr);
  EXPECT_EQ(EngineBootOptions().selectedLegacyGroup->number, 0x0010);
}

TEST_F(OptionDelete, TheLastOptionLeavesAnEmptyOrder) {
  for (uint16_t n : {1, 2, 3}) EXPECT_EQ(BootOptionDelete(n), efi::status::kSuccess);
  EXPECT_TRUE(EngineBootOptions().boot.empty());
  EXPECT_EQ(CachedOrder(SetupVariable::BootOrder), std::nullopt);
  EXPECT_EQ(BootNowEntryCount(), 0);
}

}  // namespace
}  // namespace vorn::engine::testing
