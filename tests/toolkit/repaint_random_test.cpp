// After any sequence of changes to a view tree, the screen the compositor leaves equals a full
// repaint of the same tree. Seeded random sequences move, resize, hide, fade, rotate, restack,
// recolour, clip, shadow, cache, create and destroy views, with passes of the main loop in between.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/toolkit/toolkit_fixture.h"

namespace vorn::toolkit::test {
namespace {

class RepaintRandomTest : public ScreenTest {
 protected:
  // Every view of the tree below the root, in tree order.
  std::vector<CView*> Views() {
    std::vector<CView*> views;
    std::vector<CView*> stack{root_.get()};
    while (!stack.empty()) {
      CView* view = stack.back();
      stack.pop_back();
      if (view != root_.get()) views.push_back(view);
      for (CView* child = view->LastChild(); child != nullptr; child = child->PrevSibling()) stack.push_back(child);
    }
    return views;
  }

  // The screen as a repaint from nothing draws it: every cached surface dropped and the whole
  // screen composited.
  std::vector<uint32_t> FullRepaint() {
    root_->DropCachedSurfaces();
    for (CView* view : Views()) {
      if (view->HasContent()) view->SetRenderDirty();
    }
    CWindowManager::Instance().InvalidateScreen();
    Pump();
    return ScreenRgb();
  }

  uint32_t RandomColor() {
    const uint32_t alpha = std::uniform_int_distribution<int>(0, 3)(random_) == 0 ? 0x80 : 0xFF;
    return alpha << 24 | uint32_t(std::uniform_int_distribution<uint32_t>(0, 0xFFFFFF)(random_));
  }
  int32_t Between(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random_); }

  void Step(const std::vector<CView*>& views) {
    CView* view = views[size_t(Between(0, int32_t(views.size()) - 1))];
    switch (Between(0, 12)) {
      case 0: view->SetX(view->X() + Between(-30, 30)); break;
      case 1: view->SetY(view->Y() + Between(-30, 30)); break;
      case 2: view->SetWidth(Between(0, 80)); break;
      case 3: view->SetVisible(!view->Visible()); break;
      case 4: view->SetAlpha(uint8_t(Between(0, 255))); break;
      case 5:
        view->SetPivotX(Between(0, view->Width()));
        view->SetRotation(Between(0, 3) == 0 ? 0 : Between(-180, 180));
        break;
      case 6: view->BringToFront(); break;
      case 7: view->SetBackgroundColor(RandomColor()); break;
      case 8: view->SetClipChildren(!view->ClipChildren()); break;
      case 9: Box(view, Between(-10, 40), Between(-10, 40), Between(1, 50), Between(1, 50), RandomColor()); break;
      case 10:
        view->SetShadowSize(Between(0, 6));
        view->SetShadow(!view->Shadow());
        break;
      case 11: view->SetCacheSubtree(!view->CacheSubtree()); break;
      default:
        if (view->Parent() != nullptr) view->Parent()->RemoveChild(view);  // destroys its subtree
        break;
    }
  }

  std::mt19937 random_;
};

TEST_F(RepaintRandomTest, TheComposedScreenEqualsAFullRepaint) {
  constexpr unsigned kSeeds = 12;
  constexpr int kSteps = 60;
  for (unsigned seed = 1; seed <= kSeeds; ++seed) {
    random_.seed(seed);
    while (root_->FirstChild() != nullptr) root_->RemoveChild(root_->FirstChild());
    for (int i = 0; i < 6; ++i) {
      CView* parent = Box(root_.get(), Between(0, kWidth - 40), Between(0, kHeight - 40), 60, 50, RandomColor());
      Box(parent, Between(-10, 40), Between(-10, 30), 30, 25, RandomColor());
    }
    Pump();
    for (int step = 0; step < kSteps; ++step) {
      std::vector<CView*> views = Views();
      if (views.empty()) Box(root_.get(), 10, 10, 30, 30, RandomColor());
      views = Views();
      for (int change = Between(1, 4); change > 0; --change) {
        Step(views);
        views = Views();
        if (views.empty()) break;
      }
      Pump();
      const std::vector<uint32_t> composed = ScreenRgb();
      ASSERT_EQ(composed, FullRepaint()) << "seed " << seed << " step " << step;
    }
  }
}

}  // namespace
}  // namespace vorn::toolkit::test
