// Switches, submenu buttons, progress bars and picture check boxes: what a click, a key, the
// pointer and the focus report, and the fill a progress bar draws.
#include <gtest/gtest.h>

#include "pages/widgets/controls/check_box_control.h"
#include "pages/widgets/controls/image_check_box.h"
#include "pages/widgets/controls/progress_bar_control.h"
#include "pages/widgets/controls/submenu_control.h"
#include "tests/pages/control_fixture.h"

namespace vorn::pages {
namespace {

using control_test::CodeOf;
using control_test::SeenEvents;

class ButtonControlsTest : public control_test::ControlTest {
 protected:
  static toolkit::PointerEvent At(int32_t x) { return toolkit::PointerEvent{.x = x, .y = 5}; }
  // One drawing pass of the main loop.
  static void Draw() {
    toolkit::CWindowManager& manager = toolkit::CWindowManager::Instance();
    manager.Render();
    manager.CompositeAndFlush();
  }
  uint32_t ScreenAt(int32_t x, int32_t y) {
    return machine.Screen().Pixels()[size_t(y) * kWidth + size_t(x)] & 0x00FFFFFF;
  }
};

TEST_F(ButtonControlsTest, ASwitchAsksForTheValueOfTheHalfThatWasClicked) {
  struct Case {
    uint64_t value;
    int32_t x;
    std::optional<uint64_t> wanted;
  } cases[] = {{1, 60, 0}, {1, 30, {}}, {0, 30, 1}, {0, 60, {}}, {5, 60, 0}};
  for (const Case& c : cases) {
    SeenEvents().clear();
    auto* box = Make<CCheckBoxControl>(10, 10, 100, 30);
    box->View()->SetFocusable(true);
    box->SetValueType(ValueType::CheckBox);
    box->SetText(NodeValue{c.value});
    box->OnClick(At(c.x));
    if (c.wanted) {
      ASSERT_EQ(SeenEvents().size(), 1u) << c.value << " at " << c.x;
      EXPECT_EQ(SeenEvents()[0].code, CodeOf(EventCode::Activate));
      EXPECT_EQ(SeenEvents()[0].number, c.wanted);
    } else {
      EXPECT_TRUE(SeenEvents().empty()) << c.value << " at " << c.x;
    }
    EXPECT_EQ(box->IsOn(), c.value != 0);  // the value waits for the page's refresh
  }
}

TEST_F(ButtonControlsTest, ASwitchsTextsAreMadeOnceAndModeZeroHasNone) {
  auto* attributesFirst = Make<CCheckBoxControl>(10, 10, 100, 30);
  attributesFirst->ApplyAttributes({});
  attributesFirst->SetText(NodeValue{uint64_t{1}});
  EXPECT_EQ(attributesFirst->LeftLabel().Text(), u"On");
  EXPECT_EQ(attributesFirst->RightLabel().Text(), u"Off");
  auto* valueFirst = Make<CCheckBoxControl>(10, 50, 100, 30);
  valueFirst->SetText(NodeValue{uint64_t{0}});
  valueFirst->ApplyAttributes(Attributes({{1, kSwitchTextMode, 2}}));
  EXPECT_EQ(valueFirst->LeftLabel().Text(), u"ON");
  auto* pwm = Make<CCheckBoxControl>(10, 90, 100, 30);
  pwm->ApplyAttributes(Attributes({{1, kSwitchTextMode, 2}}));
  EXPECT_EQ(pwm->LeftLabel().Text(), u"PWM");
  EXPECT_EQ(pwm->RightLabel().Text(), u"DC");
  auto* none = Make<CCheckBoxControl>(10, 130, 100, 30);
  none->ApplyAttributes(Attributes({{1, kSwitchTextMode, 0}}));
  EXPECT_FALSE(none->LeftLabel().View()->Visible());
  EXPECT_FALSE(none->RightLabel().View()->Visible());
}

// A label's text stands in the middle of its half however the switch was placed and sized.
TEST_F(ButtonControlsTest, ASwitchsTextsStayCentredOverTheirHalvesWhenTheRowMovesOrResizes) {
  auto* box = Make<CCheckBoxControl>(10, 10, 100, 30);
  box->ApplyAttributes({});
  const auto centreOf = [](const toolkit::CLabel& label) {
    const toolkit::CView& view = *label.View();
    // A label drawn left-aligned starts its text at its view's left edge.
    return label.hAlign == toolkit::LabelHAlign::kCentre ? view.X() + view.Width() / 2 : view.X();
  };
  for (const auto& [x, width] : {std::pair{10, 100}, std::pair{300, 100}, std::pair{300, 188}}) {
    box->View()->SetX(x);
    box->View()->SetWidth(width);
    EXPECT_NEAR(centreOf(box->LeftLabel()), width / 4, 1) << x << " " << width;
    EXPECT_NEAR(centreOf(box->RightLabel()), 3 * width / 4, 1) << x << " " << width;
  }
}

TEST_F(ButtonControlsTest, ASwitchReportsHoverAndLeaveOnceEach) {
  auto* box = Make<CCheckBoxControl>(10, 10, 100, 30);
  box->View()->SetFocusable(true);
  box->OnHover(At(5));
  box->OnHover(At(6));
  box->OnLeave(At(6));
  ASSERT_EQ(SeenEvents().size(), 2u);
  EXPECT_EQ(SeenEvents()[0].code, CodeOf(EventCode::PointerEnter));
  EXPECT_EQ(SeenEvents()[0].detail, 0u);
  EXPECT_EQ(SeenEvents()[1].code, CodeOf(EventCode::PointerLeave));
  EXPECT_EQ(SeenEvents()[1].detail, 1u);
  SeenEvents().clear();
  box->SetDescriptor(nullptr);
  box->OnHover(At(5));
  EXPECT_TRUE(SeenEvents().empty());
}

TEST_F(ButtonControlsTest, ASubmenuReportsByItsFocusabilityAndActivateOnFocus) {
  auto* plain = Make<CSubmenuControl>(10, 10, 200, 30);
  plain->ApplyAttributes({});
  Focus(*plain);
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{CodeOf(EventCode::ButtonFocusIn)}));
  SeenEvents().clear();
  plain->OnClick({});
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{CodeOf(EventCode::Activate)}));

  SeenEvents().clear();
  auto* onFocus = Make<CSubmenuControl>(10, 50, 200, 30);
  onFocus->ApplyAttributes(Attributes({{1, kActivateOnFocus, 1}}));
  Focus(*onFocus);
  // The first control loses the focus (event 27); the second reports its activation at once.
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{CodeOf(EventCode::ButtonFocusOut), CodeOf(EventCode::Activate)}));
  SeenEvents().clear();
  onFocus->OnClick({});
  EXPECT_TRUE(SeenEvents().empty());

  auto* unfocusable = Make<CSubmenuControl>(10, 90, 200, 30);
  unfocusable->View()->SetFocusable(false);
  unfocusable->OnClick({});
  EXPECT_TRUE(SeenEvents().empty());
  unfocusable->ApplyAttributes(Attributes({{1, kReportWithoutFocusable, 1}}));
  unfocusable->OnClick({});
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{CodeOf(EventCode::Activate)}));

  SeenEvents().clear();
  auto* disabled = Make<CSubmenuControl>(10, 130, 200, 30);
  disabled->SetState(ItemState::Disabled);
  disabled->OnClick({});
  EXPECT_TRUE(SeenEvents().empty());
}

// A selected, unfocused button shows the focused background faintly; focus shows it whole.
TEST_F(ButtonControlsTest, ASelectedSubmenuShowsItsFocusedBackgroundFaintly) {
  auto* button = Make<CSubmenuControl>(10, 10, 200, 30);
  button->ApplyAttributes(Attributes({{1, Attr::FocusedBackgroundColour, 0xFF1CECFE}}));
  button->View()->SetHighlighted(true);
  button->SyncSelected();
  EXPECT_EQ(button->View()->BackgroundColor(), 0x141CECFEu);
  Focus(*button);
  EXPECT_EQ(button->View()->BackgroundColor(), 0xFF1CECFEu);
  button->View()->SetHighlighted(false);
  auto* other = Make<CSubmenuControl>(10, 50, 200, 30);
  Focus(*other);
  button->SyncSelected();
  EXPECT_EQ(button->View()->BackgroundColor() >> 24, 0u) << "neither selected nor focused: the normal background";
}

TEST_F(ButtonControlsTest, AProgressBarFillsItsShareWithoutClamping) {
  struct Case {
    uint32_t value, maximum, width;
  } cases[] = {{50, 0, 200}, {100, 0, 400}, {0, 0, 0}, {150, 0, 600}, {3, 7, 168}};
  auto* bar = Make<CProgressBarControl>(10, 10, 402, 20);
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressFillWidth(402, c.value, c.maximum), c.width);
    bar->SetProgress(NodeValue{uint64_t{c.value}}, c.maximum);
    EXPECT_EQ(bar->Bar().Width(), static_cast<int32_t>(c.width)) << c.value << "/" << c.maximum;
  }
  bar->SetText(NodeValue{});  // no value: the bar stays
  EXPECT_EQ(bar->Bar().Width(), 168);
}

TEST_F(ButtonControlsTest, AProgressBarDrawsItsFillOverAWhiteBox) {
  auto* bar = Make<CProgressBarControl>(10, 10, 402, 20);
  bar->SetText(NodeValue{uint64_t{50}});
  Draw();
  EXPECT_EQ(ScreenAt(10 + 100, 20), CProgressBarControl::kBarColour & 0x00FFFFFF);
  EXPECT_EQ(ScreenAt(10 + 1 + 199, 20), CProgressBarControl::kBarColour & 0x00FFFFFF);
  EXPECT_EQ(ScreenAt(10 + 1 + 201, 20), 0xFFFFFFu);
  EXPECT_EQ(ScreenAt(10 + 300, 20), 0xFFFFFFu);
}

TEST_F(ButtonControlsTest, AnImageCheckBoxReportsActivationOnlyWhenItMay) {
  auto* box = Make<CImageCheckBox>(10, 10, 40, 40);
  box->SetState(ItemState::Disabled);
  box->View()->SetFocusable(true);
  box->OnClick({});
  EXPECT_TRUE(SeenEvents().empty());  // a click needs the normal state
  EXPECT_TRUE(box->OnKey(Code(engine::EngineAction::Enter)));
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{CodeOf(EventCode::Activate)}));  // Enter does not
  SeenEvents().clear();
  box->View()->SetFocusable(false);
  box->SetState(ItemState::Normal);
  box->OnClick({});
  EXPECT_TRUE(SeenEvents().empty());
}

}  // namespace
}  // namespace vorn::pages
