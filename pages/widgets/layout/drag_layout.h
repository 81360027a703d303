// CDragLayout: what the two drag-and-drop layouts share. Every child added is made draggable; the
// child on top (the drag brings the one pressed to the front) is the dragged one, and the slot it
// came from is its home. While it moves it is held inside the container, and once it passes the
// middle of a neighbour the two exchange slots: the neighbour jumps into the home slot and the
// slot it left becomes the new home. The owning container drops the dragged child into its home
// when the pointer is released and reads the new order from the children's places.
#pragma once

#include <cstdint>

#include "pages/widgets/layout/layout_helper.h"
#include "toolkit/base/weak_ptr.h"

namespace vorn::toolkit {
class CView;
}

namespace vorn::pages {

class CDragLayout : public CLayoutHelper, public toolkit::WeakTarget {
 public:
  struct Point {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const Point&) const = default;
  };

  void ChildAdded(toolkit::CView& view, toolkit::CView& child) override;
  void ChildRemoved(toolkit::CView& view, toolkit::CView& child) override;

  // Puts the dragged child into the slot it took over last, else back into its home.
  void DropDragged();
  // Runs the checks a move of the dragged child asks for: the home first, then the limits and
  // exchanges on each axis. The children's listeners call it after every move or repaint.
  void CheckDrag();

  toolkit::CView* Dragged() const { return dragged_.get(); }
  Point Home() const { return home_; }
  bool Exchanged() const { return exchanged_; }
  // Children added so far (removals do not count down).
  int32_t ChildCount() const { return childCount_; }

 protected:
  enum class Axis : uint8_t { X, Y };
  // How the layout treats movement along an axis.
  enum class Movement : uint8_t {
    Held,       // the child stays at its home coordinate
    Limited,    // it stays inside the container, no exchange
    Exchanges,  // inside the container, exchanging with the neighbours it passes
  };

  ~CDragLayout() override = default;
  virtual Movement MovementOn(Axis axis) const = 0;
  // The free space kept at both ends of the axis.
  virtual int32_t EdgeMargin(Axis axis) const = 0;
  virtual void OnChildPrepared(toolkit::CView& /*child*/) {}

 private:
  class ChildListener;

  void CaptureHome();
  void CheckAxis(Axis axis);
  // True when an exchange happened (at most one a check).
  bool Exchange(Axis axis, bool forward, int32_t edge);
  void PlaceDragged(Point at);

  toolkit::WeakPtr<toolkit::CView> dragged_;
  toolkit::WeakPtr<toolkit::CView> container_;
  Point home_;
  Point swap_;
  bool captureHome_ = true;
  bool exchanged_ = false;
  int32_t childCount_ = 0;
};

}  // namespace vorn::pages
