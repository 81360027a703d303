#include <gtest/gtest.h>

#include "core/boot/option_lists.h"
#include "core/hii/hii_strings.h"
#include "core/hii/language_list.h"
#include "core/variables/var_cache_state.h"
#include "resources/string_tokens.h"
#include "tests/core/boot_scene.h"
#include "tests/firmware/hii/hii_services.h"
#include "tests/firmware/hii/packages.h"

namespace vorn::engine::testing {
namespace {

constexpr efi::Guid kEngineList = {0x6BDDA1CF, 0x4BFA, 0x46E9, {0xA7, 0x6A, 0x1C, 0x77, 0x57, 0xE9, 0x4B, 0x56}};
constexpr efi::Guid kFormList = {0x0F0F0001, 0, 0, {1}};

class OptionLists : public ::testing::Test {
 protected:
  void SetUp() override {
    OptionListNamesForget();
    EngineLanguageList().clear();
    engine =
        scene.machine.Hii()
            .Add(testfw::PackageListBuilder(kEngineList)
                     .Strings(
                         {{"en-US", {{strings::kLanguageName, u"English"}, {strings::kDisabled, u"Disabled"}}},
                          {"fr-FR",
                           {{strings::kLanguageName, u"Fran\u00e7ais"}, {strings::kDisabled, u"D\u00e9sactiv\u00e9"}}}})
                     .Build())
            .value();
    SetEngineHiiHandle(engine);
    form = scene.machine.Hii()
               .Add(testfw::PackageListBuilder(kFormList).Strings({{"en-US", {{1, u"Boot Option #1"}}}}).Build())
               .value();
  }
  void TearDown() override {
    OptionListNamesForget();
    EngineLanguageList().clear();
  }
  std::u16string Text(efi::StringId id) { return HiiStringGet(form, id, u"en-US").value_or(u"?"); }

  BootScene scene;
  efi::HiiHandle engine = nullptr;
  efi::HiiHandle form = nullptr;
};

TEST_F(OptionLists, BootPrioritiesListTheVisibleOptionsAndDisabled) {
  auto& tables = EngineBootOptions();
  tables.boot = {BootOptionRecord{.number = 3, .attributes = kActive | kHidden, .description = u"Hidden"},
                 BootOptionRecord{.number = 1, .attributes = kActive, .description = u"Disk"},
                 BootOptionRecord{.number = 2, .attributes = kActive, .description = u"Network"}};
  tables.bootPlaceholder = 0xFFFD;
  const auto options = BootOrderOptions(form, 1);
  ASSERT_EQ(options.size(), 3u);
  EXPECT_EQ(options[0].value, 1);
  EXPECT_TRUE(options[0].isDefault);  // table position 1 is the slot
  EXPECT_EQ(Text(options[0].text), u"Disk");
  EXPECT_EQ(options[1].value, 2);
  EXPECT_FALSE(options[1].isDefault);
  EXPECT_EQ(options[2].value, 0xFFFD);
  EXPECT_EQ(Text(options[2].text), u"Disabled");

  // A name that changed keeps its string id; only the text under it is new.
  tables.boot[1].description = u"Disk (64MB)";
  const auto again = BootOrderOptions(form, 2);
  EXPECT_EQ(again[0].text, options[0].text);
  EXPECT_EQ(Text(again[0].text), u"Disk (64MB)");
  EXPECT_TRUE(again[1].isDefault);
  // After an edit of the settings every name is registered anew.
  EngineVariables().settingChangedFlag = true;
  EXPECT_NE(BootOrderOptions(form, 2)[0].text, options[0].text);
}

TEST_F(OptionLists, TheOptionsAreCopiesOfTheQuestionsOwnFirstOption) {
  const std::vector<uint8_t> pattern = {uint8_t(efi::ifr::Opcode::OneOfOption), 8, 0x34, 0x12, 0x00, 0x01, 0x00, 0x00};
  const RunTimeOption options[] = {{0x0101, 7, false}, {0x0102, 0xFFFD, true}};
  const auto built = OneOfOptionsBuild(Bytes(pattern.data(), pattern.size()), options).value();
  EXPECT_EQ(built, (std::vector<uint8_t>{0x09, 8, 0x01, 0x01, 0x01, 0x01, 7, 0,        //
                                         0x09, 8, 0x02, 0x01, 0x11, 0x01, 0xFD, 0xFF,  //
                                         0x29, 2}));
  const std::vector<uint8_t> tooShort = {uint8_t(efi::ifr::Opcode::OneOfOption), 7, 0, 0, 0, 0, 0};
  EXPECT_FALSE(OneOfOptionsBuild(Bytes(tooShort.data(), tooShort.size()), options));
  const std::vector<uint8_t> notAnOption = {uint8_t(efi::ifr::Opcode::OneOf), 8, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(OneOfOptionsBuild(Bytes(notAnOption.data(), notAnOption.size()), options));
}

TEST_F(OptionLists, LegacyDevicesNeedASelectedGroup) {
  EXPECT_EQ(LegacyDeviceOptions(form, 0), std::nullopt);
  auto& tables = EngineBootOptions();
  BootOptionRecord group{.number = 4, .attributes = kActive, .description = u"HDD"};
  group.legacyGroupOffset = 12;
  group.legacyDeviceCount = 2;
  group.legacyDevices = {{5, u"SATA 0"}, {6, u"SATA 1"}};
  tables.boot = {group};
  tables.bootPlaceholder = 0xFFFE;
  // A selection left over from tables loaded before is no selection.
  BootOptionRecord stale = group;
  tables.selectedLegacyGroup = &stale;
  EXPECT_EQ(LegacyDeviceOptions(form, 0), std::nullopt);
  tables.selectedLegacyGroup = &tables.boot[0];
  const auto list = LegacyDeviceOptions(form, 1).value();
  EXPECT_EQ(list.variableOffsetShift, 18);
  ASSERT_EQ(list.options.size(), 3u);
  EXPECT_EQ(list.options[1].value, 6);
  EXPECT_TRUE(list.options[1].isDefault);
  EXPECT_EQ(Text(list.options[1].text), u"SATA 1");
  EXPECT_EQ(list.options[2].value, 0xFFFE);
}

TEST_F(OptionLists, TheLanguageListFollowsThePlatformsCodes) {
  LanguageListBuild();
  ASSERT_EQ(EngineLanguageList().size(), 1u);  // neither variable: English alone
  EXPECT_EQ(EngineLanguageList()[0].code, "en-US");
  EXPECT_EQ(EngineLanguageList()[0].name, u"English");

  scene.SeedRaw(u"PlatformLangCodes", {'e', 'n', '-', 'U', 'S', ';', ';', 'f', 'r', '-', 'F', 'R', 0});
  LanguageListBuild();
  const auto& list = EngineLanguageList();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].code, "fr-FR");
  EXPECT_EQ(list[1].name, u"Fran\u00e7ais");
  EXPECT_EQ(HiiStringGet(EnginePackage(), list[1].nameToken, u"en-US"), u"Fran\u00e7ais");
  const auto options = LanguageOptions();
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options[1].value, 1);
  EXPECT_EQ(options[1].text, list[1].nameToken);
}

}  // namespace
}  // namespace vorn::engine::testing
