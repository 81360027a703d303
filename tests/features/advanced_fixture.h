// The whole Advanced mode on the host: the board's setup data, forms and stores parsed and loaded
// as at setup entry, the driver's real string package, a 1024 x 768 screen behind the toolkit, the
// dialogs and the Advanced mode in the front end's links, and keys through the engine's key map.
#pragma once

#include "board/forms/board_forms.h"
#include "board/forms/board_forms_install.h"
#include "board/variable_seeds.h"
#include "core/defaults/defaults.h"
#include "core/hii/hii_strings.h"
#include "core/variables/var_cache_load.h"
#include "core/variables/var_cache_state.h"
#include "features/board/setup_services.h"
#include "features/dialogs/dialogs.h"
#include "features/modes/advanced_mode.h"
#include "features/modes/advanced_screens.h"
#include "forms/parse/parse_manager.h"
#include "pages/front/gui_state.h"
#include "pages/tree/page_walks.h"
#include "platform/uefi/setup_variables.h"
#include "resources/string_tokens.h"
#include "tests/core/engine_rig.h"
#include "tests/features/screen_fixture.h"
#include "tests/firmware/hii/hii_services.h"

namespace vorn::features::test {

using engine::rig::Bytes8;

class AdvancedTest : public ScreenTest {
 protected:
  // What the machine holds when setup loads: the few stores the fixture seeds, or everything the
  // board seeds on a fresh machine.
  enum class Seeds { FixtureStores, Board };

  explicit AdvancedTest(Seeds seeds = Seeds::FixtureStores) {
    const Bytes8 strings = engine::rig::ReadGenerated("resources/strings.hpk");
    efi::Handle driver = nullptr;
    machine().Install(&driver, kOwnPackageMarkGuid, &driver);
    engine::SetEngineHiiHandle(machine().Hii().Add(strings, driver).value());
    machine().Variables().Seed(u"PlatformLang", efi::kGlobalVariableGuid, engine::rig::kNvBsRt,
                               {'e', 'n', '-', 'U', 'S', 0});
    if (seeds == Seeds::Board)
      EXPECT_TRUE(board::SeedVariables().ok());
    else
      SeedBoardStores();
    boardForms = board::BoardFormsInstall().value();
    EXPECT_TRUE(engine::HiiParseAll().ok());
    EXPECT_TRUE(engine::DefaultsLoad().ok());
    EXPECT_TRUE(engine::VarCacheLoad(&engine::EngineVariables().standard).ok());

    SetupServicesInstall();  // as the engine's services hook does before the screens are prepared
    StartScreen();
    AdvancedLinksFill(pages::FrontLinks());
    DialogLinksFill(pages::FrontLinks());
  }
  ~AdvancedTest() override {
    AdvancedScreensRelease();
    DialogsRelease();
    StopScreen();
    SetupServicesRelease();
    engine::HiiParseRelease();
  }

  // The stores the board seeds: "ZFan" (fan 1's limit 600 RPM), the fan curves and the
  // overclocking settings.
  void SeedBoardStores() {
    Bytes8 fan(34, 0);
    fan[4] = 5;
    machine().Variables().Seed(u"ZFan", board::kSetupVariableGuid, engine::rig::kNvBsRt, fan);
    machine().Variables().Seed(u"ZFanConfig", board::kSetupVariableGuid, engine::rig::kNvBsRt, Bytes8(56, 0));
    machine().Variables().Seed(u"VARSTORE_OCMR_SETTINGS_NAME", kOcSettingsGuid, engine::rig::kNvBsRt, Bytes8(32, 0));
  }

  // Prepares and shows the Advanced mode as the front end does.
  void Open(uint16_t startForm = adv_form::kStart) {
    pages::FrontLinks().screensPrepare();
    pages::FrontLinks().screensShow(startForm);
  }

  static std::u16string TextOf(const pages::PageItem& node) {
    if (node.descriptor == nullptr) return {};
    const auto* text = std::get_if<std::u16string>(&node.descriptor->text);
    return text != nullptr ? *text : std::u16string();
  }
  std::u16string OwnString(efi::StringId token) {
    return engine::HiiStringGet(engine::EnginePackage(), token).value_or(u"");
  }

  static constexpr efi::Guid kOwnPackageMarkGuid = {
      0x1D2E3F40, 0x5162, 0x4738, {0x89, 0x9A, 0xAB, 0xBC, 0xCD, 0xDE, 0xEF, 0xF0}};
  static constexpr const efi::Guid& kOcSettingsGuid = efi::kOcSettingsVariableGuid;

  efi::HiiHandle boardForms = nullptr;
};

}  // namespace vorn::features::test
