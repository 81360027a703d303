/*
 * Checks text layout as plain data, without drawing: the table a screen width selects, and the
 * column of arrows, thumb and track computed for a scrolled frame. ScreenLayoutSelect changes
 * shared state that LayoutFrame, LayoutPosition and EngineTextLayout then read, so a width has to
 * be selected before they are checked. ScrollBarLayout instead takes its input as a ScrollWindow
 * and a flag, and returns the cells for the tests to compare.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "forms/text/screen_layout.h"
#include "forms/text/scroll_bar.h"

namespace vorn::engine::ui {
namespace {

// Cuts the cell array at the bar's row count, so cells past its end never enter a comparison.
std::u16string Column(const ScrollBar& bar) { return std::u16string(bar.cells.data(), bar.rows); }

TEST(ScreenLayout, WidthChoosesTheTableAndTheValueColumn) {
  ScreenLayoutSelect(100);
  EXPECT_EQ(EngineTextLayout().valueColumn, 37);
  EXPECT_EQ(LayoutFrame(FrameType::Main)->width, 64);
  EXPECT_EQ(LayoutPosition(FrameType::Main), 2u);
  ScreenLayoutSelect(80);
  EXPECT_EQ(EngineTextLayout().valueColumn, 24);
  EXPECT_EQ(LayoutFrame(FrameType::Help)->left, 54);
  EXPECT_EQ(LayoutFrame(FrameType::StatusLine)->top, 23);
  EXPECT_FALSE(LayoutPosition(FrameType::None));
}

// The boundary is rowsTotal against height: 20 rows in a height of 20 show the bar, 19 do not. The
// bar has 19 cells, with arrows at 0 and 18, leaving 17 for thumb and track.
TEST(ScrollBar, ExactFitShowsTheBarAndOneRowLessHidesIt) {
  ScrollWindow fit{.top = 3,
                   .height = 20,
                   .count = 20,
                   .firstVisible = 0,
                   .lastVisible = 19,
                   .lastVisibleIsLastShown = true,
                   .rowsTotal = 20,
                   .rowsBefore = 0,
                   .rowsBeforeLast = 19};
  const ScrollBar shown = ScrollBarLayout(fit, false);
  ASSERT_TRUE(shown.shown);
  ASSERT_EQ(shown.rows, 19u);
  EXPECT_EQ(shown.cells[0], kScrollUpArrow);
  EXPECT_EQ(shown.cells[18], kScrollDownArrow);
  EXPECT_GT(std::count(shown.cells.begin(), shown.cells.end(), kScrollThumb), 10);

  ScrollWindow fewer = fit;
  fewer.rowsTotal = 19;
  // With the flag true a hidden bar still asks to be drawn, as 19 spaces that blank the column;
  // with it false there is nothing to draw.
  const ScrollBar hidden = ScrollBarLayout(fewer, true);
  EXPECT_FALSE(hidden.shown);
  EXPECT_TRUE(hidden.draw);
  EXPECT_EQ(Column(hidden), std::u16string(19, u' '));
  EXPECT_FALSE(ScrollBarLayout(fewer, false).draw);
}

TEST(ScrollBar, ThumbFollowsTheWindow) {
  // Forty one-row controls in a 20-row frame.
  ScrollWindow top{.top = 3,
                   .height = 20,
                   .count = 40,
                   .firstVisible = 0,
                   .lastVisible = 19,
                   .lastVisibleIsLastShown = false,
                   .rowsTotal = 40,
                   .rowsBefore = 0,
                   .rowsBeforeLast = 19};
  ScrollWindow bottom = top;
  // Scrolled to the end: controls 20 to 39 are visible, and as each takes one row, 20 rows lie
  // before the first and 39 before the last.
  bottom.firstVisible = 20;
  bottom.lastVisible = 39;
  bottom.lastVisibleIsLastShown = true;
  bottom.rowsBefore = 20;
  bottom.rowsBeforeLast = 39;
  const std::u16string upper = Column(ScrollBarLayout(top, false));
  const std::u16string lower = Column(ScrollBarLayout(bottom, true));
  const size_t upperThumb = upper.find(kScrollThumb);
  const size_t lowerThumb = lower.find(kScrollThumb);
  ASSERT_NE(upperThumb, std::u16string::npos);
  ASSERT_NE(lowerThumb, std::u16string::npos);
  EXPECT_LT(upperThumb, lowerThumb);
  EXPECT_EQ(upper.back(), kScrollDownArrow);
  // Every cell between the arrows is thumb or track.
  for (size_t i = 1; i + 1 < lower.size(); ++i) EXPECT_TRUE(lower[i] == kScrollThumb || lower[i] == kScrollTrack);
}

}  // namespace
}  // namespace vorn::engine::ui
