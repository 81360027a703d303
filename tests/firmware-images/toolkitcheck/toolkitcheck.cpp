// A test image for the toolkit's input on the emulator: the board's pointer device over the USB
// tablet feeds the main loop, which runs a small view tree on the screen. A red button takes
// clicks (each opens a modal loop whose timer ticks three times and ends it) and the wheel's keys,
// a blue card follows drags, and a white square is the cursor. Lines "toolkitcheck: ..." go to the
// debug console; Esc ends the loop.
#include <cstdio>

#include "board/boot_manager.h"
#include "board/tablet_pointer.h"
#include "board/trace_route.h"
#include "platform/runtime/image_main.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/graphics_output.h"
#include "toolkit/app/application.h"
#include "toolkit/app/toolkit_teardown.h"
#include "toolkit/compositor/screen_surface.h"
#include "toolkit/compositor/window_manager.h"
#include "toolkit/input/drag_mover.h"
#include "toolkit/input/pointer_device.h"
#include "toolkit/input/pointer_dispatcher.h"
#include "toolkit/view/view.h"
#include "toolkit/view/view_controller.h"

using namespace vorn;
using namespace vorn::toolkit;

namespace {

// Screen() looks for exactly this width. If no mode has it, the current mode stays, so the layout
// takes its size from the active mode and not from this constant.
constexpr uint32_t kWantedWidth = 1024;
constexpr uint32_t kBackground = 0xFF202020;
constexpr uint32_t kButtonColor = 0xFFC03030;
constexpr uint32_t kCardColor = 0xFF3060C0;
constexpr uint32_t kCursorColor = 0xFFFFFFFF;
constexpr int32_t kCursorSize = 12;
constexpr int32_t kModalTickMs = 100;
constexpr int kModalTicks = 3;

// A line longer than 119 characters is cut by snprintf, which still ends it with a null.
template <typename... Args>
void Say(const char* format, Args... args) {
  char line[120];
  snprintf(line, sizeof line, format, args...);
  board::WriteDebugConsole(line);
}

// Actions are scan codes.
class ScanCodeHooks final : public ApplicationHooks {
 public:
  // Focused views get the raw scan code as their action. UEFI gives printable keys scan code 0, so
  // they all arrive as action 0.
  uint32_t MapKeyToAction(const efi::KeyCodeRecord& key) override { return key.key.scanCode; }
  void ShowRequestedPage() override {}
  void ApplyHiiChanges() override {}
  bool ProgressActive() override { return false; }
};

class ModalTicks final : public TickHandler {
 public:
  void OnTick() override {
    Say("toolkitcheck: modal tick %d\n", ++ticks_);
    // ticks_ already counts this tick, since it was raised in the line above. Ticks 1 and 2 leave
    // the loop running and tick 3 ends it, about 300 ms after the timer starts.
    if (ticks_ == kModalTicks) CApplication::Instance().SetModalDone(true);
  }

 private:
  int ticks_ = 0;
};

class ButtonController final : public CViewController {
 public:
  // Blocks inside the click handler: the nested loop runs here until ModalTicks ends it, so "modal
  // done" always follows the three tick lines.
  void OnClick(const PointerEvent&) override {
    Say("toolkitcheck: click\n");
    CApplication& app = CApplication::Instance();
    ModalTicks ticks;
    const int32_t slot = app.AddTimer(ticks, kModalTickMs);
    app.ClearPointerPressed();
    app.RunModalLoop();
    // The handler lives in this stack frame, so its timer must go before the method returns.
    // Otherwise the application would tick a destroyed object.
    app.RemoveTimer(slot);
    Say("toolkitcheck: modal done\n");
  }
  // Every key is reported as handled, Esc included. The comparison with kEsc works because
  // ScanCodeHooks passes scan codes through unchanged.
  bool OnKey(uint32_t action) override {
    Say("toolkitcheck: key %u\n", action);
    if (action == efi::scan::kEsc) CApplication::Instance().RequestQuit();
    return true;
  }
};

class CardController final : public CViewController {
 public:
  // Public because RunViews gives the mover its view after Attach has returned the controller.
  CDragMover mover{DragAxis::kBoth};
  void OnPress(const PointerEvent&) override { mover.DragPress(); }
  // The drag ends before the position is printed, so the line shows where the card came to rest.
  void OnRelease(const PointerEvent&) override {
    mover.DragRelease();
    if (CView* view = View()) Say("toolkitcheck: card at %d,%d\n", view->X(), view->Y());
  }
};

// With a null parent the caller has to own the result, as RunViews does by adopting the root. For
// the other boxes it keeps plain pointers and relies on the tree.
CView* Box(CView* parent, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t argb) {
  auto* view = new CView(parent);
  view->SetX(x);
  view->SetY(y);
  view->SetWidth(w);
  view->SetHeight(h);
  view->SetBackgroundColor(argb);
  return view;
}

template <class Controller>
Controller& Attach(CView* view) {
  auto* controller = new Controller();
  view->SetController(controller);
  // Drops the creator's reference once the view has the controller. The returned reference is good
  // only while the view keeps it, and releasing before SetController would destroy the controller
  // too early.
  controller->Release();
  view->SetPointerEnabled(true);
  return *controller;
}

// Chooses the first mode of the wanted width: with widths 800, 1024, 1024 it sets mode 1. A
// missing graphics protocol is passed on as an error.
Result<efi::GraphicsOutputProtocol*> Screen() {
  auto* gop = TRY(fw::LocateProtocol<efi::GraphicsOutputProtocol>(efi::kGraphicsOutputProtocolGuid));
  for (uint32_t mode = 0; mode < gop->mode->maxMode; ++mode) {
    uintptr_t size = 0;
    efi::GraphicsOutputModeInformation* info = nullptr;
    if (efi::IsError(gop->QueryMode(gop, mode, &size, &info))) break;
    const bool wanted = info->horizontalResolution == kWantedWidth;
    // QueryMode allocates the record for its caller, so each pass frees it, after the width has
    // been read.
    fw::PoolFree(info);
    if (wanted) {
      gop->SetMode(gop, mode);
      break;
    }
  }
  return gop;
}

Result<void> RunViews(efi::PointerDeviceProtocol* pointer) {
  efi::GraphicsOutputProtocol* gop = TRY(Screen());
  const uint32_t width = gop->mode->info->horizontalResolution;
  const uint32_t height = gop->mode->info->verticalResolution;
  // Pointer positions are scaled to screen pixels, so they can be compared with view coordinates
  // directly.
  pointer->SetScreenRange(pointer, 0, 0, width, height);

  CApplication& app = CApplication::Instance();
  ScanCodeHooks hooks;
  GuiPointerDevice device(pointer);
  app.SetHooks(&hooks);
  app.SetPointerSource(&device);
  CScreenSurface::Instance().SetOutput(gop, width, height);

  RefPtr<CView> root = RefPtr<CView>::Adopt(Box(nullptr, 0, 0, int32_t(width), int32_t(height), kBackground));
  CWindowManager& windows = CWindowManager::Instance();
  if (!windows.SetRoot(root.get())) return Fail(status::kOutOfResources);
  // One object serves both notifications, and the argument tells it whether to render or to
  // composite.
  windows.SetNotifySlots(app.AddNotifyHandler(windows, NotifyKind::kRender, CWindowManager::kRenderArgument),
                         app.AddNotifyHandler(windows, NotifyKind::kComposite, CWindowManager::kCompositeArgument));
  // This layer has colour 0, with zero alpha, and holds what the pointer can hit.
  CView* main = Box(root.get(), 0, 0, int32_t(width), int32_t(height), 0);
  CView* button = Box(main, 100, 100, 200, 80, kButtonColor);
  Attach<ButtonController>(button);
  CView* card = Box(main, 400, 300, 120, 120, kCardColor);
  Attach<CardController>(card).mover.SetView(card);
  // The cursor is a child of the root and not of main. The dispatcher is given main, so the square
  // under the pointer is never itself the target.
  CView* cursor = Box(root.get(), int32_t(width) / 2, int32_t(height) / 2, kCursorSize, kCursorSize, kCursorColor);
  windows.SetCursor(cursor);
  CPointerDispatcher::Instance().PushRoot(main);
  // The button joins the focusable views before it is given the focus. Its controller then
  // receives the keys, including the Esc that ends Run().
  app.BroadcastAddFocusable(button, true);
  app.BroadcastSetFocus(button);
  // The first frame is drawn before the "ready" line, so whoever waits for that line finds the
  // views on the screen.
  windows.InvalidateScreen();
  windows.Render();
  windows.CompositeAndFlush();

  Say("toolkitcheck: ready %ux%u\n", width, height);
  app.Run();
  Say("toolkitcheck: quit\n");
  // device is a local of this function, so the application has to let go of it before it is
  // destroyed.
  app.SetPointerSource(nullptr);
  root.reset();
  return Ok();
}

}  // namespace

efi::Status VornApplicationMain(efi::Handle image, efi::SystemTable*) {
  (void)board::StopWatchdog();
  board::ConnectAllControllers();
  board::TabletPointerDevice pointer;
  if (auto installed = pointer.Install(image); !installed) {
    Say("toolkitcheck: failed: no pointer device (0x%llX)\n", static_cast<unsigned long long>(installed.status()));
    return installed.status();
  }
  // The result is looked at only after the teardown, so the toolkit is taken down whether the
  // views ran or failed.
  const auto ran = RunViews(pointer.Protocol());
  ToolkitTeardown();
  if (!ran) Say("toolkitcheck: failed 0x%llX\n", static_cast<unsigned long long>(ran.status()));
  return ran.status();
}
