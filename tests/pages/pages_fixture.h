// What the page tests share: a small screen under the window manager, the default controller's
// root as the page root, a focus manager (the pointer dispatcher's), a page event sink that
// writes down what it hears, and every toolkit singleton gone after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages/tree/page_template.h"
#include "pages/tree/page_walks.h"
#include "pages/widgets/control_base.h"
#include "pages/widgets/focus_trail.h"
#include "tests/firmware/frame_buffer.h"
#include "tests/firmware/machine.h"
#include "toolkit/animation/animation_manager.h"
#include "toolkit/animation/clock.h"
#include "toolkit/app/application.h"
#include "toolkit/app/toolkit_teardown.h"
#include "toolkit/compositor/screen_surface.h"
#include "toolkit/compositor/window_manager.h"
#include "toolkit/input/focus_manager.h"
#include "toolkit/input/pointer_dispatcher.h"
#include "toolkit/view/default_view_controller.h"

namespace vorn::pages::test {

struct HeardEvent {
  ItemDescriptor* descriptor;
  uint32_t code;
};

inline std::vector<HeardEvent>& Heard() {
  static std::vector<HeardEvent> heard;
  return heard;
}

inline void RecordEvent(ItemDescriptor* descriptor, const PageEvent& event) {
  Heard().push_back({descriptor, event.code});
}

class PagesTest : public ::testing::Test {
 protected:
  static constexpr int32_t kWidth = 320;
  static constexpr int32_t kHeight = 240;

  PagesTest() : machine(testfw::Machine::Options{.screenWidth = kWidth, .screenHeight = kHeight, .withHii = false}) {
    toolkit::TscTicksPerSecond();
    toolkit::CScreenSurface::Instance().SetOutput(machine.Screen().Protocol(), kWidth, kHeight);
    auto* root = new toolkit::CView();
    root->SetWidth(kWidth);
    root->SetHeight(kHeight);
    toolkit::CWindowManager::Instance().SetRoot(root);
    toolkit::CDefaultViewController::Instance().SetRootView(root);
    toolkit::CDefaultViewController::Instance().SetScreenSize(kWidth, kHeight);
    root->Release();  // the default controller holds it
    focus = &toolkit::CPointerDispatcher::Instance().FocusManager();
    SetPageEventSink(RecordEvent);
    Heard().clear();
  }
  ~PagesTest() override {
    pages.clear();
    PageWalksReset();
    SetPageTransitionIdle(true);
    toolkit::ToolkitTeardown();
  }

  toolkit::CView* Root() const { return toolkit::CDefaultViewController::Instance().RootView(); }

  // Builds a template into a tree the test keeps.
  PageItem& Build(const PageTemplate& page) {
    auto built = PageTemplateBuild(page);
    EXPECT_TRUE(built.ok());
    pages.push_back(std::move(*built));
    return *pages.back();
  }

  static toolkit::CView* ViewOf(PageItem& root, NodeId id) {
    PageItem* node = root.nodeId == id ? &root : PageItemFindById(root, id);
    return node != nullptr ? node->View() : nullptr;
  }

  // One drawing pass of the main loop.
  void Pump() {
    toolkit::CWindowManager& manager = toolkit::CWindowManager::Instance();
    manager.Render();
    manager.CompositeAndFlush();
  }
  uint32_t ScreenAt(int32_t x, int32_t y) {
    return machine.Screen().Pixels()[size_t(y) * kWidth + size_t(x)] & 0x00FFFFFF;
  }

  // Moves the virtual clock on and ticks the animations.
  void AdvanceMs(uint64_t ms) {
    machine.Advance(fw::Milliseconds(ms));
    toolkit::CAnimationManager::Instance().Tick();
  }

  testfw::Machine machine;
  toolkit::CFocusManager* focus = nullptr;
  std::vector<PageItemPtr> pages;
};

}  // namespace vorn::pages::test
