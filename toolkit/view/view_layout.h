// The two kinds of object a view calls back besides its controller: the layout that arranges its
// children, and listeners that hear of its changes. Both are reference counted; the view holds
// one reference to each. Also the batch scope under which a tree is built without laying it out
// once per added child.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/base/weak_ptr.h"

namespace vorn::toolkit {

class CView;

class CViewLayout {
 public:
  virtual void Relayout(CView& view) = 0;
  // The child is attached and alive.
  virtual void ChildAdded(CView& view, CView& child) = 0;
  // Told before the child is released: it is unlinked but still alive.
  virtual void ChildRemoved(CView& view, CView& child) = 0;
  virtual void AddRef() = 0;
  virtual void Release() = 0;

 protected:
  ~CViewLayout() = default;
};

// Events a view tells its listeners; a listener hears an event when its mask shares a bit with
// the event's value (the values are bit masks as well as numbers, so 17 also reaches mask 1).
namespace view_event {
inline constexpr uint64_t kXChanged = 1;
inline constexpr uint64_t kYChanged = 2;
inline constexpr uint64_t kWidthChanged = 4;
inline constexpr uint64_t kHeightChanged = 8;
inline constexpr uint64_t kMarkedDirty = 16;
inline constexpr uint64_t kBroughtToFront = 17;
inline constexpr uint64_t kChildLayoutChanged = 18;
}  // namespace view_event

class CViewListener {
 public:
  virtual void AddRef() = 0;
  virtual void Release() = 0;
  virtual void Changed() = 0;

 protected:
  ~CViewListener() = default;
};

// While a batch is open, a view whose children changed is laid out once when the outermost batch
// closes, not at every change: building a list of n rows lays it out once, not n times. Views that
// die meanwhile are skipped.
class LayoutBatch {
 public:
  LayoutBatch();
  ~LayoutBatch();
  LayoutBatch(const LayoutBatch&) = delete;
  LayoutBatch& operator=(const LayoutBatch&) = delete;

  static bool Open() { return depth_ > 0; }
  // Records the view for the batch's end; false when no batch is open.
  static bool Defer(CView& view);

 private:
  static void Finish();

  static inline int depth_ = 0;
  static inline std::vector<WeakPtr<CView>> pending_;
};

}  // namespace vorn::toolkit
