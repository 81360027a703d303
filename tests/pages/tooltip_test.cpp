// The tooltip tag: placed below the pointer, grown to its whole text, moved inside or not shown
// near the screen's right and bottom edges as each caller asks, and hidden behind every page.
#include "pages/front/tooltip.h"

#include <gtest/gtest.h>

#include "tests/pages/control_fixture.h"
#include "toolkit/input/pointer_device.h"
#include "toolkit/widgets/text_tag.h"

namespace vorn::pages {
namespace {

// Hands out each position set in next once, then reports not ready until a test sets another, so
// one call to PointerAt acts as one pointer movement.
class OnePointerPosition final : public toolkit::PointerSource {
 public:
  std::optional<toolkit::PointerState> next;
  efi::Status Read(toolkit::PointerState& state) override {
    if (!next) return efi::status::kNotReady;
    // The exchange empties the slot while reading it; otherwise later reads would report the same
    // position again.
    state = *std::exchange(next, std::nullopt);
    return efi::status::kSuccess;
  }
  void Refresh() override {}
};

class TooltipTest : public control_test::ControlTest {
 protected:
  TooltipTest() {
    tag = new toolkit::CTextTag(root.get());
    // Gives up the creating reference. The tests go on using tag as a plain pointer that owns
    // nothing, so the tag has to be kept alive elsewhere.
    tag->Release();
    // The tooltip calls take no view as an argument, so the tag is registered here before a test
    // makes them.
    toolkit::CWindowManager::Instance().SetTooltip(tag->View());
    app().SetPointerSource(&pointer);
  }
  // pointer is a member and is destroyed before the base class, so the application has to drop its
  // address first.
  ~TooltipTest() override { app().SetPointerSource(nullptr); }

  // Has to come before TooltipShow, which takes no position; the passes let the application read
  // the new one.
  void PointerAt(int32_t x, int32_t y) {
    pointer.next = toolkit::PointerState{.x = x, .y = y};
    RunPasses();
  }
  toolkit::CView& Tip() { return *tag->View(); }

  OnePointerPosition pointer;
  toolkit::CTextTag* tag = nullptr;
};

constexpr std::u16string_view kText = u"Select your preferred language";

TEST_F(TooltipTest, StandsBelowThePointerAndNearTheEdgesMovesInsideOrStaysAway) {
  struct Case {
    const char* what;
    int32_t x, y;
    TooltipEdge edge;
    bool shown;
    int32_t tipX, tipY;  // -1: the right edge less the tag's width
  };
  // A shown tag keeps the pointer's x and stands 32 below its y, so 200 gives 232. MoveInside
  // changes x at the right edge, while ShowOnlyInside refuses there.
  const Case cases[] = {
      {"room enough", 300, 200, TooltipEdge::ShowOnlyInside, true, 300, 232},
      {"room enough, either way", 300, 200, TooltipEdge::MoveInside, true, 300, 232},
      {"at the right edge, moved inside", 950, 200, TooltipEdge::MoveInside, true, -1, 232},
      {"at the right edge, not shown", 950, 200, TooltipEdge::ShowOnlyInside, false, 0, 0},
      {"just short of the reach", 1024 - 115, 200, TooltipEdge::ShowOnlyInside, false, 0, 0},
      {"at the bottom edge, not shown", 300, 768 - 57, TooltipEdge::ShowOnlyInside, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case hidden, so a tag shown by the case before cannot pass for this one's
    // result.
    TooltipHide();
    PointerAt(c.x, c.y);
    EXPECT_EQ(TooltipShow(kText, c.edge), c.shown);
    EXPECT_EQ(Tip().Visible(), c.shown);
    if (!c.shown) continue;
    // The width depends on the text, so the moved position is worked out from the measured box.
    EXPECT_EQ(Tip().X(), c.tipX < 0 ? 1024 - Tip().Width() : c.tipX);
    EXPECT_EQ(Tip().Y(), c.tipY);
    EXPECT_LE(Tip().X() + Tip().Width(), 1024) << "the whole box is on the screen";
    EXPECT_EQ(root->LastChild(), &Tip()) << "in front of every page";
  }
}

TEST_F(TooltipTest, TheBoxHoldsTheWholeTextAndHidingSendsItBehind) {
  PointerAt(300, 200);
  // The size passed in is too small for two lines: the label needs 2 * 16 + 4 = 36 and the box 6
  // more, 42 in height against 25.
  ASSERT_TRUE(TooltipShow(u"Temperature: 40\u00B0C\nFan Power Duty: 50%", TooltipEdge::ShowOnlyInside, {140, 25}));
  const toolkit::CView& label = *tag->Label()->View();
  EXPECT_GE(label.Width(), tag->Label()->LineWidth(u"Fan Power Duty: 50%")) << "the wider line is not wrapped";
  EXPECT_EQ(label.Height(), 2 * (12 + 4) + 4) << "two lines of size 12";
  EXPECT_EQ(Tip().Width(), label.Width() + 6);
  EXPECT_EQ(Tip().Height(), label.Height() + 6);

  // The same text again after a caller sized the box: it fits its text again.
  Tip().SetWidth(140);
  Tip().SetHeight(25);
  // Setting an unchanged text must still measure again, or the box would stay at the 25 set above.
  tag->SetText(tag->Text());
  EXPECT_EQ(Tip().Height(), label.Height() + 6);
  EXPECT_EQ(label.Height(), 2 * (12 + 4) + 4);

  TooltipHide();
  EXPECT_FALSE(Tip().Visible());
  // The first child lies behind its siblings, the opposite end from where a shown tag stands.
  EXPECT_EQ(root->FirstChild(), &Tip());
}

TEST_F(TooltipTest, AButtonShowsItWhileThePointerIsOverIt) {
  PointerAt(300, 200);
  EXPECT_TRUE(TooltipFollowPointer(PageEvent::Of(EventCode::PointerEnter), 520, TooltipEdge::MoveInside));
  EXPECT_TRUE(Tip().Visible());
  // The result tells whether the event was a pointer event the tooltip used. Activate is not, and
  // it leaves the tag as it was.
  EXPECT_FALSE(TooltipFollowPointer(PageEvent::Of(EventCode::Activate), 520, TooltipEdge::MoveInside));
  EXPECT_TRUE(Tip().Visible());
  EXPECT_TRUE(TooltipFollowPointer(PageEvent::Of(EventCode::PointerLeave), 520, TooltipEdge::MoveInside));
  EXPECT_FALSE(Tip().Visible());
}

}  // namespace
}  // namespace vorn::pages
