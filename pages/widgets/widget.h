// CWidget: the controller every control of the graphical front end derives from. It owns a view
// under a given parent and a content view inside it at an inset, paints the view as a rounded box
// (optional blurred shadow, a 1-pixel outline, a fill), and can make the view follow the pointer,
// be resized by it, or scroll its contents by dragging.
#pragma once

#include <cstdint>

#include "toolkit/input/drag_mover.h"
#include "toolkit/input/drag_resizer.h"
#include "toolkit/input/drag_scroller.h"
#include "toolkit/view/view.h"
#include "toolkit/view/view_controller.h"

namespace vorn::pages {

class CWidget : public toolkit::CViewController {
 public:
  explicit CWidget(toolkit::CView* parent);
  // The widget that controls the view, when its controller is one (null otherwise).
  static CWidget* Of(const toolkit::CView& view);

  void Paint(toolkit::COffscreenSurface& surface) override;
  void OnPress(const toolkit::PointerEvent& event) override;
  void OnRelease(const toolkit::PointerEvent& event) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;

  toolkit::CView* ContentView() const { return content_; }
  const toolkit::CDragMover& MoveBehaviour() const { return mover_; }
  toolkit::CDragMover& MoveBehaviour() { return mover_; }

  // The box.
  void SetInsets(int32_t x, int32_t y);
  int32_t InsetX() const { return insetX_; }
  int32_t InsetY() const { return insetY_; }
  uint32_t FillColour() const { return fill_; }
  void SetFillColour(uint32_t argb) { fill_ = argb; }
  uint32_t OutlineColour() const { return outline_; }
  void SetOutlineColour(uint32_t argb) { outline_ = argb; }
  void SetShadowColour(uint32_t argb) { shadow_ = argb; }
  void SetCornerRadius(int32_t radius) { radius_ = radius; }
  void SetShadowSize(int32_t size) { shadowSize_ = size; }
  int32_t ShadowSize() const { return shadowSize_; }

  void EnableMove(bool on) { moveEnabled_ = on; }
  bool MoveEnabled() const { return moveEnabled_; }
  void EnableResize(bool on) { resizeEnabled_ = on; }
  bool ResizeEnabled() const { return resizeEnabled_; }
  void EnableScroll(bool on) { scrollEnabled_ = on; }
  bool ScrollEnabled() const { return scrollEnabled_; }

 protected:
  ~CWidget() override;
  // For a control whose content is one label: the content box follows the widget less its insets,
  // and the label follows the content box unless it sizes itself to its text.
  void FitLabelWidth(toolkit::CView& label);
  void FitLabelHeight(toolkit::CView& label);

 private:
  int32_t insetX_ = 30;
  int32_t insetY_ = 30;
  uint32_t fill_ = 0x80FFFFFF;
  uint32_t outline_ = 0xFF404040;
  uint32_t shadow_ = 0xFF000000;
  int32_t radius_ = 5;
  int32_t shadowSize_ = 10;
  bool moveEnabled_ = false;
  bool resizeEnabled_ = false;
  bool scrollEnabled_ = false;
  toolkit::CDragMover mover_;
  toolkit::CDragResizer resizer_;
  toolkit::CDragScroller scroller_;
  toolkit::CView* content_ = nullptr;  // a child of the view, which owns it
};

}  // namespace vorn::pages
