// View timers and callback timers, and the requests the window manager raises in the main loop.
#include <gtest/gtest.h>

#include <vector>

#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/view/main_loop.h"
#include "toolkit/view/view_controller.h"

namespace vorn::toolkit::test {
namespace {

// Stands in for the application: records requests and the one timer registered with it.
class FakeLoop final : public MainLoop {
 public:
  FakeLoop() { SetMainLoop(this); }
  ~FakeLoop() { SetMainLoop(nullptr); }
  void RequestNotify(NotifyKind kind) override { requests.push_back(kind); }
  // Only the latest handler is kept, and the slot is a fixed 3, which the first test expects to
  // see in the service and again on removal.
  int32_t AddTimer(TickHandler& handler, int32_t periodMs) override {
    timer = &handler;
    period = periodMs;
    return 3;
  }
  void RemoveTimer(int32_t slot) override { removed.push_back(slot); }

  std::vector<NotifyKind> requests;
  TickHandler* timer = nullptr;
  int32_t period = 0;
  std::vector<int32_t> removed;
};

class CountingCallback final : public CViewTimerCallback {
 public:
  void OnTimerCallback() override { ++fired; }
  int fired = 0;
};

class TimerRecorder final : public CViewController {
 public:
  void OnTimer(uint32_t timerId) override { ids.push_back(timerId); }
  std::vector<uint32_t> ids;
};

class ViewTimerTest : public ScreenTest {
 protected:
  // This body runs before loop_ is destroyed, so the service can still hand its slot back to a
  // living loop. The base fixture's own reset comes too late for that.
  ~ViewTimerTest() override { CViewTimerService::Reset(); }
  FakeLoop loop_;
};

TEST_F(ViewTimerTest, TheServiceTicksEveryHundredMillisecondsOfTheApplication) {
  // The service registers itself with the current main loop, which is why the fixture's loop has
  // to exist before this first use.
  CViewTimerService& service = CViewTimerService::Instance();
  EXPECT_EQ(loop_.timer, &service);
  EXPECT_EQ(loop_.period, 100);
  EXPECT_EQ(service.ApplicationTimerSlot(), 3);
  CViewTimerService::Reset();
  EXPECT_EQ(loop_.removed, std::vector<int32_t>{3});
}

TEST_F(ViewTimerTest, CallbacksFireEveryPeriodFromTheirRegistration) {
  CViewTimerService& service = CViewTimerService::Instance();
  CountingCallback every;
  CountingCallback third;
  // An identifier is the callback bit combined with the index of the entry, and entries are handed
  // out from 0 upwards.
  EXPECT_EQ(service.AddCallback(every, 1), CViewTimerService::kCallbackBit | 0);
  EXPECT_EQ(service.AddCallback(third, 3), CViewTimerService::kCallbackBit | 1);
  std::vector<int> thirds;
  for (int tick = 0; tick < 6; ++tick) {
    loop_.timer->OnTick();
    thirds.push_back(third.fired);
  }
  EXPECT_EQ(every.fired, 6);
  // A period of 3 first fires on the third tick, not at registration, and again on the sixth.
  EXPECT_EQ(thirds, (std::vector<int>{0, 0, 1, 1, 1, 2}));
  service.RemoveTimer(CViewTimerService::kCallbackBit | 0);
  service.Tick();
  EXPECT_EQ(every.fired, 6);
}

TEST_F(ViewTimerTest, TheSixtyFifthCallbackIsRefusedAndADeadTargetFreesItsEntry) {
  CViewTimerService& service = CViewTimerService::Instance();
  // The vector gets its full size at once, because the service is given the elements themselves
  // and they must not move.
  std::vector<CountingCallback> callbacks(CViewTimerService::kEntries);
  for (auto& callback : callbacks) EXPECT_NE(service.AddCallback(callback, 1), CViewTimerService::kNoTimer);
  CountingCallback extra;
  EXPECT_EQ(service.AddCallback(extra, 1), CViewTimerService::kNoTimer);
  {
    CountingCallback shortLived;
    callbacks.pop_back();  // its destructor frees entry 63
    EXPECT_EQ(service.AddCallback(shortLived, 1), CViewTimerService::kCallbackBit | 63);
  }
  // The callback that took over entry 63 died at the end of the block, which freed the entry
  // again.
  EXPECT_FALSE(service.CallbackTimerAt(63).active);
  service.Tick();  // reaches no dead target
}

TEST_F(ViewTimerTest, AViewTimerReachesTheControllerAndForgetsADeadView) {
  CViewTimerService& service = CViewTimerService::Instance();
  auto* page = new CView(root_.get());
  auto* recorder = new TimerRecorder;
  page->SetController(recorder);
  CViewTimerService::ViewTimer& entry = service.ViewTimerAt(0);
  entry.active = true;
  entry.view = page;
  entry.period = 10;
  // The countdown reaches its end on ticks 10 and 20, starting over from the period in between, so
  // 20 ticks report identifier 0 twice.
  entry.countdown = 10;
  entry.timerId = 0;
  for (int tick = 0; tick < 20; ++tick) service.Tick();
  EXPECT_EQ(recorder->ids, (std::vector<uint32_t>{0, 0}));

  root_->RemoveChild(page);
  // Ten more ticks bring the timer due again; it finds its view gone and turns itself off. The
  // recorder survives on the creator's reference.
  for (int tick = 0; tick < 10; ++tick) service.Tick();
  EXPECT_FALSE(service.ViewTimerAt(0).active);
  recorder->Release();
}

TEST_F(ViewTimerTest, TheWindowManagerAsksForEachPassOnceUntilItIsServed) {
  auto* view = Box(root_.get(), 0, 0, 10, 10, 0xFF0000FF);
  Pump();
  loop_.requests.clear();
  view->SetBackgroundColor(0xFF00FF00);
  view->SetForegroundColor(0xFF00FF00);
  // Two colour changes share one request, since the first is still unserved. Serving it then
  // raises the composite request.
  EXPECT_EQ(loop_.requests, std::vector<NotifyKind>{NotifyKind::kRender});
  CWindowManager::Instance().OnEvent(NotifyKind::kRender, CWindowManager::kRenderArgument);
  EXPECT_EQ(loop_.requests, (std::vector<NotifyKind>{NotifyKind::kRender, NotifyKind::kComposite}));
  CWindowManager::Instance().OnEvent(NotifyKind::kComposite, CWindowManager::kCompositeArgument);
  EXPECT_EQ(ScreenAt(5, 5), 0x00FF00u);
  // Moving a view needs no new rendering, only compositing, and a third request goes out because
  // the earlier one was served.
  view->SetX(1);
  EXPECT_EQ(loop_.requests.back(), NotifyKind::kComposite);
  EXPECT_EQ(loop_.requests.size(), 3u);
}

}  // namespace
}  // namespace vorn::toolkit::test
