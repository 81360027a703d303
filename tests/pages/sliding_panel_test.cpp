// The sliding panel: the corner that opens it, the slide on the virtual clock, and the way out.
#include "pages/widgets/containers/sliding_panel_container.h"

#include <gtest/gtest.h>

#include "pages/widgets/controls/picture_box.h"
#include "tests/pages/control_fixture.h"

namespace vorn::pages {
namespace {

class SlidingPanelTest : public control_test::ControlTest {
 protected:
  CSlidingPanelContainer* Panel() {
    auto* panel = Make<CSlidingPanelContainer>(600, 100, 200, 300);
    for (int i = 0; i < 2; ++i) {
      auto* button = new CPictureBox(panel->GetContentView());
      button->Release();
      button->View()->SetHeight(40);
      button->View()->SetFocusable(true);
      button->View()->SetTabStop(true);
    }
    panel->ApplyAttributes(Attributes({{1, kSlidingOrientation, 0}, {1, kSlidingSpacing, 10}}));
    return panel;
  }
  void Elapse(uint32_t ms) {
    machine.Advance(fw::Milliseconds(ms));
    toolkit::CAnimationManager::Instance().Tick();
  }
};

TEST_F(SlidingPanelTest, OnlyTheTopRightCornerOpensIt) {
  CSlidingPanelContainer* panel = Panel();
  panel->OnHover({.x = 200 - 25, .y = 10});
  EXPECT_FALSE(panel->Open());
  panel->OnHover({.x = 200 - 15, .y = 25});
  EXPECT_FALSE(panel->Open());
  panel->OnHover({.x = 200 - 15, .y = 10});
  EXPECT_TRUE(panel->Open());
  EXPECT_TRUE(panel->Sliding());
}

TEST_F(SlidingPanelTest, ItSlidesInFromTheRightAndOutOnlyWhenLeftToTheLeft) {
  CSlidingPanelContainer* panel = Panel();
  toolkit::CView& view = *panel->View();
  panel->OnHover({.x = 190, .y = 5});
  Elapse(CSlidingPanelContainer::kSlideMs / 2);
  EXPECT_EQ(view.X(), 600 + 100);
  EXPECT_TRUE(panel->GetContentView()->Visible());
  Elapse(CSlidingPanelContainer::kSlideMs);
  EXPECT_EQ(view.X(), 600);
  EXPECT_FALSE(panel->Sliding());
  // The second button lies below the first.
  EXPECT_EQ(panel->GetContentView()->LastChild()->Y(), 50);
  panel->OnLeave({.x = 250, .y = 10, .hit = &view});  // to the right
  panel->OnLeave({.x = 10, .y = 400, .hit = &view});  // downwards
  EXPECT_TRUE(panel->Open());
  panel->OnLeave({.x = -5, .y = 10, .hit = &view});
  EXPECT_FALSE(panel->Open());
  Elapse(CSlidingPanelContainer::kSlideMs + 1);
  EXPECT_FALSE(panel->GetContentView()->Visible());
  // Put away at its place, out of the pointer's reach until the page sets its state again.
  EXPECT_EQ(view.X(), 600);
  EXPECT_FALSE(view.Visible());
  panel->SetState(ItemState::Normal);
  EXPECT_TRUE(view.Visible());
  panel->OnHover({.x = 190, .y = 5});
  EXPECT_TRUE(panel->Open());
}

}  // namespace
}  // namespace vorn::pages
