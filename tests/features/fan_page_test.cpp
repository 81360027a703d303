// The fan page as it stands on the screen.
#include "features/board/fan_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "features/dialogs/dialog_look.h"
#include "pages/widgets/controls/check_box_control.h"
#include "tests/features/advanced_fixture.h"

namespace vorn::features::test {
namespace {

constexpr pages::NodeId kTypeSwitch = 43020;

// Relative luminance of an sRGB colour, and the contrast of two colours (1 to 21).
double Luminance(uint32_t argb) {
  const auto channel = [](uint32_t value) {
    const double c = double(value & 0xFF) / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(argb >> 16) + 0.7152 * channel(argb >> 8) + 0.0722 * channel(argb);
}
double Contrast(uint32_t a, uint32_t b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

using FanPageTest = AdvancedTest;

// "PWM" and "DC" stand over the switch's halves, the current one on a translucent thumb: in every
// look but disabled they read clearly against the page's panel, focused and under the pointer too.
TEST_F(FanPageTest, TheControlTypeSwitchTextsReadInEveryLook) {
  Open();
  FanPageOpen();
  pages::PageItem* item = pages::PageItemFindById(*pages::GuiShownPage(), kTypeSwitch);
  ASSERT_NE(item, nullptr);
  auto& control = static_cast<pages::CCheckBoxControl&>(*item->widget.get());
  control.SetState(pages::ItemState::Normal);
  const auto readable = [&](const char* look) {
    for (toolkit::CLabel* label : {&control.LeftLabel(), &control.RightLabel()}) {
      EXPECT_GE(Contrast(label->View()->ForegroundColor(), kPanelColour), 4.5) << look;
    }
  };
  readable("normal");
  control.OnFocusGained();
  readable("focused");
  control.OnHover(toolkit::PointerEvent{});
  readable("focused under the pointer");
  control.OnFocusLost();
  readable("under the pointer");
}

}  // namespace
}  // namespace vorn::features::test
