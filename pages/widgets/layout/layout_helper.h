// CLayoutHelper: what a container hangs on one of its views to place that view's children. The
// view calls it when a child is added or removed and when sizes change; the helper sets the
// children's X and Y. Every helper offers the same operations and leaves those it does not use
// as no-ops. The helper remembers its children in the order they were added (the item array),
// so that a container can restore that order after children were moved (ApplyItemOrder).
//
// Ownership: made with one reference (its creator's); the view takes another when the helper is
// set as its layout, and the creator then releases its own and keeps a plain pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolkit/base/weak_ptr.h"
#include "toolkit/view/view_layout.h"

namespace vorn::pages {

class CLayoutHelper : public toolkit::CViewLayout {
 public:
  // The item array grows in steps of this many entries.
  static constexpr size_t kItemGrowth = 200;

  CLayoutHelper();
  // The helper laying out the view, when its layout is one.
  static CLayoutHelper* Of(const toolkit::CView& view);
  CLayoutHelper(const CLayoutHelper&) = delete;
  CLayoutHelper& operator=(const CLayoutHelper&) = delete;

  // ---- The view's calls -----------------------------------------------------------------------
  void Relayout(toolkit::CView& view) final { Layout(view); }
  void ChildAdded(toolkit::CView& view, toolkit::CView& child) override;
  void ChildRemoved(toolkit::CView& view, toolkit::CView& child) override;
  void AddRef() final { ++references_; }
  void Release() final;

  virtual void Layout(toolkit::CView& view) = 0;

  // ---- Parameters: stored only; the owner lays out afterwards -----------------------------------
  virtual void SetMarginX(int32_t) {}
  virtual void SetMarginY(int32_t) {}
  virtual void SetGapX(int32_t) {}
  virtual void SetGapY(int32_t) {}
  virtual void SetVertical(bool) {}
  virtual void SetStart(int32_t) {}
  virtual void SetSpacing(int32_t) {}

  // ---- The item array ---------------------------------------------------------------------------
  // Records the child after those recorded before.
  virtual void AppendItem(toolkit::CView& child);
  // Relinks the view's children in the recorded order (children no longer there are passed over;
  // children never recorded keep their order after the recorded ones), then lays out.
  virtual void ApplyItemOrder(toolkit::CView& view);
  size_t ItemCount() const { return items_.size(); }
  size_t ItemCapacity() const { return capacity_; }
  toolkit::CView* ItemAt(size_t index) const { return items_[index].get(); }

  // The height of the content after the last layout, for the helpers that measure it (-1 before).
  int32_t Extent() const { return extent_; }

 protected:
  virtual ~CLayoutHelper();
  void SetExtent(int32_t extent) { extent_ = extent; }

 private:
  // Entries are only appended; a child that died reads null and is never relinked.
  std::vector<toolkit::WeakPtr<toolkit::CView>> items_;
  size_t capacity_ = kItemGrowth;
  int32_t extent_ = -1;
  int32_t references_ = 1;
};

// The content's height from its children's top and bottom edges and the vertical margin: 0 when
// they coincide.
int32_t ContentExtent(int32_t top, int32_t bottom, int32_t marginY);

}  // namespace vorn::pages
