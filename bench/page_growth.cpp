// Opening and refreshing a page of 1,000 conditional rows against one of 100: the engine page's rows
// built, their controls made and bound, the page shown and drawn, then every row's value, label
// and state refreshed as after a change and the page drawn again. Prints "page_growth <large time
// / small time>", the best of several rounds of each; linear growth gives 10.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "pages/bridge/engine_rows.h"
#include "pages/tree/node_data.h"
#include "pages/tree/page_walks.h"
#include "pages/widgets/focus_trail.h"
#include "tests/firmware/frame_buffer.h"
#include "tests/forms/logic_fixture.h"
#include "toolkit/animation/clock.h"
#include "toolkit/app/toolkit_teardown.h"
#include "toolkit/compositor/screen_surface.h"
#include "toolkit/compositor/window_manager.h"
#include "toolkit/view/default_view_controller.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace vorn;
using namespace vorn::engine::test;

constexpr int kSmall = 100;
constexpr int kLarge = 1000;
constexpr int kRounds = 5;
constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;
constexpr efi::QuestionId kFirstQuestion = 0x100;

// Rows in threes: a switch, a switch hidden while the first is on, and a numeric greyed while it
// is on; every question in the store's first bytes.
void ConditionalRows(IfrBuilder& ifr, int rows) {
  ifr.Form({.id = 1, .title = 1}, [&] {
    for (int i = 0; i < rows; ++i) {
      const auto id = efi::QuestionId(kFirstQuestion + i);
      const auto lead = efi::QuestionId(kFirstQuestion + i - i % 3);
      const uint16_t offset = uint16_t(i % 3);
      switch (i % 3) {
        case 0: ifr.Checkbox(Q(id, offset), 0); break;
        case 1: ifr.SuppressIf(build::EqIdVal(lead, 1), [&] { ifr.Checkbox(Q(id, offset), 0); }); break;
        default:
          ifr.GrayOutIf(build::EqIdVal(lead, 1),
                        [&] { ifr.Numeric(Q(id, offset), {.width = Width::U8, .max = 100, .step = 1}); });
          break;
      }
    }
  });
}

void Draw() {
  toolkit::CWindowManager& manager = toolkit::CWindowManager::Instance();
  manager.Render();
  manager.CompositeAndFlush();
}

double OpenAndRefresh(uint32_t pageIndex) {
  const auto start = Clock::now();
  auto list = pages::EnginePageListBuild(pageIndex);
  if (!list) return -1;
  pages::PageItem& page = **list;
  pages::PageItemCreateWidgets(page);
  pages::PageItemBindWidgets(page, pages::BindPass::Describe);
  pages::PageItemBindWidgets(page, pages::BindPass::Values);
  pages::PageItemShow(&page, nullptr);
  Draw();
  pages::PageItemRefreshRows(page, true);
  pages::PageItemApplyUpdates(page);
  Draw();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  pages::PageItemShow(nullptr, nullptr);
  pages::PageWalksForget(page);
  pages::PageItemDropWidgets(page);
  return seconds;
}

double BestOpen(int rows) {
  LogicRig rig;
  rig.PublishForms([&](IfrBuilder& ifr) { ConditionalRows(ifr, rows); });
  rig.Parse();
  toolkit::TscTicksPerSecond();
  toolkit::CScreenSurface::Instance().SetOutput(rig.machine.Screen().Protocol(), kWidth, kHeight);
  auto* root = new toolkit::CView();
  root->SetWidth(kWidth);
  root->SetHeight(kHeight);
  toolkit::CWindowManager::Instance().SetRoot(root);
  toolkit::CDefaultViewController::Instance().SetRootView(root);
  toolkit::CDefaultViewController::Instance().SetScreenSize(kWidth, kHeight);
  root->Release();
  const uint32_t pageIndex = rig.Control(kFirstQuestion).pageIndex;
  double best = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    const double seconds = OpenAndRefresh(pageIndex);
    if (seconds < 0) {
      best = -1;
      break;
    }
    best = std::min(best, seconds);
  }
  pages::PageWalksReset();
  pages::SetPageTransitionIdle(true);
  toolkit::ToolkitTeardown();
  return best;
}

}  // namespace

int main() {
  const double small = BestOpen(kSmall);
  const double large = BestOpen(kLarge);
  if (small <= 0 || large <= 0) {
    std::fprintf(stderr, "page_growth: the page could not be built\n");
    return 1;
  }
  std::printf("page_growth %.2f\n", large / small);
  return 0;
}
