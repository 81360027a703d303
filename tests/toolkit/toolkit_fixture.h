// A screen for toolkit tests: the in-memory machine's frame buffer behind the screen surface, a
// root view of its size under the window manager, and the two passes of the main loop on demand.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/firmware/frame_buffer.h"
#include "tests/firmware/machine.h"
#include "toolkit/base/ref_ptr.h"
#include "toolkit/compositor/screen_surface.h"
#include "toolkit/compositor/window_manager.h"
#include "toolkit/image/image_cache.h"
#include "toolkit/text/font_table.h"
#include "toolkit/view/default_view_controller.h"
#include "toolkit/view/view.h"
#include "toolkit/view/view_timer_service.h"

namespace vorn::toolkit::test {

inline void ResetToolkit() {
  CDefaultViewController::Reset();
  CViewTimerService::Reset();
  CWindowManager::Reset();
  CScreenSurface::Reset();
  CImageCache::Reset();
  CFontTable::Reset();
}

class ScreenTest : public ::testing::Test {
 protected:
  static constexpr int32_t kWidth = 160;
  static constexpr int32_t kHeight = 120;

  ScreenTest() : machine_(testfw::Machine::Options{.screenWidth = kWidth, .screenHeight = kHeight, .withHii = false}) {
    CScreenSurface::Instance().SetOutput(machine_.Screen().Protocol(), kWidth, kHeight);
    root_ = RefPtr<CView>::Adopt(new CView());
    root_->SetWidth(kWidth);
    root_->SetHeight(kHeight);
    CWindowManager::Instance().SetRoot(root_.get());
  }
  ~ScreenTest() override {
    root_.reset();
    ResetToolkit();
  }

  // One pass of the main loop's drawing: render, then composite and flush.
  void Pump() {
    CWindowManager& manager = CWindowManager::Instance();
    manager.Render();
    manager.CompositeAndFlush();
  }

  static const DirtyRegion& Dirty() { return CWindowManager::Instance().Dirty(); }

  // A view with a background colour under the parent.
  static CView* Box(CView* parent, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t argb) {
    auto* view = new CView(parent);
    view->SetX(x);
    view->SetY(y);
    view->SetWidth(w);
    view->SetHeight(h);
    view->SetBackgroundColor(argb);
    return view;
  }

  static constexpr uint32_t kRgb = 0x00FFFFFF;

  // The screen's pixels, with the reserved byte the compositor leaves in them.
  const std::vector<uint32_t>& ScreenPixels() { return machine_.Screen().Pixels(); }
  // The screen as 0xRRGGBB words.
  std::vector<uint32_t> ScreenRgb() {
    std::vector<uint32_t> rgb = ScreenPixels();
    for (uint32_t& pixel : rgb) pixel &= kRgb;
    return rgb;
  }
  // One pixel as 0xRRGGBB.
  uint32_t ScreenAt(int32_t x, int32_t y) { return ScreenPixels()[size_t(y) * kWidth + size_t(x)] & kRgb; }

  testfw::Machine machine_;
  RefPtr<CView> root_;
};

}  // namespace vorn::toolkit::test
