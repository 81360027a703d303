/*
 * Runs the front end's main and modal loops out of the same pass: serve the requests, poll one key
 * and the pointer, fire the timers, do the page work, flush the deferred updates, then wait. Input
 * and timer handlers usually only raise request flags, which the start of the next pass turns into
 * broadcasts. The registries are fixed arrays searched for a free entry. Key and pointer handlers
 * are held weakly and drop out when they die, while timers and notify handlers are plain pointers
 * that must be removed by their slot.
 */
#include "toolkit/app/application.h"

#include "toolkit/animation/clock.h"
#include "toolkit/animation/deferred_update.h"
#include "toolkit/base/ref_ptr.h"
#include "toolkit/compositor/window_manager.h"
#include "toolkit/input/pointer_dispatcher.h"
#include "toolkit/view/view.h"

namespace vorn::toolkit {
namespace {

// A pointer capture is cancelled with a release here while the press is taken to be at
// kCancelPress: more than a click's distance apart, so no view takes the release as a click.
constexpr int32_t kCancelReleaseAt = 0;
constexpr int32_t kCancelPress = 100;
constexpr uint64_t kMicrosecondsPerMs = 1000;

// Takes the lowest gap, so once entries have been freed, the order of calls is no longer the order
// of registration.
template <class Entry>
int32_t FirstFree(const Entry& entries, auto isFree) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (isFree(entries[i])) return static_cast<int32_t>(i);
  return MainLoop::kNoSlot;
}

bool InRange(int32_t slot, size_t size) { return slot >= 0 && static_cast<size_t>(slot) < size; }

}  // namespace

// From here on CurrentMainLoop yields this object, which is how the animation manager's tick
// requests arrive.
CApplication::CApplication() { SetMainLoop(this); }

CApplication::~CApplication() {
  // Another loop may have been set since; that one stays in place.
  if (CurrentMainLoop() == this) SetMainLoop(nullptr);
}

// ---- Loops ----------------------------------------------------------------------------------------

void CApplication::Run() {
  quit_ = false;
  do {
    RunPass(PassKind::kMain);
  } while (!quit_);
}

void CApplication::RunModalLoop() {
  modalDone_ = false;
  // A count, not a flag: when an inner dialog's loop ends, ModalActive must stay true for the
  // outer one.
  ++modalDepth_;
  do {
    RunPass(PassKind::kModal);
    if (hooks_ != nullptr && hooks_->ProgressActive()) modalDone_ = true;
  } while (!modalDone_);
  --modalDepth_;
}

// The order matters: updates asked for by keys, pointer, timers or page hooks are flushed in the
// same pass, while render requests raised after the first step wait for the next pass.
void CApplication::RunPass(PassKind kind) {
  ServeRequests();
  PollKeys();
  PollPointer();
  FireTimers();
  if (kind == PassKind::kMain && hooks_ != nullptr) {
    hooks_->ShowRequestedPage();
    hooks_->ApplyHiiChanges();
  }
  if (CDeferredUpdateList::Exists()) CDeferredUpdateList::Instance().Flush();
  if (kind == PassKind::kMain && pointerSource_ != nullptr) pointerSource_->Refresh();
  WaitForNextPass();
}

// The composite request that the render step raises is served by the next step of the same pass.
void CApplication::ServeRequests() {
  // Each flag is cleared before its broadcast, so a request raised by a handler of that same kind
  // is kept for the next pass. Animation comes last, so a render asked for by an animation tick is
  // also served one pass later.
  if (std::exchange(renderRequest_, false)) BroadcastNotify(NotifyKind::kRender);
  if (std::exchange(compositeRequest_, false)) BroadcastNotify(NotifyKind::kComposite);
  if (std::exchange(animationRequest_, false)) BroadcastNotify(NotifyKind::kAnimation);
}

void CApplication::WaitForNextPass() {
  // Created on first use; if that fails, the pass falls back to the stall and the next pass tries
  // again.
  if (!passTimer_) {
    if (auto timer = fw::CreateTimer(efi::TimerDelay::Periodic, fw::Milliseconds(kPassPeriodMs)))
      passTimer_ = std::move(*timer);
  }
  if (passTimer_) {
    efi::Event event = passTimer_.get();
    uintptr_t index = 0;
    if (!efi::IsError(fw::Boot().WaitForEvent(1, &event, &index))) return;
  }
  // Without a timer to wait on (or above the priority that may wait), a stall keeps the pace.
  fw::Stall(kPassPeriodMs * kMicrosecondsPerMs);
}

// ---- Keys -----------------------------------------------------------------------------------------

void CApplication::PollKeys() {
  if (keys_.Read(key_)) DispatchKey();
}

void CApplication::DispatchKey() {
  // Worked out once before the calls: a handler may run a modal loop that reads another key into
  // key_, and the remaining handlers still get the action of the first key.
  const uint32_t action = hooks_ != nullptr ? hooks_->MapKeyToAction(key_) : 0;
  // The earlier value is put back afterwards, so a nested dispatch does not end the outer one for
  // PendingKey.
  const bool outer = std::exchange(dispatchingKey_, true);
  ForEachKeyHandler([action](KeyHandler& handler) { handler.OnKey(action); });
  dispatchingKey_ = outer;
}

template <class Operation>
void CApplication::ForEachKeyHandler(Operation operation) {
  for (auto& entry : keyHandlers_)
    if (KeyHandler* handler = entry.get()) operation(*handler);
}

// ---- Pointer --------------------------------------------------------------------------------------

void CApplication::ClearPointerPressed() {
  leftDown_ = false;
  middleDown_ = false;
  rightDown_ = false;
}

void CApplication::PollPointer() {
  // A failed read leaves position and buttons as they were, so a held button stays held.
  if (pointerSource_ == nullptr || efi::IsError(pointerSource_->Read(pointerState_))) return;
  const PointerState& state = pointerState_;
  // A wheel report is used for the wheel alone; its position and buttons are not looked at.
  if (state.wheelUp || state.wheelDown) {
    DispatchWheel(state.wheelUp);
    return;
  }
  pointerX_ = state.x;
  pointerY_ = state.y;
  // Copied before any call, since a handler can change the members through a nested loop or
  // ClearPointerPressed.
  const bool wasLeft = leftDown_, wasRight = rightDown_;
  // One button counts at a time: left before right before middle. If left goes down while right is
  // held, the handlers get a left press, then a right release, and only left counts as down.
  if (state.left) {
    SendPointer(wasLeft ? &PointerHandler::OnPointerMove : &PointerHandler::OnLeftPress);
    if (wasRight) SendPointer(&PointerHandler::OnRightRelease);
    leftDown_ = true, rightDown_ = false, middleDown_ = false;
  } else if (state.right) {
    SendPointer(wasRight ? &PointerHandler::OnPointerMove : &PointerHandler::OnRightPress);
    if (wasLeft) SendPointer(&PointerHandler::OnLeftRelease);
    rightDown_ = true, leftDown_ = false, middleDown_ = false;
  } else if (state.middle) {
    // Sent on every poll while the middle button is held, as there is no test for an earlier
    // press.
    SendPointer(&PointerHandler::OnMiddle);
    if (wasRight) SendPointer(&PointerHandler::OnRightRelease);
    if (wasLeft) SendPointer(&PointerHandler::OnLeftRelease);
    middleDown_ = true, leftDown_ = false, rightDown_ = false;
  } else {
    // Releases go out before the move, so a drag ends before the handlers see plain movement.
    if (wasLeft) SendPointer(&PointerHandler::OnLeftRelease);
    if (wasRight) SendPointer(&PointerHandler::OnRightRelease);
    leftDown_ = false, rightDown_ = false, middleDown_ = false;
    SendPointer(&PointerHandler::OnPointerMove);
  }
  MoveCursor();
}

// A turn of the wheel is the Up or Down key; the rest of the last key stays as it was.
void CApplication::DispatchWheel(bool up) {
  // Without this, the character of the last key would travel along with the arrow's scan code.
  key_.key.unicodeChar = 0;
  key_.key.scanCode = up ? efi::scan::kUp : efi::scan::kDown;
  DispatchKey();
}

void CApplication::SendPointer(PointerOperation operation) {
  for (auto& entry : pointerHandlers_)
    if (PointerHandler* handler = entry.get()) (handler->*operation)(pointerX_, pointerY_, 0);
}

void CApplication::MoveCursor() {
  if (!CWindowManager::Exists()) return;
  if (RefPtr<CView> cursor = CWindowManager::Instance().Cursor()) {
    cursor->SetX(pointerX_);
    cursor->SetY(pointerY_);
  }
}

void CApplication::CancelPointerCaptures() {
  CPointerDispatcher* dispatcher = CPointerDispatcher::Exists() ? &CPointerDispatcher::Instance() : nullptr;
  const auto savedPress = dispatcher != nullptr ? dispatcher->PressPosition() : PressPoint{};
  const auto releaseAsCancel = [dispatcher](PointerHandler& handler) {
    // Set again for each handler, because the previous one may have changed the press position
    // during its release.
    if (dispatcher != nullptr) dispatcher->SetPressPosition({kCancelPress, kCancelPress});
    handler.OnLeftRelease(kCancelReleaseAt, kCancelReleaseAt, 0);
  };
  if (PointerHandler* first = pointerHandlers_[0].get()) releaseAsCancel(*first);
  // Entry 0 gets its release but stays registered; the others are dropped after theirs.
  for (size_t i = 1; i < kPointerHandlers; ++i) {
    if (PointerHandler* handler = pointerHandlers_[i].get()) {
      releaseAsCancel(*handler);
      pointerHandlers_[i].reset();
    }
  }
  // Looked up again, since a release may have destroyed the dispatcher. The real press position is
  // then put back.
  if (dispatcher != nullptr && CPointerDispatcher::Exists()) dispatcher->SetPressPosition(savedPress);
}

// ---- Timers ---------------------------------------------------------------------------------------

void CApplication::FireTimers() {
  const int64_t now = static_cast<int64_t>(MilliTime());
  for (TimerEntry& entry : timers_) {
    TickHandler* handler = entry.handler;
    if (handler == nullptr) continue;
    const int32_t elapsed = static_cast<int32_t>(now - entry.lastMs);
    if (elapsed < entry.periodMs) continue;
    // Missed ticks are made up: with a period of 50 and 130 ms elapsed, OnTick runs twice.
    const int32_t ticks = elapsed / entry.periodMs;
    // A tick may remove this timer (or put another in its entry): it then fires no more.
    for (int32_t i = 0; i < ticks && entry.handler == handler; ++i) handler->OnTick();
    // Moves on by whole periods instead of to now, so the remainder counts: in that example lastMs
    // advances by 100 and 30 ms go towards the next tick.
    if (entry.handler == handler) entry.lastMs += int64_t(ticks) * entry.periodMs;
  }
}

int32_t CApplication::AddTimer(TickHandler& handler, int32_t periodMs) {
  // FireTimers divides by the period, so zero must not get into the table.
  if (periodMs < 1) return kNoSlot;
  const int32_t slot = FirstFree(timers_, [](const TimerEntry& e) { return e.handler == nullptr; });
  // Counting starts now, so the first tick comes one full period later.
  if (slot != kNoSlot) timers_[slot] = {&handler, periodMs, static_cast<int64_t>(MilliTime())};
  return slot;
}

void CApplication::RemoveTimer(int32_t slot) {
  // An index out of range is ignored, so the kNoSlot of a failed AddTimer may be passed here.
  if (InRange(slot, kTimers)) timers_[slot] = {};
}

// ---- Handlers -------------------------------------------------------------------------------------

int32_t CApplication::AddKeyHandler(KeyHandler& handler) {
  // An entry whose handler has died counts as free, even if it was never removed.
  const int32_t slot = FirstFree(keyHandlers_, [](const WeakPtr<KeyHandler>& e) { return !e; });
  if (slot != kNoSlot) keyHandlers_[slot] = &handler;
  return slot;
}

int32_t CApplication::AddPointerHandler(PointerHandler& handler) {
  const int32_t slot = FirstFree(pointerHandlers_, [](const WeakPtr<PointerHandler>& e) { return !e; });
  if (slot != kNoSlot) pointerHandlers_[slot] = &handler;
  return slot;
}

void CApplication::RemoveKeyHandler(int32_t slot, const KeyHandler& handler) {
  // The entry may have passed to another handler since; comparing the address keeps a late removal
  // from dropping the newcomer.
  if (InRange(slot, kKeyHandlers) && keyHandlers_[slot] == &handler) keyHandlers_[slot].reset();
}

void CApplication::RemovePointerHandler(int32_t slot, const PointerHandler& handler) {
  if (InRange(slot, kPointerHandlers) && pointerHandlers_[slot] == &handler) pointerHandlers_[slot].reset();
}

KeyHandler* CApplication::KeyHandlerAt(size_t slot) const {
  return slot < kKeyHandlers ? keyHandlers_[slot].get() : nullptr;
}

PointerHandler* CApplication::PointerHandlerAt(size_t slot) const {
  return slot < kPointerHandlers ? pointerHandlers_[slot].get() : nullptr;
}

int32_t CApplication::AddNotifyHandler(NotifyHandler& handler, NotifyKind kind, uint32_t argument) {
  const int32_t slot = FirstFree(notifyHandlers_, [](const NotifyEntry& e) { return e.handler == nullptr; });
  // The entry keeps a plain pointer, so the handler must be removed before it is destroyed.
  if (slot != kNoSlot) notifyHandlers_[slot] = {&handler, kind, argument};
  return slot;
}

void CApplication::RemoveNotifyHandler(int32_t slot) {
  if (InRange(slot, kNotifyHandlers)) notifyHandlers_[slot] = {};
}

// ---- Requests and broadcasts ----------------------------------------------------------------------

void CApplication::RequestNotify(NotifyKind kind) {
  // Flags, not counts: however many requests arrive before they are served, one broadcast answers
  // them.
  switch (kind) {
    case NotifyKind::kRender: renderRequest_ = true; break;
    case NotifyKind::kComposite: compositeRequest_ = true; break;
    case NotifyKind::kAnimation: animationRequest_ = true; break;
  }
}

bool CApplication::NotifyRequested(NotifyKind kind) const {
  switch (kind) {
    case NotifyKind::kRender: return renderRequest_;
    case NotifyKind::kComposite: return compositeRequest_;
    case NotifyKind::kAnimation: return animationRequest_;
  }
  return false;
}

void CApplication::ClearNotifyRequest(NotifyKind kind) {
  switch (kind) {
    case NotifyKind::kRender: renderRequest_ = false; break;
    case NotifyKind::kComposite: compositeRequest_ = false; break;
    case NotifyKind::kAnimation: animationRequest_ = false; break;
  }
}

void CApplication::BroadcastNotify(NotifyKind kind) {
  // Walks the live table, so a handler added meanwhile in a later entry is still reached by this
  // broadcast.
  for (const NotifyEntry& entry : notifyHandlers_) {
    // A copy: the handler may remove its own entry.
    const NotifyEntry current = entry;
    if (current.handler != nullptr && current.kind == kind) current.handler->OnEvent(kind, current.argument);
  }
}

void CApplication::BroadcastAddFocusable(CView* view, bool focusable) {
  // Keeps the view alive until the last handler has been called, even if an earlier one drops its
  // reference.
  RefPtr<CView> held = view;
  ForEachKeyHandler([view, focusable](KeyHandler& handler) { handler.AddFocusable(view, focusable); });
}

void CApplication::BroadcastFocusFirst() {
  ForEachKeyHandler([](KeyHandler& handler) { handler.FocusFirst(); });
}

void CApplication::BroadcastClearFocusList() {
  ForEachKeyHandler([](KeyHandler& handler) { handler.ClearFocusList(); });
}

void CApplication::BroadcastRemoveFocusable(CView* view) {
  RefPtr<CView> held = view;
  ForEachKeyHandler([view](KeyHandler& handler) { handler.RemoveFocusable(view); });
}

void CApplication::BroadcastSetFocus(CView* view) {
  // Moving the focus can make a handler let go of the view while others still have to receive it.
  RefPtr<CView> held = view;
  ForEachKeyHandler([view](KeyHandler& handler) { handler.FocusView(view); });
}

void CApplication::BroadcastForgetHover() {
  // Each weak entry is read just before its call, so a handler destroyed by an earlier one is
  // passed over.
  for (auto& entry : pointerHandlers_)
    if (PointerHandler* handler = entry.get()) handler->ForgetHover();
}

}  // namespace vorn::toolkit
