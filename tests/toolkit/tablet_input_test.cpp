// The whole pointer path as the reference board runs it: the emulator's USB tablet, the board's
// pointer device over it, the application's pointer reader and the dispatcher, on the virtual clock.
#include <gtest/gtest.h>

#include "board/tablet_pointer.h"
#include "tests/firmware/usb_tablet.h"
#include "tests/toolkit/input_support.h"
#include "toolkit/input/drag_mover.h"
#include "toolkit/input/pointer_device.h"
#include "toolkit/input/pointer_dispatcher.h"

namespace vorn::toolkit::test {
namespace {

class MovableController : public RecordingController {
 public:
  using RecordingController::RecordingController;
  CDragMover mover{DragAxis::kBoth};
  void OnPress(const PointerEvent& e) override {
    RecordingController::OnPress(e);
    mover.DragPress();
  }
  void OnRelease(const PointerEvent& e) override {
    RecordingController::OnRelease(e);
    mover.DragRelease();
  }
};

class TabletInputTest : public ToolkitTest {
 protected:
  TabletInputTest() : ToolkitTest({.withHii = false, .withTablet = true}) {
    EXPECT_TRUE(board.Install(machine.Image()));
    device = std::make_unique<GuiPointerDevice>(
        fw::LocateProtocol<efi::PointerDeviceProtocol>(efi::kPointerDeviceProtocolGuid).value());
    app.SetPointerSource(device.get());
    screen = Make(nullptr, "screen", 0, 0, 1024, 768);
    button = Make(screen, "button", 100, 100, 200, 60);
    CPointerDispatcher::Instance().PushRoot(screen);
  }
  ~TabletInputTest() override { app.SetPointerSource(nullptr); }

  Log WithoutHovers() const {
    Log kept;
    for (const std::string& line : log)
      if (line.find(" hover ") == std::string::npos && line.find(" leave ") == std::string::npos) kept.push_back(line);
    return kept;
  }

  void RunFor(uint64_t ms) {
    After(ms, [this] { app.RequestQuit(); });
    app.Run();
  }

  board::TabletPointerDevice board;
  std::unique_ptr<GuiPointerDevice> device;
  CApplication& app = CApplication::Instance();
  CView* screen;
  CView* button;
};

TEST_F(TabletInputTest, TheTabletMovesClicksDragsAndScrolls) {
  machine.Tablet().MoveTo(150, 120);
  machine.Tablet().Click(150, 120);
  RunFor(200);
  EXPECT_EQ(WithoutHovers(), (Log{"button press 50,20", "button release 50,20", "button click 50,20"}));
  EXPECT_EQ(log.back(), "button hover 50,20");

  // A view that moves with the pointer.
  CView* card = new CView(screen);
  card->SetX(400);
  card->SetY(300);
  card->SetWidth(100);
  card->SetHeight(100);
  card->SetPointerEnabled(true);
  auto* movable = new MovableController(log, "card");
  card->SetController(movable);
  movable->Release();
  movable->mover.SetView(card);
  machine.Tablet().Drag(410, 310, 610, 410, 8);
  RunFor(300);
  EXPECT_EQ(card->X(), 600);
  EXPECT_EQ(card->Y(), 400);
  EXPECT_FALSE(movable->mover.Registered());

  // Two turns down and one up are the Down, Down and Up keys.
  Recorder(button).consumeKeys = true;
  CPointerDispatcher::Instance().FocusManager().AddFocusable(button, true);
  app.BroadcastSetFocus(button);
  log.clear();
  machine.Tablet().Turn(-2);
  RunFor(100);
  machine.Tablet().Turn(1);
  RunFor(100);
  EXPECT_EQ(WithoutHovers(), (Log{"button key 2", "button key 2", "button key 1"}));

  // Inside a dialog's loop the pointer works as well: a click on the card ends it.
  Recorder(button).onClick = [this] {
    app.ClearPointerPressed();
    app.RunModalLoop();
  };
  movable->onClick = [this] { app.SetModalDone(true); };
  machine.Tablet().Click(150, 120);
  After(100, [this] { machine.Tablet().Click(650, 450); });
  log.clear();
  RunFor(300);
  EXPECT_EQ(WithoutHovers(),
            (Log{"button press 50,20", "button release 50,20", "button click 50,20", "card press 50,50",
                 "button release-outside 50,50", "card release 50,50", "card click 50,50"}));
  EXPECT_FALSE(app.ModalActive());
}

}  // namespace
}  // namespace vorn::toolkit::test
