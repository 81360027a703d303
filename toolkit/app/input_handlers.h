// The two kinds of input handler the application feeds: key handlers (the focus managers) get
// every key as an action code, pointer handlers (the pointer dispatcher, and drag helpers while a
// drag lasts) get every pointer transition. Both are held weakly by the application, so a handler
// that dies without unregistering is only forgotten.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "toolkit/base/weak_ptr.h"

namespace vorn::toolkit {

class CView;

// Directions of KeyHandler::FindFocus.
enum class FocusDirection : uint32_t {
  kPrevious = 1,  // nearest focusable entry registered before the focused one
  kNext = 2,      // nearest focusable entry registered after the focused one
  kOldest = 3,    // the first entry, focusable or not
  kNewest = 4,    // the last entry, focusable or not
  kNewestFocusable = 5,
  kOldestFocusable = 6,
  kFocused = 7,
};

class KeyHandler : public WeakTarget {
 public:
  // Groups of views handed to InsertGroupAfter and RemoveGroupAfter hold at most this many;
  // Reorder takes a group of any size.
  static constexpr size_t kMaxGroup = 20;

  virtual void OnKey(uint32_t action) = 0;
  virtual void AddFocusable(CView* view, bool focusable) = 0;
  virtual void FocusFirst() = 0;
  virtual void Reorder(std::span<CView* const> views) = 0;
  virtual void InsertGroupAfter(CView* anchor, std::span<CView* const> views) = 0;
  virtual void RemoveGroupAfter(CView* anchor, std::span<CView* const> views) = 0;
  virtual void ClearFocusList() = 0;
  // The view's entry leaves the list (the view loses the focus first when it has it).
  virtual void RemoveFocusable(CView* /*view*/) {}
  virtual void EnsureFocus() = 0;
  virtual void FocusView(CView* view) = 0;
  virtual void DropFocus(CView* view) = 0;
  // Writes the view found, leaving `found` as it was when there is none.
  virtual void FindFocus(FocusDirection direction, CView*& found) = 0;
  virtual CView* FocusedView() const = 0;

 protected:
  ~KeyHandler() = default;
};

// Positions are in screen pixels; flags are 0 from the application.
class PointerHandler : public WeakTarget {
 public:
  virtual void OnPointerMove(int32_t, int32_t, uint32_t) {}
  virtual void OnLeftPress(int32_t, int32_t, uint32_t) {}
  virtual void OnLeftRelease(int32_t, int32_t, uint32_t) {}
  virtual void OnRightPress(int32_t, int32_t, uint32_t) {}
  virtual void OnRightRelease(int32_t, int32_t, uint32_t) {}
  virtual void OnMiddle(int32_t, int32_t, uint32_t) {}
  virtual void ForgetHover() {}

 protected:
  ~PointerHandler() = default;
};

}  // namespace vorn::toolkit
