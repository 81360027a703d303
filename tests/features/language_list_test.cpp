#include <gtest/gtest.h>

#include "core/hii/language_list.h"
#include "core/variables/var_cache.h"
#include "features/modes/language_list.h"
#include "tests/features/dialogs_fixture.h"

namespace vorn::features::test {
namespace {

using engine::rig::Bytes8;
using engine::rig::kLanguage;

class LanguageListTest : public DialogsTest {
 protected:
  void Start(const char* current) {
    engine::EngineLanguageList() = {{.code = "en-US", .wideCode = u"en-US", .name = u"English"},
                                    {.code = "fr-FR", .wideCode = u"fr-FR", .name = u"Fran\u00e7ais"}};
    const std::string code = current;
    rig.Seed(kLanguage, Bytes8(code.begin(), code.end() + 1));
    ASSERT_TRUE(engine::VarCacheLoad().ok());
    ShowMainPage();
    LanguageListOpen();
  }
  pages::PageItem& List() { return *LanguageListRoot()->children.front(); }
  uint64_t Selected() { return std::get<uint64_t>(List().descriptor->text); }
};

TEST_F(LanguageListTest, TheListSelectsTheCurrentLanguageOrTheFirst) {
  Start("fr-FR");
  EXPECT_EQ(Selected(), 1u);
  const auto* names = List().descriptor->payload->As<pages::OptionListPayload>();
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(names->optionTexts, (std::vector<std::u16string>{u"English", u"Fran\u00e7ais"}));
  toolkit::RefPtr<toolkit::CView> first(LanguageListRoot()->View());
  ASSERT_NE(first.get(), nullptr);
  LanguageListOpen();
  EXPECT_NE(LanguageListRoot()->View(), first.get());
  EXPECT_EQ(first->Parent(), nullptr) << "only one list: the earlier one left the screen";
}

TEST_F(LanguageListTest, AnUnknownLanguageSelectsTheFirstAndAChoiceSwitchesTheLanguage) {
  Start("xx-XX");
  EXPECT_EQ(Selected(), 0u);
  pages::PageEvent chosen = pages::PageEvent::Of(pages::EventCode::Activate);
  chosen.value = uint64_t{1};
  LanguageListEvent(*List().descriptor, chosen);
  EXPECT_EQ(engine::CachedPlatformLanguage(), "fr-FR");
  EXPECT_EQ(pages::GuiShownPage(), mainPage.get());
}

}  // namespace
}  // namespace vorn::features::test
