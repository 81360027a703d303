// The application object of the graphical front end: it owns the keyboard and pointer input, the
// registries of key handlers, pointer handlers, periodic timers and notify handlers, and the render,
// composite and animation requests. Run is the main loop of setup; RunModalLoop is the nested loop
// of every modal dialog. Everything runs on the boot processor by polling; each pass then waits
// for the next tick of the loop's firmware timer, so time moves as the firmware's clock does.
//
// Handlers may destroy views, dialogs and other handlers while they are called: the registries
// forget what died, and a handler removed during a pass is not called again in that pass.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/services/firmware.h"
#include "platform/uefi/protocols/key_code_input.h"
#include "toolkit/app/application_hooks.h"
#include "toolkit/app/input_handlers.h"
#include "toolkit/app/key_source.h"
#include "toolkit/base/singleton.h"
#include "toolkit/base/weak_ptr.h"
#include "toolkit/input/pointer_device.h"
#include "toolkit/view/main_loop.h"

namespace vorn::toolkit {

class CView;

class CApplication final : public MainLoop, public Singleton<CApplication> {
 public:
  static constexpr size_t kKeyHandlers = 5;
  static constexpr size_t kPointerHandlers = 5;
  static constexpr size_t kTimers = 20;
  static constexpr size_t kNotifyHandlers = 10;
  // The loop's pace: one pass per tick of its timer at most.
  static constexpr uint64_t kPassPeriodMs = 10;

  // ---- Loops ----------------------------------------------------------------------------------
  // Repeats passes until a pass ends with the quit request set (cleared on entry).
  void Run();
  // Repeats passes without page work until a pass ends with modalDone set (cleared on entry) or
  // while a progress display runs. A dialog's modalDone stays set for the loop around it, which
  // therefore ends too unless its caller runs a modal loop again.
  void RunModalLoop();
  void RequestQuit() { quit_ = true; }
  bool QuitRequested() const { return quit_; }
  void SetModalDone(bool done) { modalDone_ = done; }
  bool ModalDone() const { return modalDone_; }
  // True while a modal loop runs.
  bool ModalActive() const { return modalDepth_ > 0; }

  // ---- Input state ------------------------------------------------------------------------------
  // The last key read; scan code, character, shift and toggle state are always filled.
  const efi::KeyCodeRecord& Key() const { return key_; }
  // The key being dispatched; null when no key is.
  const efi::KeyCodeRecord* PendingKey() const { return dispatchingKey_ ? &key_ : nullptr; }
  int32_t PointerX() const { return pointerX_; }
  int32_t PointerY() const { return pointerY_; }
  bool PointerPressed() const { return leftDown_ || rightDown_ || middleDown_; }
  // Forgets the buttons held, so that the press that opened a dialog does not act in it.
  void ClearPointerPressed();
  void SetPointerSource(PointerSource* source) { pointerSource_ = source; }
  PointerSource* GetPointerSource() const { return pointerSource_; }
  void SetHooks(ApplicationHooks* hooks) { hooks_ = hooks; }
  bool HasKeyInput() const { return keys_.HasAnyInput(); }

  // ---- Requests -------------------------------------------------------------------------------
  void RequestNotify(NotifyKind kind) override;
  bool NotifyRequested(NotifyKind kind) const;
  void ClearNotifyRequest(NotifyKind kind);

  // ---- Registries: each takes the first free entry and yields its index, or kNoSlot --------------
  int32_t AddKeyHandler(KeyHandler& handler);
  int32_t AddPointerHandler(PointerHandler& handler);
  // Clears the entry when it still holds this handler.
  void RemoveKeyHandler(int32_t slot, const KeyHandler& handler);
  void RemovePointerHandler(int32_t slot, const PointerHandler& handler);
  KeyHandler* KeyHandlerAt(size_t slot) const;
  PointerHandler* PointerHandlerAt(size_t slot) const;
  // A period of less than a millisecond is refused.
  int32_t AddTimer(TickHandler& handler, int32_t periodMs) override;
  void RemoveTimer(int32_t slot) override;
  int32_t AddNotifyHandler(NotifyHandler& handler, NotifyKind kind, uint32_t argument);
  void RemoveNotifyHandler(int32_t slot);

  // ---- Broadcasts -----------------------------------------------------------------------------
  void BroadcastNotify(NotifyKind kind);
  void BroadcastAddFocusable(CView* view, bool focusable);
  void BroadcastFocusFirst();
  void BroadcastClearFocusList();
  // Every focus list forgets the view (a control that leaves its page).
  void BroadcastRemoveFocusable(CView* view);
  // How every page and dialog moves the keyboard focus.
  void BroadcastSetFocus(CView* view);
  void BroadcastForgetHover();
  // Ends every pointer capture before a page change: each handler gets a left release far from
  // where the press was, which no view takes as a click, and the drag helpers lose their entries.
  void CancelPointerCaptures();

 private:
  friend class Singleton<CApplication>;
  CApplication();
  ~CApplication();

  enum class PassKind { kMain, kModal };
  struct TimerEntry {
    TickHandler* handler = nullptr;
    int32_t periodMs = 0;
    int64_t lastMs = 0;
  };
  struct NotifyEntry {
    NotifyHandler* handler = nullptr;
    NotifyKind kind = NotifyKind::kRender;
    uint32_t argument = 0;
  };
  using PointerOperation = void (PointerHandler::*)(int32_t, int32_t, uint32_t);

  void RunPass(PassKind kind);
  void ServeRequests();
  void PollKeys();
  void DispatchKey();
  void PollPointer();
  void DispatchWheel(bool up);
  void SendPointer(PointerOperation operation);
  void MoveCursor();
  void FireTimers();
  void WaitForNextPass();
  template <class Operation>
  void ForEachKeyHandler(Operation operation);

  bool quit_ = false;
  bool modalDone_ = false;
  int modalDepth_ = 0;
  KeySource keys_;
  efi::KeyCodeRecord key_{};
  bool dispatchingKey_ = false;
  bool renderRequest_ = false;
  bool compositeRequest_ = false;
  bool animationRequest_ = false;
  int32_t pointerX_ = 0;
  int32_t pointerY_ = 0;
  bool leftDown_ = false;
  bool middleDown_ = false;
  bool rightDown_ = false;
  std::array<WeakPtr<KeyHandler>, kKeyHandlers> keyHandlers_;
  std::array<WeakPtr<PointerHandler>, kPointerHandlers> pointerHandlers_;
  std::array<TimerEntry, kTimers> timers_{};
  std::array<NotifyEntry, kNotifyHandlers> notifyHandlers_{};
  PointerState pointerState_{};
  PointerSource* pointerSource_ = nullptr;
  ApplicationHooks* hooks_ = nullptr;
  fw::EventHandle passTimer_;
};

}  // namespace vorn::toolkit
