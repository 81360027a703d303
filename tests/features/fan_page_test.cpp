// The fan page over the Advanced mode and the dashboard: which controls a fan offers, a profile
// applied at once, a dragged Manual curve waiting for Apply and put back by Undo, and the
// dashboard's fan chart following what the page applied.
#include "features/board/fan_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/variables/platform_setup_variable.h"
#include "features/board/fan_settings.h"
#include "features/board/setup_services.h"
#include "features/dialogs/dialog_look.h"
#include "features/modes/dashboard.h"
#include "features/modes/dashboard_screens.h"
#include "pages/events/page_event_callback.h"
#include "pages/widgets/controls/chart_control.h"
#include "pages/widgets/controls/check_box_control.h"
#include "pages/widgets/controls/fan_chart_container.h"
#include "resources/picture_ids.h"
#include "tests/features/advanced_fixture.h"
#include "tests/firmware/simulated_hardware.h"
#include "toolkit/animation/deferred_update.h"
#include "toolkit/compositor/window_manager.h"

namespace vorn::features::test {
namespace {

using pages::ItemState;
using pages::PageItem;

// The page's nodes the tests reach.
constexpr pages::NodeId kRoot = 43008, kTypeBox = 43019, kTurbo = 43027, kFullSpeed = 43028, kManual = 43029;
constexpr pages::NodeId kFanOff = 43030, kFanOffLabel = 43031, kUndo = 43033, kApply = 43080, kExit = 43082,
                        kFanButton = 43017;
constexpr pages::NodeId kTypeSwitch = 43020;
constexpr pages::NodeId kChart = 57344;
constexpr pages::NodeId kDashboardFanChart = 47187;

// "ZFan" bytes: each fan's control byte and profile; "ZFanConfig": each fan's Standard curves and
// the Turbo and Silent offsets, as the board seeds them.
constexpr size_t kFan1Control = 0, kFan1D1Percent = 0x0D, kFan2Control = 0x12;
constexpr uint8_t kCurves[56] = {
    30, 50, 70, 80, 90, 51,  128, 255, 255,     // processor fan, three-point
    35, 75, 80, 85, 90, 153, 255, 255, 255,     // processor fan, two-point
    25, 45, 65, 75, 90, 51,  115, 255, 255,     // chassis fan, three-point
    30, 70, 80, 85, 90, 153, 255, 255, 255,     // chassis fan, two-point
    5,  5,  5,  0,  0,  5,   5,   5,   0,   0,  // Turbo offsets of both types
    5,  5,  5,  0,  0,  5,   5,   5,   0,   0,  // Silent offsets
};
// Manual points 1-3 of both types: 40 °C at 35 %, 55 °C at 60 %, 70 °C at 90 %.
constexpr uint8_t kManualSeed[] = {0, 0, 0, 0, 0, 70, 90, 55, 55, 60, 60, 40, 40, 35, 35};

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

class FanPageTest : public AdvancedTest {
 protected:
  FanPageTest() {
    DashboardLinksFill(pages::FrontLinks());
    MutableBytes zfan = Store("ZFan");
    std::copy(std::begin(kManualSeed), std::end(kManualSeed), zfan.begin());
    std::copy(std::begin(kManualSeed), std::end(kManualSeed), zfan.begin() + kFan2Control);
    zfan[kFan1Control] = zfan[kFan2Control] = 1;  // automatic: the detected type
    MutableBytes config = Store("ZFanConfig");
    std::copy(std::begin(kCurves), std::end(kCurves), config.begin());
  }
  ~FanPageTest() override {
    FanPageRelease();
    DashboardScreensRelease();
  }

  testfw::SimulatedHardware hardware;  // the chassis fan's type sets lines of the chipset's registers

  static MutableBytes Store(const char* name) {
    const std::u16string wide(name, name + strlen(name));
    auto bytes = SetupFindVariable(wide, engine::kPlatformSetupVariableGuid);
    EXPECT_TRUE(bytes.has_value()) << name;
    return bytes.value_or(MutableBytes());
  }

  static bool PageShown() {
    const PageItem* root = pages::GuiShownPage();
    return root != nullptr && root->nodeId == kRoot;
  }
  static PageItem* Node(pages::NodeId id) {
    PageItem* root = pages::GuiShownPage();
    return root != nullptr && root->nodeId == kRoot ? pages::PageItemFindById(*root, id) : nullptr;
  }
  static ItemState StateOf(pages::NodeId id) {
    PageItem* node = Node(id);
    EXPECT_NE(node, nullptr) << id;
    return node != nullptr && node->descriptor != nullptr ? node->descriptor->state : ItemState::Hidden;
  }
  static void Activate(PageItem* node) {
    ASSERT_NE(node, nullptr);
    pages::PageEventCallback(node->descriptor, pages::PageEvent::Of(pages::EventCode::Activate));
    toolkit::CDeferredUpdateList::Instance().Flush();
  }
  static void Activate(pages::NodeId id) { Activate(Node(id)); }
  static pages::CFanChartContainer* ShownChart() {
    PageItem* area = Node(kChart) != nullptr ? Node(kChart)->parent : nullptr;
    if (area == nullptr) return nullptr;
    for (const auto& chart : area->children)
      if (chart->View() != nullptr && chart->View()->Visible())
        return static_cast<pages::CFanChartContainer*>(chart->widget.get());
    return nullptr;
  }
  static void Send(PageItem* node, pages::EventCode code) {
    ASSERT_NE(node, nullptr);
    pages::PageEventCallback(node->descriptor, pages::PageEvent::Of(code));
  }
  // A fan chosen as the pointer does it: its button takes the focus, is activated, and gives the
  // focus on to the mode buttons.
  static void ChooseFan(size_t fan) {
    Send(FanButton(fan), pages::EventCode::ButtonFocusIn);
    Activate(FanButton(fan));
    Send(FanButton(fan), pages::EventCode::ButtonFocusOut);
  }
  static PageItem* FanButton(size_t fan) {
    PageItem* first = Node(kFanButton);
    return first != nullptr && fan < first->parent->children.size() ? first->parent->children[fan].get() : nullptr;
  }
};

TEST_F(FanPageTest, EachFanOffersItsControlsAndAProfileIsAppliedAtOnce) {
  Open();
  Press(efi::scan::kF6);
  ASSERT_TRUE(PageShown()) << "F6 on the Advanced root opens the page";
  pages::CFanChartContainer* cpu = ShownChart();
  ASSERT_NE(cpu, nullptr);
  EXPECT_EQ(cpu->FanId(), fans::kCpuFanId);
  // The processor fan has no type choice and may not stop.
  EXPECT_EQ(StateOf(kTypeBox), ItemState::Hidden);
  EXPECT_EQ(StateOf(kFanOff), ItemState::Hidden);

  Activate(kFullSpeed);
  EXPECT_EQ(Store("ZFan")[kFan1Control], 0) << "Full Speed is the control byte's own mode";
  EXPECT_EQ(fans::Fans().Current()[0].mode, uint32_t(fans::FanMode::FullSpeed));
  EXPECT_EQ(StateOf(kUndo), ItemState::Disabled);
  EXPECT_EQ(StateOf(kApply), ItemState::Disabled);

  // The chassis fan runs the three-point type (nothing detected): the switch shows, and it may
  // stop only as the two-point type.
  Activate(FanButton(1));
  pages::CFanChartContainer* chassis = ShownChart();
  ASSERT_NE(chassis, nullptr);
  EXPECT_EQ(chassis->FanId(), fans::kChassisFanId);
  EXPECT_NE(StateOf(kTypeBox), ItemState::Hidden);
  EXPECT_EQ(StateOf(kFanOff), ItemState::Hidden);
}

// Only the chassis fan's two-point type may stop the fan, and only in Manual mode; the switch
// follows the fan chosen.
TEST_F(FanPageTest, TheFanOffSwitchFollowsTheChosenFanAndManualMode) {
  Store("ZFan")[kFan2Control] = 2;  // the two-point type
  Open();
  Press(efi::scan::kF6);
  ASSERT_TRUE(PageShown());
  EXPECT_EQ(StateOf(kFanOff), ItemState::Hidden);
  ChooseFan(1);
  EXPECT_EQ(StateOf(kFanOff), ItemState::Disabled) << "outside Manual";
  EXPECT_EQ(StateOf(kFanOffLabel), ItemState::Disabled);
  Activate(kManual);
  EXPECT_EQ(StateOf(kFanOff), ItemState::Normal);
  EXPECT_EQ(StateOf(kFanOffLabel), ItemState::Normal);
  ChooseFan(0);
  EXPECT_EQ(StateOf(kFanOff), ItemState::Hidden) << "the processor fan cannot stop";
  EXPECT_EQ(StateOf(kFanOffLabel), ItemState::Hidden);
}

TEST_F(FanPageTest, ADraggedManualCurveWaitsForApplyAndUndoPutsItBack) {
  Open();
  Press(efi::scan::kF6);
  ASSERT_TRUE(PageShown());
  Activate(kManual);
  pages::CFanChartContainer* chart = ShownChart();
  ASSERT_NE(chart, nullptr);
  ASSERT_EQ(chart->Mode(), pages::FanChartMode::Manual);
  EXPECT_EQ(StateOf(kUndo), ItemState::Disabled);
  const auto committed = chart->GetPoints();
  // A point shows whether the pointer is over it or it has the focus.
  auto* pointControl = static_cast<pages::CControlBase*>(chart->Points()->Point(1)->Controller());
  EXPECT_EQ(pointControl->Picture(pages::Look::Normal).id, pictures::kFanPoint);
  EXPECT_EQ(pointControl->Picture(pages::Look::Hover).id, pictures::kFanPoint + 1);
  EXPECT_EQ(pointControl->Picture(pages::Look::Focused).id, pictures::kFanPoint + 2);
  const uint8_t storedD1 = Store("ZFan")[kFan1D1Percent];

  // Point 1 dragged up and released over the chart.
  toolkit::CView* point = chart->Points()->Point(1);
  point->BringToFront();
  point->SetY(point->Y() - 60);
  toolkit::CDeferredUpdateList::Instance().Flush();
  chart->OnRelease({});
  EXPECT_EQ(StateOf(kUndo), ItemState::Normal);
  EXPECT_EQ(StateOf(kApply), ItemState::Normal);
  EXPECT_EQ(Store("ZFan")[kFan1D1Percent], storedD1) << "a drag waits for Apply";

  Activate(kUndo);
  EXPECT_EQ(chart->GetPoints(), committed);
  EXPECT_EQ(StateOf(kUndo), ItemState::Disabled);
  EXPECT_EQ(StateOf(kApply), ItemState::Disabled);

  point->BringToFront();
  point->SetY(point->Y() - 60);
  toolkit::CDeferredUpdateList::Instance().Flush();
  chart->OnRelease({});
  Activate(kApply);
  EXPECT_GT(Store("ZFan")[kFan1D1Percent], storedD1) << "Apply stores the raised duty";
  EXPECT_EQ(StateOf(kApply), ItemState::Disabled);
}

// The dashboard draws the processor fan's curve: a profile chosen on the fan page shows there
// once the page is left.
TEST_F(FanPageTest, TheDashboardsFanChartFollowsWhatThePageApplied) {
  Open();
  Press(efi::scan::kF7);
  ASSERT_NE(Dash().root, nullptr);
  PageItem* chartNode = pages::PageItemFindById(*Dash().root, kDashboardFanChart);
  ASSERT_NE(chartNode, nullptr);
  auto* chart = static_cast<pages::CChartControl*>(chartNode->widget.get());
  ASSERT_NE(chart, nullptr);
  const pages::ChartPointSet standard = chart->Curve().sets[0];

  Press(efi::scan::kF6);
  ASSERT_TRUE(PageShown()) << "F6 on the dashboard opens the page";
  Activate(kTurbo);
  Activate(kExit);
  // Turbo starts 5 °C earlier at the same duties.
  const fans::FanCurve& turbo = fans::Fans().Current()[0].turbo;
  const pages::ChartPointSet& shown = chart->Curve().sets[0];
  EXPECT_NE(shown.x, standard.x);
  EXPECT_EQ(shown.y, standard.y);
  EXPECT_EQ(shown.x[0], int32_t(turbo.t[0]) * 236 / 100);
}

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

// The page's panel lies over the Advanced mode's tab bar whole: no tab label shows cut in half
// above the panel's top edge.
TEST_F(FanPageTest, ThePanelCoversTheTabBarWhole) {
  constexpr int32_t kTabBarTop = 81, kTabBarBottom = 110, kTabBarLeft = 44, kTabBarRight = 793;
  toolkit::CWindowManager& windows = toolkit::CWindowManager::Instance();
  windows.SetNotifySlots(
      app().AddNotifyHandler(windows, toolkit::NotifyKind::kRender, toolkit::CWindowManager::kRenderArgument),
      app().AddNotifyHandler(windows, toolkit::NotifyKind::kComposite, toolkit::CWindowManager::kCompositeArgument));
  Open();
  FanPageOpen();
  RunPasses(1000);
  const std::vector<uint32_t> pixels = machine().Screen().Pixels();
  int64_t others = 0;
  for (int32_t y = kTabBarTop; y < kTabBarBottom; ++y) {
    for (int32_t x = kTabBarLeft; x < kTabBarRight; ++x) {
      if ((pixels[size_t(y) * kWidth + size_t(x)] & 0xFFFFFF) != (kPanelColour & 0xFFFFFF)) ++others;
    }
  }
  EXPECT_EQ(others, 0);
}

}  // namespace
}  // namespace vorn::features::test
