// The keyboard focus: the list of views that can take it, in registration order, and the one that
// has it. Each translated key goes to the focused view and then up its ancestors until one takes
// it; with nothing focused it goes to the window manager's key-fallback view. Pages register their
// controls through CApplication::BroadcastAddFocusable and move the focus with BroadcastSetFocus.
//
// Entries hold their views weakly: a view that dies leaves the list, and when it had the focus
// nothing has it any more.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/app/input_handlers.h"
#include "toolkit/base/weak_ptr.h"

namespace vorn::toolkit {

class CFocusManager final : public KeyHandler {
 public:
  CFocusManager();
  ~CFocusManager();
  CFocusManager(const CFocusManager&) = delete;
  CFocusManager& operator=(const CFocusManager&) = delete;

  void OnKey(uint32_t action) override;
  // A listed view only has its flag updated.
  void AddFocusable(CView* view, bool focusable) override;
  void FocusFirst() override;
  // The views' entries, one unbroken run of the list, take the given order in the run's place.
  void Reorder(std::span<CView* const> views) override;
  // New focusable entries for the views, in order, right after the anchor's.
  void InsertGroupAfter(CView* anchor, std::span<CView* const> views) override;
  // The views' entries, which follow the anchor's in that order, leave the list.
  void RemoveGroupAfter(CView* anchor, std::span<CView* const> views) override;
  // The focused view loses the focus (unless the application is quitting) and the list empties.
  void ClearFocusList() override;
  void RemoveFocusable(CView* view) override;
  void EnsureFocus() override;
  // Moves the focus to a listed, focusable view (again, when it has it already).
  void FocusView(CView* view) override;
  void DropFocus(CView* view) override;
  void FindFocus(FocusDirection direction, CView*& found) override;
  CView* FocusedView() const override;

  // The listed views that are alive, oldest first.
  std::vector<CView*> ListedViews() const;
  // Entries added by AddFocusable since the last clear.
  int32_t Count() const { return count_; }
  size_t Size() const { return entries_.size(); }
  int32_t HandlerSlot() const { return handlerSlot_; }

 private:
  struct Entry {
    bool focusable = true;
    WeakPtr<CView> view;
  };
  static constexpr size_t kNone = SIZE_MAX;

  // Drops the entries of views that died.
  void Prune();
  size_t Find(const CView* view) const;
  bool HasFocus() const { return focused_ != kNone; }
  // The nearest focusable entry from `from` on, stepping by `step` (+1 newer, -1 older).
  size_t NearestFocusable(size_t from, int step) const;

  // Oldest first.
  std::vector<Entry> entries_;
  size_t focused_ = kNone;
  int32_t count_ = 0;
  int32_t handlerSlot_;
};

}  // namespace vorn::toolkit
