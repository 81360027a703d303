// The graphical front end's overrides of the engine's date, time and numeric text controls, on
// the text browser: the date and numeric controls draw nothing, the numeric one takes no key, and
// date and time keep their field moves, steps and typed digits.
#include "pages/engine_bridge/text_control_overrides.h"

#include "tests/forms/text_browser_rig.h"

namespace vorn::engine::ui {
namespace {

using namespace test_browser;

TEST_F(TextBrowserTest, TheFrontEndsOverridesDrawNothingAndKeepASimplerKeyHandling) {
  pages::GuiPatchEngineTextControls();
  Show(kMainForm);
  EXPECT_FALSE(ScreenShows(u"[Mon 04/01/2024]"));  // the date draws nothing
  EXPECT_TRUE(ScreenShows(u"[09:30:00]"));         // the time keeps its drawing

  FocusOn(kRatio);
  Type(u"42");  // the numeric control takes no keys
  EXPECT_EQ(Cached(kRatioAt, 2), (Bytes8{36, 0}));

  FocusOn(kDay);
  auto& day = static_cast<UiDateControl&>(*app->Current()->MainFrame()->Focused());
  Press(efi::scan::kEsc);  // not editing: not used, so the page takes it
  Press(0, u'\t');
  Press(0, u'\t');
  EXPECT_EQ(day.SelectedField(), 2);
  Press(0, u'\t');
  EXPECT_EQ(day.SelectedField(), 0);
  Show(kMainForm);
  FocusOn(kDay);
  auto& date = static_cast<UiDateControl&>(*app->Current()->MainFrame()->Focused());
  date.SelectField(uint8_t(DateField::Year));
  Press(0, u'5');
  EXPECT_EQ(std::u16string(DateDigits().Text()), u"0245");
  Press(0, u'+');
  EXPECT_EQ(Cached(kDayAt, 2), (Bytes8{0xE9, 0x07}));  // 2025
}

}  // namespace
}  // namespace vorn::engine::ui
