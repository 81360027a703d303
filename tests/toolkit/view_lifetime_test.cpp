// Ownership and lifetime of views and controllers: reference counts, the order in which a child
// leaves its parent, views and controllers that die inside their own handlers, and the weak
// references through which registries forget what died.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/view/view_controller.h"
#include "toolkit/view/view_layout.h"

namespace vorn::toolkit::test {
namespace {

// Records what a layout is told, reading the child's id at the time: ASan reports a child that
// was already freed.
class RecordingLayout final : public CViewLayout {
 public:
  void Relayout(CView& /*view*/) override { ++relayouts; }
  void ChildAdded(CView& /*view*/, CView& child) override { events.push_back("added " + std::to_string(child.Id())); }
  void ChildRemoved(CView& /*view*/, CView& child) override {
    events.push_back("removed " + std::to_string(child.Id()) + " refs " + std::to_string(child.RefCount()));
  }
  void AddRef() override { ++refs; }
  void Release() override { --refs; }

  int relayouts = 0;
  int refs = 0;
  std::vector<std::string> events;
};

// Counts its own destruction.
class CountingController : public CViewController {
 public:
  explicit CountingController(int* destroyed) : destroyed_(destroyed) {}

 protected:
  ~CountingController() override { ++*destroyed_; }

 private:
  int* destroyed_;
};

// A view deleted by its owner, as derived views of the pages code are.
class OwnedView final : public CView {
 public:
  using CView::CView;
  ~OwnedView() override { Destroy(); }
};

class ViewLifetimeTest : public ScreenTest {};

TEST_F(ViewLifetimeTest, AViewMadeWithAParentIsOwnedByItAlone) {
  auto* parent = Box(root_.get(), 0, 0, 50, 50, 0xFF112233);
  parent->SetForegroundColor(0xFF445566);
  auto* child = new CView(parent);
  EXPECT_EQ(child->RefCount(), 1);
  EXPECT_EQ(parent->LastChild(), child);
  EXPECT_EQ(child->Parent(), parent);
  EXPECT_EQ(child->ForegroundColor(), 0xFF445566u);
  EXPECT_EQ(child->BackgroundColor(), 0u);
  EXPECT_EQ(child->Anchor(), parent);
}

TEST_F(ViewLifetimeTest, RemoveChildTellsTheLayoutWhileTheChildLivesThenReleasesIt) {
  RecordingLayout layout;
  auto* parent = new CView(root_.get());
  parent->SetLayout(&layout);
  auto* child = new CView(parent);
  child->SetId(7);
  int destroyed = 0;
  auto* controller = new CountingController(&destroyed);
  child->SetController(controller);
  controller->Release();

  parent->RemoveChild(child);
  ASSERT_EQ(layout.events.size(), 1u);
  EXPECT_EQ(layout.events[0], "removed 7 refs 1");  // still alive, not yet released
  EXPECT_EQ(destroyed, 1);                          // then released, which destroyed it
  EXPECT_EQ(parent->FirstChild(), nullptr);
  root_->RemoveChild(parent);
  EXPECT_EQ(layout.refs, 0);
}

TEST_F(ViewLifetimeTest, AViewDeletedWhileAttachedLeavesItsParentWithoutASecondRelease) {
  RecordingLayout layout;
  auto* parent = new CView(root_.get());
  parent->SetLayout(&layout);
  auto* first = new CView(parent);
  auto* owned = new OwnedView(parent);
  owned->SetId(9);
  auto* last = new CView(parent);

  delete owned;
  EXPECT_EQ(parent->FirstChild(), first);
  EXPECT_EQ(first->NextSibling(), last);
  EXPECT_EQ(last->PrevSibling(), first);
  ASSERT_EQ(layout.events.size(), 1u);
  EXPECT_EQ(layout.events[0].rfind("removed 9", 0), 0u);
  EXPECT_EQ(parent->RefCount(), 1);
  root_->RemoveChild(parent);  // before the layout goes
}

TEST_F(ViewLifetimeTest, ControllersStartWithTwoReferencesAndDieWithTheirView) {
  int destroyed = 0;
  auto* controller = new CountingController(&destroyed);
  EXPECT_EQ(controller->RefCount(), 2);
  controller->SetView(nullptr);  // no view yet: nothing happens
  EXPECT_EQ(controller->RefCount(), 2);
  EXPECT_FALSE(controller->IsKindOf(nullptr));

  auto* view = new CView(root_.get());
  view->SetController(controller);
  controller->Release();
  EXPECT_EQ(controller->View(), view);
  root_->RemoveChild(view);
  EXPECT_EQ(destroyed, 1);
}

TEST_F(ViewLifetimeTest, ReplacingAControllerReleasesTheOldOne) {
  int destroyed = 0;
  auto* view = new CView(root_.get());
  auto* first = new CountingController(&destroyed);
  view->SetController(first);
  first->Release();
  auto* second = new CountingController(&destroyed);
  view->SetController(second);
  second->Release();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(view->Controller(), second);
}

// Removes its own view from the tree when clicked, then goes on using itself and the view.
class SelfRemovingController final : public CViewController {
 public:
  void OnClick(const PointerEvent& /*event*/) override {
    CView* view = View();
    view->Parent()->RemoveChild(view);  // the tree's reference was the last one
    view->SetX(5);
    seenX = view->X();
    seenRefs = RefCount();
  }
  int32_t seenX = 0;
  int32_t seenRefs = 0;
};

TEST_F(ViewLifetimeTest, AViewRemovedInItsOwnHandlerLivesUntilTheHandlerReturns) {
  auto* view = new CView(root_.get());
  auto* controller = new SelfRemovingController;
  view->SetController(controller);
  WeakPtr<CViewController> watch(controller);
  WeakPtr<CView> watchView(view);

  view->PointerClick({});
  EXPECT_FALSE(watchView);  // destroyed once the dispatch let go
  EXPECT_EQ(controller->View(), nullptr);
  EXPECT_EQ(controller->seenX, 5);
  EXPECT_EQ(controller->seenRefs, 3);  // creator, view and the dispatch
  controller->Release();               // the creator's reference, kept for the checks above
  EXPECT_FALSE(watch);
}

// Rebuilds its parent's children in the middle of a broadcast.
class RebuildingController final : public CViewController {
 public:
  void OnBroadcast(uint32_t /*value*/) override {
    ++heard;
    CView* parent = View()->Parent();
    while (parent->FirstChild() != nullptr) parent->RemoveChild(parent->FirstChild());
    new CView(parent);
  }
  int heard = 0;
};

TEST_F(ViewLifetimeTest, AHandlerMayRebuildTheTreeItIsBroadcastTo) {
  auto* page = new CView(root_.get());
  auto* row = new CView(page);
  auto* controller = new RebuildingController;
  row->SetController(controller);
  new CView(page);
  page->BroadcastToSubtree(3);
  EXPECT_EQ(controller->heard, 1);
  controller->Release();
  ASSERT_NE(page->FirstChild(), nullptr);
  EXPECT_EQ(page->FirstChild(), page->LastChild());
}

TEST_F(ViewLifetimeTest, LinkedHighlightedAndWindowManagerViewsAreForgottenWhenTheyDie) {
  auto* holder = new CView(root_.get());
  auto* linked = new CView(root_.get());
  holder->SetLinkedView(linked);
  holder->SetHighlightEnabled(true);
  holder->UpdateHighlight();
  EXPECT_EQ(holder->HighlightedView(), linked);
  EXPECT_TRUE(linked->Highlighted());
  CWindowManager::Instance().SetCursor(linked);
  CWindowManager::Instance().SetKeyFallback(linked);

  root_->RemoveChild(linked);
  EXPECT_EQ(holder->LinkedView(), nullptr);
  EXPECT_EQ(holder->HighlightedView(), nullptr);
  EXPECT_EQ(CWindowManager::Instance().Cursor(), nullptr);
  EXPECT_EQ(CWindowManager::Instance().KeyFallback(), nullptr);
  holder->UpdateHighlight();  // nothing left to highlight, nothing to touch
}

TEST_F(ViewLifetimeTest, TheRootOfTheWindowManagerIsForgottenWhenItDies) {
  root_.reset();
  EXPECT_EQ(CWindowManager::Instance().Root(), nullptr);
  CWindowManager::Instance().InvalidateScreen();
  EXPECT_FALSE(CWindowManager::Instance().CompositePending());
}

TEST_F(ViewLifetimeTest, TheDefaultControllerCanBeSetUpAndResetAgain) {
  for (int run = 0; run < 2; ++run) {
    CDefaultViewController& controller = CDefaultViewController::Instance();
    EXPECT_EQ(controller.RefCount(), 1);
    auto screen = RefPtr<CView>::Adopt(new CView());
    auto* main = new CView(screen.get());
    main->SetController(&controller);
    controller.SetRootView(screen.get());
    WeakPtr<CView> watch(screen.get());
    screen.reset();
    CDefaultViewController::Reset();
    EXPECT_FALSE(watch);
    EXPECT_EQ(CDefaultViewController::Instance().View(), nullptr);
    CDefaultViewController::Reset();
  }
}

// ---- Listeners ----------------------------------------------------------------------------------

class CountingListener final : public CViewListener {
 public:
  void AddRef() override { ++refs; }
  void Release() override { --refs; }
  void Changed() override { ++changes; }
  int refs = 0;
  int changes = 0;
};

TEST_F(ViewLifetimeTest, ListenersAreHeldAndToldByMaskAndTheArrayGrowsByAHundred) {
  auto* view = new CView(root_.get());
  std::vector<CountingListener> listeners(101);
  for (size_t i = 0; i < 100; ++i) view->AddListener(&listeners[i], view_event::kHeightChanged);
  EXPECT_EQ(view->ListenerCapacity(), 100u);
  view->AddListener(&listeners[100], view_event::kXChanged);
  EXPECT_EQ(view->ListenerCapacity(), 200u);
  EXPECT_EQ(view->ListenerCount(), 101u);

  view->SetHeight(10);
  view->SetX(3);
  EXPECT_EQ(listeners[0].changes, 1);
  EXPECT_EQ(listeners[99].changes, 1);
  EXPECT_EQ(listeners[100].changes, 1);
  view->BringToFront();  // event 17 shares a bit with mask 1
  EXPECT_EQ(listeners[100].changes, 2);

  view->RemoveListener(&listeners[50]);
  EXPECT_EQ(listeners[50].refs, 0);
  root_->RemoveChild(view);
  for (const auto& listener : listeners) EXPECT_EQ(listener.refs, 0);
}

}  // namespace
}  // namespace vorn::toolkit::test
