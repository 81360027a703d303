#include <gtest/gtest.h>

#include "core/hii/language_list.h"
#include "core/variables/var_cache.h"
#include "features/dialogs/dialog_look.h"
#include "features/modes/language_list.h"
#include "pages/widgets/controls/list_box_control.h"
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

// A short list of languages leaves no empty band: the box ends under its last row.
TEST_F(LanguageListTest, TheBoxEndsUnderTheLastLanguage) {
  Start("en-US");
  const auto bottom = [](const toolkit::CView* view) { return view->AbsoluteY() + view->Height(); };
  const toolkit::CView* box = LanguageListRoot()->View();
  const toolkit::CView* list = List().View();
  ASSERT_NE(box, nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_GE(bottom(box), bottom(list));
  EXPECT_LT(bottom(box) - bottom(list), 10);
}

// Every row stays readable in each look: the focused row, also under the pointer, must not draw
// its text in the colour of its own highlight.
TEST_F(LanguageListTest, EveryRowIsReadableFocusedAndUnderThePointer) {
  Start("en-US");
  auto* list = static_cast<pages::CListBoxControl*>(List().widget.get());
  ASSERT_NE(list, nullptr);
  toolkit::CView* view = list->View();
  view->SetFocusable(true);
  app().BroadcastAddFocusable(view, true);
  app().BroadcastSetFocus(view);
  RunPasses();
  const auto rgb = [](uint32_t argb) { return argb & 0xFFFFFFu; };
  for (int32_t index = 0; index < list->RowCount(); ++index) {
    pages::CListItemControl& row = *list->Row(index);
    for (bool hovered : {false, true}) {
      if (hovered) row.OnHover(toolkit::PointerEvent{});
      const uint32_t text = row.LabelView().ForegroundColor();
      const uint32_t background = row.View()->BackgroundColor();
      EXPECT_NE(rgb(text), rgb(background)) << "row " << index << (hovered ? " under the pointer" : "");
      if (row.Focused()) {
        EXPECT_NE(rgb(text), rgb(kCyan)) << "row " << index << (hovered ? " under the pointer" : "");
      }
      if (hovered) row.OnLeave(toolkit::PointerEvent{});
    }
  }
}

}  // namespace
}  // namespace vorn::features::test
