// The fan-curve chart: the drag checks that keep a Manual curve in order whatever the user does,
// which points show in which mode, and what committing, restoring and releasing do.
#include "pages/widgets/controls/fan_chart_container.h"

#include <gtest/gtest.h>

#include "tests/pages/control_fixture.h"
#include "toolkit/animation/deferred_update.h"
#include "toolkit/surface/offscreen_surface.h"

namespace vorn::pages {
namespace {

constexpr int32_t kPointSize = 21;
constexpr size_t kPoints = 5;
using Positions = std::array<int32_t, 10>;  // x of points 0-4, then y

// A Manual curve 0, 40, 55, 70, 100 °C at 20, 40, 60, 80, 100 % duty, in chart pixels.
constexpr Positions kStart = {0, 198, 272, 347, 495, 197, 148, 98, 49, 0};

class FanChartTest : public control_test::ControlTest {
 protected:
  FanChartTest() {
    chart = Make<CFanChartContainer>(0, 0, 515, 266);
    chart->OnWidthChanged();
    chart->OnHeightChanged();
    for (size_t i = 0; i < kPoints; ++i) {
      auto* point = new CControlBase(chart->GetContentView());
      point->Release();
      point->View()->SetWidth(kPointSize);
      point->View()->SetHeight(kPointSize);
    }
    chart->MovePoints(kStart);
    Settle();
    chart->Commit();
    chart->SetMode(FanChartMode::Manual);
  }

  static void Settle() { toolkit::CDeferredUpdateList::Instance().Flush(); }

  toolkit::CView& Point(size_t i) { return *chart->Points()->Point(i); }

  // What the drag-move behaviour does: the pressed point comes to the front and follows the pointer.
  void Drag(size_t i, int32_t x, int32_t y) {
    Point(i).BringToFront();
    Point(i).SetX(x);
    Point(i).SetY(y);
    Settle();
  }

  CFanChartContainer* chart = nullptr;
};

TEST_F(FanChartTest, DraggedPointsStopAtTheirNeighboursAndPushDuties) {
  const int32_t p1 = FanChartTemperature(kStart[1]);
  const int32_t p3 = FanChartTemperature(kStart[3]);
  struct Case {
    const char* what;
    size_t point;
    int32_t x, y;
    Positions expected;
  };
  const Case cases[] = {
      {"point 2 left onto point 1",
       2,
       kStart[1] + 10,
       kStart[7],
       {0, 198, FanChartPosition(p1 + kFanPointGap), 347, 495, 197, 148, 98, 49, 0}},
      {"point 2 right onto point 3",
       2,
       kStart[3],
       kStart[7],
       {0, 198, FanChartPosition(p3 - kFanPointGap), 347, 495, 197, 148, 98, 49, 0}},
      {"point 1 left of point 0", 1, -30, kStart[6], {0, 0, 272, 347, 495, 197, 148, 98, 49, 0}},
      {"point 3 right of point 4", 3, 520, kStart[8], {0, 198, 272, 495, 495, 197, 148, 98, 49, 0}},
      {"point 1 above point 3 raises 2 and 3", 1, kStart[1], 20, {0, 198, 272, 347, 495, 197, 20, 20, 20, 0}},
      {"point 3 below point 1 lowers 1 and 2", 3, kStart[3], 180, {0, 198, 272, 347, 495, 197, 180, 180, 180, 0}},
      {"point 2 below the hidden first point", 2, kStart[2], 215, {0, 198, 272, 347, 495, 197, 197, 197, 49, 0}},
      {"point 2 below the chart", 2, kStart[2], 400, {0, 198, 272, 347, 495, 197, 197, 197, 49, 0}},
      {"point 2 above the chart", 2, kStart[2], -50, {0, 198, 272, 347, 495, 197, 148, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    chart->Restore();
    Settle();
    Drag(c.point, c.x, c.y);
    EXPECT_EQ(chart->GetPoints(), c.expected);
  }
}

// However the middle points are dragged, the curve stays one the controller can take:
// temperatures rising at least 5 °C between middle points and within the outer ones, duties never
// falling from left to right, every point inside the chart.
TEST_F(FanChartTest, NoDragBreaksTheCurvesLimits) {
  uint32_t seed = 12345;
  auto next = [&](int32_t low, int32_t high) {
    seed = seed * 1103515245u + 12345u;
    return low + int32_t((seed >> 8) % uint32_t(high - low + 1));
  };
  for (int drag = 0; drag < 2000; ++drag) {
    Drag(size_t(next(1, 3)), next(-40, 540), next(-40, 290));
    const Positions p = chart->GetPoints();
    std::array<int32_t, kPoints> t{};
    for (size_t i = 0; i < kPoints; ++i) t[i] = FanChartTemperature(p[i]);
    ASSERT_GE(t[1], t[0]) << "drag " << drag;
    ASSERT_GE(t[2] - t[1], kFanPointGap) << "drag " << drag;
    ASSERT_GE(t[3] - t[2], kFanPointGap) << "drag " << drag;
    ASSERT_LE(t[3], t[4]) << "drag " << drag;
    for (size_t i = 1; i < kPoints; ++i) ASSERT_LE(p[5 + i], p[5 + i - 1]) << "drag " << drag << " point " << i;
    for (size_t i = 1; i <= 3; ++i) {
      ASSERT_GE(p[5 + i], 0);
      ASSERT_LE(p[5 + i], chart->GetContentView()->Height() - kPointSize);
    }
  }
}

TEST_F(FanChartTest, ModesShowTheMiddlePointsOnlyInManualAndIgnoreDragsElsewhere) {
  auto visible = [&] {
    std::array<bool, kPoints> shown{};
    for (size_t i = 0; i < kPoints; ++i) shown[i] = Point(i).Visible();
    return shown;
  };
  EXPECT_EQ(visible(), (std::array<bool, kPoints>{false, true, true, true, false}));
  chart->SetMode(FanChartMode::FullSpeed);
  EXPECT_EQ(visible(), (std::array<bool, kPoints>{}));
  Drag(2, kStart[1], 400);  // the layout checks nothing outside Manual
  EXPECT_EQ(Point(2).X(), kStart[1]);
  EXPECT_EQ(Point(2).Y(), 400);
}

TEST_F(FanChartTest, ReleaseReportsAChangeAndRestoreGoesBackToTheCommittedCurve) {
  Drag(2, kStart[2] + 20, kStart[7] - 10);
  chart->OnRelease({});
  EXPECT_TRUE(chart->Changed());
  EXPECT_EQ(control_test::ControlTest::Codes(), std::vector<uint32_t>{control_test::CodeOf(EventCode::Activate)});
  chart->Restore();
  Settle();
  EXPECT_EQ(chart->GetPoints(), kStart);
  EXPECT_FALSE(chart->Changed());

  Drag(2, kStart[2] + 20, kStart[7]);
  chart->SetFanOff(true);
  chart->SetTypeMark(1);
  chart->Commit();
  EXPECT_EQ(chart->Record().manual.t[2], uint32_t(kStart[2] + 20));
  EXPECT_EQ(chart->Record().fanOff, 1);
  EXPECT_EQ(chart->Record().curveMark, 1u);
}

// The rows of one pixel column where the chart drew in a colour (red: the live Manual curve; cyan:
// a profile's curve).
enum class Ink { Red, Cyan };
std::vector<int32_t> RowsInked(CFanChartContainer& chart, int32_t x, Ink ink) {
  const int32_t width = chart.View()->Width(), height = chart.View()->Height();
  auto surface = toolkit::COffscreenSurface::Create(width, height);
  EXPECT_TRUE(surface.ok());
  if (!surface.ok()) return {};
  chart.Paint(**surface);
  std::vector<int32_t> rows;
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t pixel = (*surface)->Pixels()[size_t(y) * size_t(width) + size_t(x)];
    const uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    if (ink == Ink::Red ? r > 128 && g < 64 && b < 64 : b > 128 && g > 128 && r < 64) rows.push_back(y);
  }
  return rows;
}

TEST_F(FanChartTest, ManualStartsFlatAtPointOneOrAlongTheBottomWhenTheFanMayStop) {
  // Left of point 1 (x 198, y 148) the curve runs at point 1's duty ...
  auto rows = RowsInked(*chart, 100, Ink::Red);
  ASSERT_FALSE(rows.empty());
  EXPECT_GE(rows.front(), kStart[6] - 2);
  EXPECT_LE(rows.back(), kStart[6] + 2);
  // ... or, when the fan may stop, along the bottom up to point 1's temperature.
  chart->SetFanOff(true);
  rows = RowsInked(*chart, 100, Ink::Red);
  ASSERT_FALSE(rows.empty());
  EXPECT_GT(rows.front(), chart->GetContentView()->Height() - 4);
}

TEST_F(FanChartTest, FullSpeedDrawsTheSpareCurveAndStandardItsOwn) {
  chart->Record().spare = {{0, 495, 495, 495, 495}, {0, 0, 0, 0, 0}};        // full duty throughout
  chart->Record().standard = {{0, 99, 198, 297, 396}, {246, 246, 0, 0, 0}};  // stopped to 40 °C
  chart->SetMode(FanChartMode::FullSpeed);
  auto rows = RowsInked(*chart, 300, Ink::Cyan);
  ASSERT_FALSE(rows.empty());
  EXPECT_LE(rows.back(), 2);
  EXPECT_TRUE(RowsInked(*chart, 300, Ink::Red).empty()) << "no Manual curve outside Manual";
  chart->SetMode(FanChartMode::Standard);
  rows = RowsInked(*chart, 50, Ink::Cyan);
  ASSERT_FALSE(rows.empty());
  EXPECT_GT(rows.front(), 240);
}

TEST(FanChartConversions, PixelsAndTheirTemperaturesAndDuties) {
  EXPECT_EQ(FanChartTemperature(495), 100);
  EXPECT_EQ(FanChartTemperature(FanChartPosition(37)), 37);
  EXPECT_EQ(FanChartPercent(0), 100);
  EXPECT_EQ(FanChartPercent(246), 0);
  EXPECT_EQ(FanPointTooltipText(198, 123), u"Temperature: 40\u00B0C\nFan Power Duty: 50%");
}

}  // namespace
}  // namespace vorn::pages
