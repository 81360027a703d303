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

constexpr uint32_t kShiftTab = efi::shift_state::kValid | efi::shift_state::kLeftShift;

template <typename Control>
Control& FocusedAs(UiApplication& app) {
  return static_cast<Control&>(*app.Current()->MainFrame()->Focused());
}

// The engine's own controls, before the front end patches them: the date draws its value and the
// numeric control takes typed digits.
TEST_F(TextBrowserTest, TheEnginesOwnDateAndNumericControlsDrawAndTakeKeys) {
  Show(kMainForm);
  EXPECT_TRUE(ScreenShows(u"[Mon 04/01/2024]"));
  FocusOn(kRatio);
  Type(u"44\r");
  EXPECT_EQ(Cached(kRatioAt, 2), (Bytes8{44, 0}));
}

TEST_F(TextBrowserTest, ThePatchedDateWrapsBackwardsAndTypesAMonthsDigits) {
  pages::GuiPatchEngineTextControls();
  Show(kMainForm);
  FocusOn(kDay);
  auto& date = FocusedAs<UiDateControl>(*app);
  Press(0, u'\t', kShiftTab);  // from the first field to the third
  EXPECT_EQ(date.SelectedField(), 2);
  Press(0, u'\t', kShiftTab);
  EXPECT_EQ(date.SelectedField(), 1);

  struct Case {
    uint8_t month;
    std::u16string_view typed;
  };
  for (const Case c : {Case{12, u"25"}, Case{3, u"35"}}) {
    rig.SetValue(kDay, {0xE8, 0x07, c.month, 1});
    date.SelectField(uint8_t(DateField::Month));
    Press(0, u'5');
    EXPECT_EQ(std::u16string(DateDigits().Text()), c.typed) << int(c.month);
    EXPECT_TRUE(date.Active());
    Press(efi::scan::kEsc);  // used while editing: the edit ends, the page stays
    EXPECT_FALSE(date.Active());
    EXPECT_EQ(app->CurrentPage(), PageOf(kMainForm));
  }
}

// Tab and Shift-Tab commit typed digits before they move, Enter commits and moves on, + and -
// commit and step, Escape ends the edit; the edit marks are reset after every key.
TEST_F(TextBrowserTest, ThePatchedTimeFollowsItsKeyTable) {
  pages::GuiPatchEngineTextControls();
  Show(kMainForm);
  FocusOn(kClock);
  auto& clock = FocusedAs<UiTimeControl>(*app);
  ASSERT_EQ(clock.SelectedField(), 0);

  Type(u"11");
  EXPECT_TRUE(clock.Active());
  Press(0, u'\t');  // commits the hour, then the minute
  EXPECT_EQ(Cached(kClockAt, 3), (Bytes8{11, 30, 0}));
  EXPECT_EQ(clock.SelectedField(), 1);
  EXPECT_EQ(clock.LowerBound(), 0);

  Press(0, u'+');  // a step of the minute
  EXPECT_TRUE(clock.Active());
  EXPECT_EQ(Cached(kClockAt, 3), (Bytes8{11, 31, 0}));
  Press(0, u'\r');  // commits and moves to the seconds
  EXPECT_EQ(clock.SelectedField(), 2);
  EXPECT_EQ(clock.LowerBound(), 0);
  Press(0, u'-');  // the seconds step down from 0 to 59
  EXPECT_EQ(Cached(kClockAt, 3)[2], 59);
  Press(0, u'\t', kShiftTab);  // back to the minutes
  EXPECT_EQ(clock.SelectedField(), 1);
  Press(0, u'\t', kShiftTab);
  Press(0, u'\t', kShiftTab);  // from the hour round to the seconds
  EXPECT_EQ(clock.SelectedField(), 2);

  Press(efi::scan::kEsc);
  EXPECT_FALSE(clock.Active());
  EXPECT_EQ(app->CurrentPage(), PageOf(kMainForm));
  EXPECT_EQ(clock.LowerBound(), 0);
}

// Ticks re-read a refreshing question only while nobody edits it; a read-only question takes no
// key and no click.
TEST_F(TextBrowserTest, ThePatchedControlsRefreshOnlyWhenIdleAndLeaveReadOnlyQuestionsAlone) {
  pages::GuiPatchEngineTextControls();
  Show(kMainForm);
  FocusOn(kDay);
  auto& date = FocusedAs<UiDateControl>(*app);
  ControlRecord& record = const_cast<ControlRecord&>(date.Record());
  record.flags = (record.flags & ~control_flag::kRefreshCountMask) | (1u << control_flag::kRefreshCountShift);
  date.Refresh().Reset(record);
  Bytes8 stored = rig.Stored();
  stored[kDayAt] = 0xEE;  // 2030
  machine().Variables().Seed(engine::test::kLogicStoreName, engine::test::kLogicStore,
                             engine::test::LogicRig::kStoreAttributes, stored);

  Press(0, u'5');  // editing
  for (int tick = 0; tick < 5; ++tick) {
    machine().Advance(kActionTick100ns);
    TextBrowserStep(*app);
  }
  EXPECT_EQ(Cached(kDayAt, 2), (Bytes8{0xE8, 0x07})) << "no reload while the user types";
  Press(efi::scan::kEsc);
  for (int tick = 0; tick < 5; ++tick) {
    machine().Advance(kActionTick100ns);
    TextBrowserStep(*app);
  }
  EXPECT_EQ(Cached(kDayAt, 2), (Bytes8{0xEE, 0x07}));

  record.flags |= control_flag::kReadOnly;
  const uint8_t field = date.SelectedField();
  Press(0, u'\t');
  Press(0, u'+');
  Press(0, u'7');
  EXPECT_EQ(date.SelectedField(), field);
  EXPECT_FALSE(date.Active());
  EXPECT_EQ(Cached(kDayAt, 4), (Bytes8{0xEE, 0x07, 4, 1}));
}

}  // namespace
}  // namespace vorn::engine::ui
