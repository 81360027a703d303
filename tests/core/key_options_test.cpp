/*
 * Checks which stored key options the engine keeps and how it turns them into its own records. Key
 * options are seeded next to one boot option, loaded, and compared with the table. To be kept, an
 * option must name an existing boot option and carry the CRC of its present value.
 */
#include <gtest/gtest.h>

#include "tests/core/boot_scene.h"
#include "tests/firmware/service_tables.h"

namespace vorn::engine::testing {
namespace {

constexpr uint32_t kControl = 1u << 9;
constexpr uint32_t kAlt = 1u << 10;

// The number of keys goes into the top two bits of the first word, so up to three fit. The fixed
// part is 10 bytes and a key adds 4.
std::vector<uint8_t> KeyOption(uint32_t keyData, uint32_t crc, uint16_t bootOption,
                               std::vector<std::pair<uint16_t, char16_t>> keys) {
  std::vector<uint8_t> value;
  ByteWriter writer(value);
  writer.U32(keyData | uint32_t(keys.size()) << 30);
  writer.U32(crc);
  writer.U16(bootOption);
  for (auto [scan, c] : keys) {
    writer.U16(scan);
    writer.U16(uint16_t(c));
  }
  return value;
}

TEST(KeyOptions, OnlyKeysNamingTheCurrentBootOptionAreKept) {
  BootScene scene;
  scene.SeedBoot(0x0001, kActive, u"one", BootScene::DiskPath(0));
  // The CRC covers the stored bytes of the variable, so they are read back after seeding.
  const auto boot = scene.machine.Variables().Read(u"Boot0001", efi::kGlobalVariableGuid).value();
  const uint32_t crc = testfw::Crc32(boot.data(), boot.size());
  scene.SeedRaw(u"Key0000", KeyOption(kControl | kAlt, crc, 1, {{efi::scan::kF12, 0}}));
  scene.SeedRaw(u"key0001", KeyOption(0, crc, 1, {{0, u'a'}, {0, u'b'}}));
  scene.SeedRaw(u"Key0002", KeyOption(0, crc + 1, 1, {{efi::scan::kF11, 0}}));  // an older value of the option
  scene.SeedRaw(u"Key0003", KeyOption(0, crc, 9, {{efi::scan::kF10, 0}}));      // no such option
  auto truncated = KeyOption(0, crc, 1, {{efi::scan::kF9, 0}, {0, u'x'}});
  // Two keys make 18 bytes; the cut leaves 16, so the second key loses its character.
  truncated.resize(truncated.size() - 2);
  scene.SeedRaw(u"Key0004", truncated);  // fewer keys than it counts
  scene.SeedRaw(u"BootOptionSupport", {0x02, 0, 0, 0});
  scene.machine.Variables().Seed(u"BootOptionSupport", efi::kGlobalVariableGuid, 6, {0x02, 0, 0, 0});

  KeyOptionsLoad();
  const auto& table = EngineKeyOptions();
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].scanCode, efi::scan::kF12);
  // The option does not say left or right, so Control becomes both control bits, 0xC, and Alt both
  // alt bits, 0x30. The top bit marks the state as valid.
  EXPECT_EQ(table[0].shiftState, 0x80000000u | 0xC | 0x30);
  EXPECT_EQ(table[0].bootOption, 1);
  EXPECT_EQ(table[0].bootOptionCrc, crc);
  // Two characters merge into one by OR: 0x61 | 0x62 = 0x63. The lower-case variable name did not
  // keep the option out.
  EXPECT_EQ(table[1].unicodeChar, u'a' | u'b');
  EXPECT_EQ(table[1].shiftState, 0x80000000u);
  EXPECT_EQ(scene.machine.Variables().Read(u"BootOptionSupport", efi::kGlobalVariableGuid),
            (std::vector<uint8_t>{0x03, 0, 0, 0}));
  EXPECT_EQ(scene.machine.Variables().AttributesOf(u"BootOptionSupport", efi::kGlobalVariableGuid), 6u);

  // The options' load collects them too.
  ASSERT_TRUE(BootOptionsLoad());
  EXPECT_EQ(EngineKeyOptions().size(), 2u);
}

}  // namespace
}  // namespace vorn::engine::testing
