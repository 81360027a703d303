#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/toolkit/input_support.h"
#include "toolkit/app/application.h"
#include "toolkit/compositor/window_manager.h"
#include "toolkit/input/focus_manager.h"
#include "toolkit/input/pointer_dispatcher.h"

namespace vorn::toolkit::test {
namespace {

// A page under the dispatcher's root: a container with two buttons side by side, all registered
// for the focus in that order.
class DispatchTest : public ToolkitTest {
 protected:
  DispatchTest() {
    screen = Make(nullptr, "screen", 0, 0, 400, 300);
    page = Make(screen, "page", 0, 0, 400, 300);
    a = Make(page, "a", 10, 10, 100, 50);
    b = Make(page, "b", 200, 10, 100, 50);
    dispatcher.PushRoot(screen);
    for (CView* view : {page, a, b}) app.BroadcastAddFocusable(view, view != page);
  }

  CApplication& app = CApplication::Instance();
  CPointerDispatcher& dispatcher = CPointerDispatcher::Instance();
  CFocusManager& focus = dispatcher.FocusManager();
  CView* screen;
  CView* page;
  CView* a;
  CView* b;
};

TEST_F(DispatchTest, AReleaseWithinTwentyPixelsOfThePressIsAClickUnlessTheButtonMoved) {
  struct Case {
    const char* name;
    int32_t releaseX, releaseY;
    bool moveBetween;
    Log expected;
  } cases[] = {
      {"20 on both axes", 30, 30, false, {"a press 0,0", "a release 20,20", "a click 20,20"}},
      {"21 on one axis", 31, 10, false, {"a press 0,0", "a release 21,0"}},
      {"moved", 10, 10, true, {"a press 0,0", "a drag 0,0", "a release 0,0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    dispatcher.OnLeftPress(10, 10, 0);
    if (c.moveBetween) dispatcher.OnPointerMove(10, 10, 0);
    dispatcher.OnLeftRelease(c.releaseX, c.releaseY, 0);
    EXPECT_EQ(log, c.expected);
    EXPECT_EQ(dispatcher.Pressed(), nullptr);
  }
  // With the press position gone after a move, not even a release at the corner is a click.
  CView* corner = Make(page, "corner", 0, 0, 5, 5);
  log.clear();
  dispatcher.OnLeftPress(1, 1, 0);
  dispatcher.OnPointerMove(1, 1, 0);
  dispatcher.OnLeftRelease(1, 1, 0);
  EXPECT_EQ(log, (Log{"corner press 1,1", "corner drag 1,1", "corner release 1,1"}));
  (void)corner;
}

TEST_F(DispatchTest, AClickMovesTheFocusOnlyWhenSomethingHasIt) {
  dispatcher.OnLeftPress(20, 20, 0);
  dispatcher.OnLeftRelease(20, 20, 0);
  EXPECT_EQ(focus.FocusedView(), nullptr);  // nothing focused: a click gives no focus

  app.BroadcastSetFocus(a);
  log.clear();
  dispatcher.OnLeftPress(210, 20, 0);
  dispatcher.OnLeftRelease(210, 20, 0);
  EXPECT_EQ(log,
            (Log{"b press 10,10", "a release-outside 10,10", "b release 10,10", "a blur", "b focus", "b click 10,10"}));
  EXPECT_EQ(focus.FocusedView(), b);
}

TEST_F(DispatchTest, HoverMovesFromViewToViewAndAHandlerMayRebuildThePageUnderThePointer) {
  dispatcher.OnPointerMove(20, 20, 0);
  dispatcher.OnPointerMove(210, 20, 0);
  EXPECT_EQ(log, (Log{"a hover 10,10", "a leave 200,10", "b hover 10,10"}));

  // The click handler throws the whole page away, the pressed, hovered and focused views with it.
  app.BroadcastSetFocus(b);
  Recorder(b).onClick = [&] { screen->RemoveChild(page); };
  log.clear();
  dispatcher.OnLeftPress(210, 20, 0);
  dispatcher.OnLeftRelease(210, 20, 0);
  EXPECT_EQ(log.back(), "b click 10,10");
  EXPECT_EQ(dispatcher.Hovered(), nullptr);
  EXPECT_EQ(focus.FocusedView(), nullptr);
  EXPECT_TRUE(focus.ListedViews().empty());
  log.clear();
  dispatcher.OnPointerMove(20, 20, 0);
  dispatcher.OnLeftPress(20, 20, 0);
  dispatcher.OnLeftRelease(20, 20, 0);
  EXPECT_EQ(log, (Log{"screen hover 20,20", "screen press 20,20", "screen release 20,20", "screen click 20,20"}));
}

TEST_F(DispatchTest, CancellingCapturesReleasesWithoutAClickAndTakesTheDragEntriesAway) {
  struct Capture : PointerHandler {
    int releases = 0;
    void OnLeftRelease(int32_t, int32_t, uint32_t) override { ++releases; }
  } capture;
  ASSERT_EQ(app.AddPointerHandler(capture), 1);
  dispatcher.OnLeftPress(20, 20, 0);
  log.clear();
  app.CancelPointerCaptures();
  EXPECT_EQ(log, (Log{"a release -10,-10"}));
  EXPECT_EQ(capture.releases, 1);
  EXPECT_EQ(app.PointerHandlerAt(1), nullptr);
  EXPECT_EQ(app.PointerHandlerAt(0), &dispatcher);
  EXPECT_EQ(dispatcher.PressPosition().x, 20);  // restored
}

TEST_F(DispatchTest, KeysGoToTheFocusedViewThenUpItsAncestorsElseToTheFallback) {
  CView* fallback = Make(nullptr, "fallback", 0, 0, 10, 10);
  CWindowManager::Instance().SetKeyFallback(fallback);
  focus.OnKey(5);
  EXPECT_EQ(log, (Log{"fallback key 5"}));

  app.BroadcastSetFocus(a);
  log.clear();
  focus.OnKey(6);
  EXPECT_EQ(log, (Log{"a key 6", "page key 6", "screen key 6"}));

  Recorder(page).consumeKeys = true;
  a->SetKeysToNextEntry(true);
  log.clear();
  focus.OnKey(7);
  EXPECT_EQ(log, (Log{"b key 7", "page key 7"}));
}

TEST_F(DispatchTest, TheFocusSurvivesTheFocusedViewsDeathAndAViewMayDieInItsOwnKeyHandler) {
  app.BroadcastSetFocus(a);
  Recorder(a).onKey = [&] { page->RemoveChild(a); };
  log.clear();
  focus.OnKey(9);  // a dies inside its handler; it has no ancestors left to ask
  EXPECT_EQ(log, (Log{"a key 9"}));
  EXPECT_EQ(focus.FocusedView(), nullptr);
  CView* found = screen;
  focus.FindFocus(FocusDirection::kFocused, found);
  EXPECT_EQ(found, screen);
  focus.FindFocus(FocusDirection::kOldest, found);
  EXPECT_EQ(found, page);

  focus.EnsureFocus();
  EXPECT_EQ(focus.FocusedView(), b);
  page->RemoveChild(b);  // dies with the focus
  log.clear();
  focus.OnKey(3);
  EXPECT_EQ(log, Log{});  // no fallback set
  EXPECT_EQ(focus.ListedViews(), std::vector<CView*>{page});
}

TEST_F(DispatchTest, FindFocusWalksTheListInEachDirection) {
  CView* c = Make(page, "c", 10, 100, 100, 50);
  CView* d = Make(page, "d", 200, 100, 100, 50);
  app.BroadcastAddFocusable(c, false);
  app.BroadcastAddFocusable(d, true);
  app.BroadcastAddFocusable(c, false);  // listed already: only the flag
  EXPECT_EQ(focus.Count(), 5);
  // List: page (no), a, b, c (no), d.
  struct Case {
    CView* focused;
    FocusDirection direction;
    CView* found;  // null: nothing, the output stays as it was
  } cases[] = {
      {b, FocusDirection::kPrevious, a},
      {a, FocusDirection::kPrevious, nullptr},
      {b, FocusDirection::kNext, d},
      {d, FocusDirection::kNext, nullptr},
      {b, FocusDirection::kOldest, page},
      {b, FocusDirection::kNewest, d},
      {b, FocusDirection::kNewestFocusable, d},
      {b, FocusDirection::kOldestFocusable, a},
      {b, FocusDirection::kFocused, b},
  };
  for (const Case& k : cases) {
    app.BroadcastSetFocus(k.focused);
    CView* found = screen;
    focus.FindFocus(k.direction, found);
    EXPECT_EQ(found, k.found != nullptr ? k.found : screen) << int(k.direction);
  }
  app.BroadcastSetFocus(c);  // not focusable: the focus stays
  EXPECT_EQ(focus.FocusedView(), b);
  app.BroadcastSetFocus(b);  // again: both notifications again
  EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()), (Log{"b blur", "b focus"}));
}

TEST_F(DispatchTest, GroupsAreReorderedInsertedAndRemovedInPlace) {
  CView* c = Make(page, "c", 0, 0, 1, 1);
  CView* d = Make(page, "d", 0, 0, 1, 1);
  CView* e = Make(page, "e", 0, 0, 1, 1);
  app.BroadcastAddFocusable(c, true);
  using Views = std::vector<CView*>;
  // page a b c
  const std::array<CView*, 3> reversed{c, b, a};
  focus.Reorder(reversed);
  EXPECT_EQ(focus.ListedViews(), (Views{page, c, b, a}));
  const std::array<CView*, 2> broken{c, a};  // not one run: nothing moves
  focus.Reorder(broken);
  EXPECT_EQ(focus.ListedViews(), (Views{page, c, b, a}));

  const std::array<CView*, 2> rows{d, e};
  focus.InsertGroupAfter(c, rows);
  EXPECT_EQ(focus.ListedViews(), (Views{page, c, d, e, b, a}));
  app.BroadcastSetFocus(e);
  focus.RemoveGroupAfter(b, rows);  // they do not follow b: nothing goes
  EXPECT_EQ(focus.ListedViews().size(), 6u);
  focus.RemoveGroupAfter(c, rows);
  EXPECT_EQ(focus.ListedViews(), (Views{page, c, b, a}));
  EXPECT_EQ(focus.FocusedView(), nullptr);

  app.BroadcastSetFocus(a);
  log.clear();
  app.BroadcastClearFocusList();
  EXPECT_EQ(log, (Log{"a blur"}));
  EXPECT_TRUE(focus.ListedViews().empty());
  EXPECT_EQ(focus.Count(), 0);
}

}  // namespace
}  // namespace vorn::toolkit::test
