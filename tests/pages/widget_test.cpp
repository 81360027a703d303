// The widget base: its box, and where pointer presses go.
#include <gtest/gtest.h>

#include "pages/widgets/widget.h"
#include "tests/pages/pages_fixture.h"
#include "toolkit/surface/offscreen_surface.h"

namespace vorn::pages::test {
namespace {

class PressLog final : public toolkit::CViewController {
 public:
  int presses = 0;
  int releases = 0;
  void OnPress(const toolkit::PointerEvent&) override { ++presses; }
  void OnRelease(const toolkit::PointerEvent&) override { ++releases; }
};

class WidgetTest : public PagesTest {
 protected:
  WidgetTest() {
    holder = new toolkit::CView(Root());
    log = new PressLog();
    holder->SetController(log);
    log->Release();
    widget = new CWidget(holder);
    widget->Release();  // its view holds it
    widget->View()->SetWidth(100);
    widget->View()->SetHeight(40);
  }
  uint32_t Painted(int32_t x, int32_t y) {
    auto surface = toolkit::COffscreenSurface::Create(100, 40);
    EXPECT_TRUE(surface.ok());
    widget->Paint(**surface);
    return (*surface)->Pixels()[size_t(y) * 100 + size_t(x)];
  }

  toolkit::CView* holder;
  PressLog* log;
  CWidget* widget;
};

TEST_F(WidgetTest, TheBoxSitsInsideTheShadowMargin) {
  EXPECT_EQ(widget->ContentView()->Width(), 40) << "inset 30 on each side";
  EXPECT_EQ(Painted(5, 5), 0u) << "outside the box";
  EXPECT_NE(Painted(50, 20), 0u) << "the fill";
  EXPECT_EQ(Painted(50, 35), 0u) << "below the box (30)";
  widget->View()->SetDrawBackground(false);
  widget->View()->SetDrawBorder(false);
  EXPECT_EQ(Painted(50, 20), 0u) << "nothing asked for";
  widget->View()->SetDrawShadow(true);
  widget->SetShadowSize(2);  // no blur, a plain shadow box
  EXPECT_NE(Painted(50, 20), 0u);
}

TEST_F(WidgetTest, PressesGoToTheBehaviourOrOnToTheParent) {
  widget->OnPress({});
  widget->OnRelease({});
  EXPECT_EQ(log->presses, 1);
  EXPECT_EQ(log->releases, 1);
  // The holder owns its children and releases them with itself; the analyzer cannot follow that.
  // NOLINTBEGIN(clang-analyzer-cplusplus.NewDeleteLeaks)
  auto* sibling = new toolkit::CView(holder);
  (void)sibling;
  widget->EnableMove(true);
  widget->EnableResize(true);
  // NOLINTEND(clang-analyzer-cplusplus.NewDeleteLeaks)
  widget->OnPress({});
  EXPECT_EQ(holder->LastChild(), widget->View()) << "a moved widget comes to the front";
  EXPECT_TRUE(widget->MoveBehaviour().Dragging()) << "move wins over resize";
  widget->OnRelease({});
  EXPECT_EQ(log->presses, 1);
  EXPECT_EQ(log->releases, 2) << "a move's release reaches the parent as well";
}

}  // namespace
}  // namespace vorn::pages::test
