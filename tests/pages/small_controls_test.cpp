// The clock on the virtual clock, the chart's history and curve as drawn, the separator's rule,
// the labelled picture's title and the favourite row's band, marker and keys.
#include <gtest/gtest.h>

#include "core/hii/hii_protocols.h"
#include "pages/widgets/controls/chart_control.h"
#include "pages/widgets/controls/clock_control.h"
#include "pages/widgets/controls/favourite_row_control.h"
#include "pages/widgets/controls/labelled_picture_box.h"
#include "pages/widgets/controls/separator_control.h"
#include "tests/core/engine_rig.h"
#include "tests/firmware/hii/hii_services.h"
#include "tests/pages/control_fixture.h"

namespace vorn::pages {
namespace {

using control_test::CodeOf;
using control_test::SeenEvents;

constexpr uint32_t kBlack = 0x000000;

class SmallControlsTest : public control_test::ControlTest {
 protected:
  // The clock names the weekday from the driver's own strings.
  SmallControlsTest() : ControlTest(true) {
    const engine::rig::Bytes8 strings = engine::rig::ReadGenerated("resources/strings.hpk");
    efi::Handle driver = nullptr;
    machine.Install(&driver, kOwnPackageMarkGuid, &driver);
    engine::SetEngineHiiHandle(machine.Hii().Add(strings, driver).value());
    machine.Variables().Seed(u"PlatformLang", efi::kGlobalVariableGuid, engine::rig::kNvBsRt,
                             {'e', 'n', '-', 'U', 'S', 0});
  }
  ~SmallControlsTest() override { engine::ResetHiiState(); }
  static constexpr efi::Guid kOwnPackageMarkGuid = {
      0x1D2E3F41, 0x5162, 0x4738, {0x89, 0x9A, 0xAB, 0xBC, 0xCD, 0xDE, 0xEF, 0xF0}};

  static void Draw() {
    toolkit::CWindowManager& manager = toolkit::CWindowManager::Instance();
    manager.Render();
    manager.CompositeAndFlush();
  }
  uint32_t ScreenAt(int32_t x, int32_t y) {
    return machine.Screen().Pixels()[size_t(y) * kWidth + size_t(x)] & 0x00FFFFFF;
  }
  // The wall clock reads `time` now.
  void SetClock(const efi::Time& time) {
    const uint64_t elapsedSeconds = machine.Now100ns() / 10'000'000;
    efi::Time atZero = time;
    // Moves the start back by the seconds already run (tests start within the first minute).
    atZero.second = uint8_t(time.second - elapsedSeconds % 60);
    machine.Services().SetWallClock(atZero);
  }
};

// ---- Clock ------------------------------------------------------------------------------------

TEST_F(SmallControlsTest, TheClockTicksIntoTheNewYear) {
  SetClock(efi::Time{.year = 2022, .month = 12, .day = 31, .hour = 23, .minute = 59, .second = 58});
  auto* clock = Make<CClockControl>(10, 10, 200, 60);
  clock->ApplyAttributes({});
  // The first frame, before any tick, shows the real date.
  EXPECT_EQ(clock->DateLabel().Text(), u"12/31/2022");
  EXPECT_EQ(clock->TimeLabel().Text(), u"23:59");
  EXPECT_EQ(clock->WeekdayLabel().Text(), u"Saturday");
  machine.Advance(fw::Milliseconds(2500));
  RunPasses();
  EXPECT_EQ(clock->DateLabel().Text(), u"01/01/2023");
  EXPECT_EQ(clock->TimeLabel().Text(), u"00:00");
  EXPECT_EQ(clock->WeekdayLabel().Text(), u"Sunday");
  // A language chosen in setup names the next tick's weekday.
  engine::SetCachedPlatformLanguage("fr-FR");
  machine.Advance(fw::Milliseconds(1000));
  RunPasses();
  EXPECT_EQ(clock->WeekdayLabel().Text(), u"Dimanche");
}

TEST_F(SmallControlsTest, TheClockReportsClicksKeysAndButtonEventsButNotTheButtonsHover) {
  auto* clock = Make<CClockControl>(10, 10, 200, 60);
  clock->OnClick({});
  EXPECT_TRUE(clock->OnKey(Code(engine::EngineAction::Enter)));
  clock->Button().Activate();
  EXPECT_EQ(control_test::ControlTest::Codes(), std::vector<uint32_t>(3, CodeOf(EventCode::Activate)));

  SeenEvents().clear();
  clock->Button().OnHover({});
  clock->Button().OnLeave({});
  EXPECT_TRUE(SeenEvents().empty());

  clock->SetState(ItemState::Disabled);
  clock->OnClick({});
  EXPECT_TRUE(SeenEvents().empty());
  clock->SetState(ItemState::Hidden);
  EXPECT_FALSE(clock->View()->Visible());
  EXPECT_FALSE(clock->Button().View()->Visible());
}

// ---- Chart ------------------------------------------------------------------------------------

class ChartTest : public SmallControlsTest {
 protected:
  CChartControl* MakeChart(bool curveMode) {
    header.curveMode = curveMode;
    header.maximum = 100;
    auto* chart = Make<CChartControl>(kX, kY, kW, kH);
    chart->ApplyAttributes(Attributes({
        {1, Attr::Width, kW},
        {1, Attr::Height, kH},
        {1, kChartCurveHeader, ChartRecordAttribute(&header)},
        {1, kChartCurveBlock, ChartRecordAttribute(&curve)},
        {1, kChartCurveColour, 0xFFFF0000},
    }));
    return chart;
  }
  bool AnyLitAbove(int32_t bottomRow) {
    for (int32_t y = kY; y < bottomRow; ++y) {
      for (int32_t x = kX; x < kX + kW; ++x) {
        if (ScreenAt(x, y) != kBlack) return true;
      }
    }
    return false;
  }
  static constexpr int32_t kX = 100, kY = 100, kW = 200, kH = 80;
  ChartCurveHeader header;
  ChartCurveBlock curve;
};

TEST_F(ChartTest, AHistoryOfZeroesLiesOnTheBottomEdgeAndFullReadingsReachTheTop) {
  CChartControl* chart = MakeChart(false);
  EXPECT_EQ(chart->Readings().size(), size_t(kW) + 1);
  Draw();
  EXPECT_FALSE(AnyLitAbove(kY + kH - 2));

  for (int i = 0; i < 50; ++i) chart->PushReading(100);
  EXPECT_EQ(chart->Readings()[kW - 1], 100);
  EXPECT_EQ(chart->Readings()[kW - 51], 0);
  chart->View()->SetRenderDirty();
  Draw();
  EXPECT_NE(ScreenAt(kX + kW - 20, kY), kBlack);  // the line along the top
  EXPECT_EQ(ScreenAt(kX + 20, kY), kBlack);       // still zero there
}

TEST_F(ChartTest, TheCurveGoesThroughTheSelectedSetsPoints) {
  curve.selector = 2;
  curve.sets[2] = ChartPointSet{.x = {20, 60, 100, 140, 180}, .y = {70, 60, 40, 20, 10}};
  curve.sets[0] = ChartPointSet{.x = {20, 60, 100, 140, 180}, .y = {10, 10, 10, 10, 10}};
  MakeChart(true);
  Draw();
  // A red line between (100, 40) and (140, 20), and nothing of the unselected set's row.
  const uint32_t onLine = ScreenAt(kX + 120, kY + 30);
  EXPECT_GT(onLine >> 16, 0x40u);
  EXPECT_EQ(onLine & 0xFFFF, 0u);
  EXPECT_EQ(ScreenAt(kX + 60, kY + 10), kBlack);
}

// ---- Separator --------------------------------------------------------------------------------

TEST_F(SmallControlsTest, ASeparatorIsARuleAcrossTheMiddleWhiteUnlessColoured) {
  struct Case {
    std::optional<uint32_t> colour;
    uint32_t shown;
  } cases[] = {{std::nullopt, 0xFFFFFF}, {0xFF00FF00, 0x00FF00}};
  int32_t y = 100;
  for (const Case& c : cases) {
    auto* separator = Make<CSeparatorControl>(100, y, 300, 20);
    if (c.colour) {
      separator->ApplyAttributes(Attributes({{1, Attr::TextColour, *c.colour}}));
    } else {
      separator->ApplyAttributes({});
    }
    Draw();
    EXPECT_EQ(separator->Rule().Height(), CSeparatorControl::kThickness);
    EXPECT_EQ(ScreenAt(250, y + 10), c.shown);
    EXPECT_EQ(ScreenAt(250, y + 3), kBlack);
    y += 100;
  }
}

// ---- Labelled picture -------------------------------------------------------------------------

TEST_F(SmallControlsTest, ALabelledPictureCentresItsTitleUnlessPlaced) {
  auto* centred = Make<CLabelledPictureBox>(0, 0, 200, 100);
  centred->ApplyAttributes({});
  centred->SetText(std::u16string(u"CPU"));
  const toolkit::CView& title = *centred->Title().View();
  EXPECT_EQ(centred->Title().Text(), u"CPU");
  EXPECT_EQ(title.X(), (200 - 3) / 2 - title.Width() / 2);
  EXPECT_EQ(title.Y(), 100 / 2 - title.Height() / 2);

  auto* placed = Make<CLabelledPictureBox>(0, 200, 200, 100);
  placed->ApplyAttributes(Attributes({{1, kTitleX, 12}, {1, kTitleY, 7}}));
  placed->SetText(std::u16string(u"GPU"));
  EXPECT_EQ(placed->Title().View()->X(), 12);
  EXPECT_EQ(placed->Title().View()->Y(), 7);
  placed->SetState(ItemState::Hidden);
  EXPECT_FALSE(placed->Title().View()->Visible());
}

// ---- Favourite row ----------------------------------------------------------------------------

class FavouriteRowTest : public SmallControlsTest {
 protected:
  CFavouriteRowControl* MakeRow() {
    auto* row = Make<CFavouriteRowControl>(0, 0, kRowWidth, kRowHeight);
    row->ApplyAttributes(Attributes({{1, kFavouriteMarker, kMarker}, {1, kFavouriteMarkerLit, kMarkerLit}}));
    row->SetValueType(ValueType::Text);
    row->SetText(std::u16string(u"Boot order"));
    return row;
  }
  static std::vector<std::optional<uint32_t>> Details() {
    std::vector<std::optional<uint32_t>> details;
    for (const auto& seen : SeenEvents()) details.push_back(seen.detail);
    return details;
  }
  static constexpr int32_t kRowWidth = 300, kRowHeight = 40;
  static constexpr uint16_t kMarker = 1201, kMarkerLit = 1202;
};

TEST_F(FavouriteRowTest, OnlyAClickInTheBandAtTheRightEndAsksForRemoval) {
  CFavouriteRowControl* row = MakeRow();
  EXPECT_EQ(row->DisplayText(), u"Boot order");
  row->OnClick({.x = kRowWidth - 23, .y = 10});
  EXPECT_TRUE(SeenEvents().empty());
  row->OnClick({.x = kRowWidth - 22, .y = 10});
  row->OnClick({.x = kRowWidth, .y = kRowHeight});
  row->OnClick({.x = kRowWidth - 5, .y = 0});  // above the band
  ASSERT_EQ(SeenEvents().size(), 2u);
  EXPECT_EQ(Details(), (std::vector<std::optional<uint32_t>>{kFavouriteRemove, kFavouriteRemove}));

  SeenEvents().clear();
  row->SetState(ItemState::Disabled);
  row->OnClick({.x = kRowWidth - 10, .y = 10});
  EXPECT_TRUE(SeenEvents().empty());
}

TEST_F(FavouriteRowTest, MiddleClicksF4AndEnterOpenDeleteRemoves) {
  CFavouriteRowControl* row = MakeRow();
  Focus(*row);
  row->OnMiddleButton({.x = 20, .y = 10});
  row->OnMiddleButton({.x = kRowWidth - 10, .y = 10});  // in the band: nothing
  Press(efi::scan::kF4);
  Press(efi::scan::kDelete);
  row->Activate();
  Press(0, u'\r');  // Enter itself reports nothing
  EXPECT_EQ(control_test::ControlTest::Codes(), std::vector<uint32_t>(4, CodeOf(EventCode::Activate)));
  EXPECT_EQ(Details(),
            (std::vector<std::optional<uint32_t>>{kFavouriteOpen, kFavouriteOpen, kFavouriteRemove, kFavouriteOpen}));
}

TEST_F(FavouriteRowTest, TheMarkerLightsWhileThePointerIsOverItAndGoesWhenItLeaves) {
  CFavouriteRowControl* row = MakeRow();
  EXPECT_EQ(row->MarkerPicture(), 0);
  row->OnHover({.x = 20, .y = 20});
  EXPECT_EQ(row->MarkerPicture(), kMarker);
  row->OnHover({.x = kRowWidth - 10, .y = kRowHeight / 2});
  EXPECT_TRUE(row->OverMarker());
  EXPECT_EQ(row->MarkerPicture(), kMarkerLit);
  row->OnHover({.x = kRowWidth - 4, .y = kRowHeight / 2});  // right of the marker
  EXPECT_EQ(row->MarkerPicture(), kMarker);
  row->OnLeave({});
  EXPECT_EQ(row->MarkerPicture(), 0);
  EXPECT_FALSE(row->OverMarker());
}

}  // namespace
}  // namespace vorn::pages
