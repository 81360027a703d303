#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/key_code_input.h"
#include "tests/toolkit/input_support.h"
#include "toolkit/app/application.h"
#include "toolkit/compositor/window_manager.h"
#include "toolkit/input/pointer_dispatcher.h"
#include "toolkit/view/view_timer_service.h"

namespace vorn::toolkit::test {
namespace {

using efi::KeyCodeRecord;

struct CountingTicks : TickHandler {
  int ticks = 0;
  std::function<void(int)> onTick;
  void OnTick() override {
    ++ticks;
    if (onTick) onTick(ticks);
  }
};

struct NotifyOrder : NotifyHandler {
  Log& log;
  explicit NotifyOrder(Log& l) : log(l) {}
  void OnEvent(NotifyKind kind, uint32_t argument) override {
    log.push_back("notify " + std::to_string(uint32_t(kind)) + " arg " + std::to_string(argument));
    // The render pass raises the composite request, as the window manager does.
    if (kind == NotifyKind::kRender) CApplication::Instance().RequestNotify(NotifyKind::kComposite);
  }
};

// A key handler that writes down each action it is given.
struct KeyLog : KeyHandler {
  Log& log;
  std::function<void()> onKey;
  explicit KeyLog(Log& l) : log(l) {}
  void OnKey(uint32_t action) override {
    const KeyCodeRecord* pending = CApplication::Instance().PendingKey();
    log.push_back("key " + std::to_string(action) + (pending != nullptr ? " pending" : " none"));
    if (onKey) onKey();
  }
  void AddFocusable(CView*, bool) override {}
  void FocusFirst() override {}
  void Reorder(std::span<CView* const>) override {}
  void InsertGroupAfter(CView*, std::span<CView* const>) override {}
  void RemoveGroupAfter(CView*, std::span<CView* const>) override {}
  void ClearFocusList() override {}
  void EnsureFocus() override {}
  void FocusView(CView*) override {}
  void DropFocus(CView*) override {}
  void FindFocus(FocusDirection, CView*&) override {}
  CView* FocusedView() const override { return nullptr; }
};

// A pointer handler that writes down each transition.
struct PointerLog : PointerHandler {
  Log& log;
  explicit PointerLog(Log& l) : log(l) {}
  void Note(const char* what, int32_t x, int32_t y) {
    log.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
  }
  void OnPointerMove(int32_t x, int32_t y, uint32_t) override { Note("move", x, y); }
  void OnLeftPress(int32_t x, int32_t y, uint32_t) override { Note("left-press", x, y); }
  void OnLeftRelease(int32_t x, int32_t y, uint32_t) override { Note("left-release", x, y); }
  void OnRightPress(int32_t x, int32_t y, uint32_t) override { Note("right-press", x, y); }
  void OnRightRelease(int32_t x, int32_t y, uint32_t) override { Note("right-release", x, y); }
  void OnMiddle(int32_t x, int32_t y, uint32_t) override { Note("middle", x, y); }
};

class MainLoopTest : public ToolkitTest {
 protected:
  CApplication& app = CApplication::Instance();
};

TEST_F(MainLoopTest, TimersRunInsideAModalLoopAndCatchUpWhenAPassComesLate) {
  CountingTicks timer;
  ASSERT_EQ(app.AddTimer(timer, 100), 0);
  const uint64_t start = NowMs();
  // The first pass comes 350 ms late: three ticks in it, and the next one is due 100 ms after the
  // third, not after the pass.
  machine.Advance(fw::Milliseconds(350));
  std::vector<uint64_t> tickTimes;
  timer.onTick = [&](int ticks) {
    tickTimes.push_back(NowMs() - start);
    if (ticks == 5) app.SetModalDone(true);
  };
  app.RunModalLoop();
  EXPECT_EQ(timer.ticks, 5);
  EXPECT_EQ(tickTimes, (std::vector<uint64_t>{350, 350, 350, 400, 500}));
  EXPECT_FALSE(app.ModalActive());

  // A view timer of the view timer service (100 ms ticks, every second tick here) inside a dialog
  // opened from the main loop.
  Log timerLog;
  CView* page = Make(nullptr, "page", 0, 0, 100, 100);
  auto& entry = CViewTimerService::Instance().ViewTimerAt(0);
  entry = {.active = true, .view = page, .period = 2, .countdown = 2, .timerId = 7};
  struct TimerController : RecordingController {
    using RecordingController::RecordingController;
    int fired = 0;
    void OnTimer(uint32_t id) override {
      ++fired;
      EXPECT_EQ(id, 7u);
      EXPECT_TRUE(CApplication::Instance().ModalActive());
      if (fired == 3) CApplication::Instance().SetModalDone(true);
    }
  };
  auto* controller = new TimerController(timerLog, "dialog");
  page->SetController(controller);
  controller->Release();
  timer.onTick = [&](int) {
    if (timer.ticks == 6) app.RunModalLoop();  // a dialog, opened by a handler of the main loop
    if (timer.ticks == 7) app.RequestQuit();
  };
  app.Run();
  EXPECT_EQ(controller->fired, 3);
}

TEST_F(MainLoopTest, ADialogsModalDoneEndsTheLoopsAroundItAndAProgressDisplayEndsIt) {
  CountingTicks timer;
  app.AddTimer(timer, 50);
  int outerPasses = 0;
  timer.onTick = [&](int ticks) {
    if (ticks == 1) {
      app.RunModalLoop();  // the inner dialog ends at tick 2 ...
      ++outerPasses;
    } else if (ticks == 2) {
      app.SetModalDone(true);
    }
  };
  app.RunModalLoop();  // ... and the outer one with it
  EXPECT_EQ(timer.ticks, 2);
  EXPECT_EQ(outerPasses, 1);

  hooks.progressActive = true;
  timer.onTick = nullptr;
  app.RunModalLoop();             // one pass, then the progress display ends it
  EXPECT_EQ(hooks.pageShows, 0);  // modal loops do no page work
}

TEST_F(MainLoopTest, RunServesRequestsInOrderDoesPageWorkAndEndsAfterThePassThatQuits) {
  NotifyOrder order(log);
  ASSERT_EQ(app.AddNotifyHandler(order, NotifyKind::kRender, 0), 0);
  ASSERT_EQ(app.AddNotifyHandler(order, NotifyKind::kComposite, 1), 1);
  ASSERT_EQ(app.AddNotifyHandler(order, NotifyKind::kAnimation, 2), 2);
  ScriptedPointer pointer;
  app.SetPointerSource(&pointer);
  app.RequestNotify(NotifyKind::kAnimation);
  app.RequestNotify(NotifyKind::kRender);
  CountingTicks timer;
  app.AddTimer(timer, 10);
  timer.onTick = [&](int) { app.RequestQuit(); };
  After(5, [&] { EXPECT_EQ(app.NotifyRequested(NotifyKind::kRender), false); });
  app.Run();
  // The composite raised by the render step reaches the screen in the same pass.
  EXPECT_EQ(log, (Log{"notify 1 arg 0", "notify 2 arg 1", "notify 3 arg 2"}));
  EXPECT_GE(hooks.pageShows, 1);
  EXPECT_EQ(hooks.pageShows, hooks.hiiPasses);
  EXPECT_EQ(pointer.refreshes, hooks.pageShows);
  app.SetPointerSource(nullptr);
}

TEST_F(MainLoopTest, OneKeyAPassFromTheKeyCodeProtocolWhileTheTextInputKeepsItsQueue) {
  KeyLog keys(log);
  ASSERT_EQ(app.AddKeyHandler(keys), 0);
  CountingTicks timer;
  app.AddTimer(timer, 100);
  timer.onTick = [&](int) { app.SetModalDone(true); };

  // Without the key-code protocol: two keys typed between passes both come, one a pass.
  machine.PressKey(efi::scan::kDown, 0);
  machine.PressKey(0, u'a');
  app.RunModalLoop();
  EXPECT_EQ(log, (Log{"key 2 pending", "key " + std::to_string(ScanCodeHooks::kCharacterBase + 'a') + " pending"}));
  EXPECT_EQ(app.PendingKey(), nullptr);
  EXPECT_EQ(app.Key().key.unicodeChar, u'a');

  // With it (the application opens it when it starts): the second of two keys is dropped, and a
  // record that only reports a lock change is no key.
  ToolkitTeardown();
  log.clear();
  auto keyCodes = board::KeyCodeInput::Install();
  ASSERT_TRUE(keyCodes.ok());
  CApplication& fresh = CApplication::Instance();
  fresh.SetHooks(&hooks);
  KeyLog keyCodeKeys(log);
  fresh.AddKeyHandler(keyCodeKeys);
  CountingTicks later;
  fresh.AddTimer(later, 100);
  later.onTick = [&](int) { fresh.SetModalDone(true); };
  machine.PressKey(0, 0, 0, efi::toggle_state::kExposed | efi::toggle_state::kCapsLock);
  machine.PressKey(efi::scan::kUp, 0);
  machine.PressKey(efi::scan::kF10, 0);
  fresh.RunModalLoop();
  EXPECT_EQ(log, (Log{"key 1 pending"}));
}

// Scripted pointer reports and the transitions every pointer handler gets, in index order.
TEST_F(MainLoopTest, PointerReportsBecomeTransitions) {
  const PointerState up{.x = 10, .y = 20};
  const auto left = [](int32_t x, int32_t y) { return PointerState{.x = x, .y = y, .left = true}; };
  const auto right = [](int32_t x, int32_t y) { return PointerState{.x = x, .y = y, .right = true}; };
  const auto middle = [](int32_t x, int32_t y) { return PointerState{.x = x, .y = y, .middle = true}; };
  struct Case {
    const char* name;
    std::vector<PointerState> reports;
    Log transitions;
  } cases[] = {
      {"click in place", {left(10, 20), up}, {"left-press 10,20", "left-release 10,20", "move 10,20"}},
      {"drag",
       {left(10, 20), left(15, 25), left(20, 30), PointerState{.x = 20, .y = 30}},
       {"left-press 10,20", "move 15,25", "move 20,30", "left-release 20,30", "move 20,30"}},
      {"right while left held",
       {left(1, 1), right(1, 1), up},
       {"left-press 1,1", "right-press 1,1", "left-release 1,1", "right-release 10,20", "move 10,20"}},
      {"middle held", {middle(3, 3), middle(4, 4), up}, {"middle 3,3", "middle 4,4", "move 10,20"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CApplication& loop = CApplication::Instance();  // afresh for each case
    loop.SetHooks(&hooks);
    Log transitions;
    PointerLog handler(transitions);
    loop.AddPointerHandler(handler);
    ScriptedPointer pointer;
    pointer.script.assign(c.reports.begin(), c.reports.end());
    loop.SetPointerSource(&pointer);
    CountingTicks timer;
    loop.AddTimer(timer, 200);
    timer.onTick = [&](int) { loop.SetModalDone(true); };
    loop.RunModalLoop();
    EXPECT_EQ(transitions, c.transitions);
    ToolkitTeardown();
  }
}

TEST_F(MainLoopTest, TheWheelIsTheUpAndDownKeyAndTheCursorFollowsOnlyMoves) {
  KeyLog keys(log);
  app.AddKeyHandler(keys);
  CView* cursor = Make(nullptr, "cursor", 0, 0, 32, 32);
  CWindowManager::Instance().SetCursor(cursor);
  ScriptedPointer pointer;
  pointer.script = {PointerState{.x = 40, .y = 50}, PointerState{.x = 90, .y = 90, .wheelDown = true},
                    PointerState{.x = 90, .y = 90, .wheelUp = true}};
  app.SetPointerSource(&pointer);
  CountingTicks timer;
  app.AddTimer(timer, 100);
  timer.onTick = [&](int) { app.SetModalDone(true); };
  app.RunModalLoop();
  EXPECT_EQ(log, (Log{"key 2 pending", "key 1 pending"}));
  EXPECT_EQ(cursor->X(), 40);
  EXPECT_EQ(cursor->Y(), 50);
  EXPECT_EQ(app.PointerX(), 40);
  app.SetPointerSource(nullptr);
}

TEST_F(MainLoopTest, ClearingThePressedStateMakesAHeldButtonAFreshPress) {
  Log transitions;
  PointerLog handler(transitions);
  app.AddPointerHandler(handler);
  ScriptedPointer pointer;
  pointer.script = {PointerState{.x = 5, .y = 5, .left = true}};
  app.SetPointerSource(&pointer);
  CountingTicks timer;
  app.AddTimer(timer, 50);
  timer.onTick = [&](int ticks) {
    if (ticks == 1) {
      EXPECT_TRUE(app.PointerPressed());
      app.ClearPointerPressed();  // a dialog opens from the press
      pointer.script.push_back(PointerState{.x = 6, .y = 6, .left = true});
    } else {
      app.SetModalDone(true);
    }
  };
  app.RunModalLoop();
  EXPECT_EQ(transitions, (Log{"left-press 5,5", "left-press 6,6"}));
  app.SetPointerSource(nullptr);
}

TEST_F(MainLoopTest, FullRegistriesRefuseAndRemovalsNeedTheRightHandler) {
  CountingTicks timer;
  for (size_t i = 0; i < CApplication::kTimers; ++i) ASSERT_EQ(app.AddTimer(timer, 10), int32_t(i));
  EXPECT_EQ(app.AddTimer(timer, 10), MainLoop::kNoSlot);
  app.RemoveTimer(3);
  EXPECT_EQ(app.AddTimer(timer, 10), 3);
  EXPECT_EQ(app.AddTimer(timer, 0), MainLoop::kNoSlot);

  Log ignored;
  std::vector<std::unique_ptr<PointerLog>> handlers;
  // Entry 0 is the pointer dispatcher's once it exists.
  CPointerDispatcher::Instance();
  for (size_t i = 1; i < CApplication::kPointerHandlers; ++i) {
    handlers.push_back(std::make_unique<PointerLog>(ignored));
    ASSERT_EQ(app.AddPointerHandler(*handlers.back()), int32_t(i));
  }
  PointerLog extra(ignored);
  EXPECT_EQ(app.AddPointerHandler(extra), MainLoop::kNoSlot);
  app.RemovePointerHandler(1, extra);  // not the one in entry 1
  EXPECT_EQ(app.PointerHandlerAt(1), handlers[0].get());
  handlers[1].reset();  // dies without unregistering: its entry is free
  EXPECT_EQ(app.AddPointerHandler(extra), 2);
}

}  // namespace
}  // namespace vorn::toolkit::test
