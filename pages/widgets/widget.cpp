#include "pages/widgets/widget.h"

#include <vector>

#include "graphics/paint.h"
#include "toolkit/surface/offscreen_surface.h"

namespace vorn::pages {
namespace {

// The live widgets: a view's controller is told apart as one of them without run-time type data.
std::vector<const CWidget*>& LiveWidgets() {
  static std::vector<const CWidget*> widgets;
  return widgets;
}

}  // namespace

CWidget* CWidget::Of(const toolkit::CView& view) {
  toolkit::CViewController* controller = view.Controller();
  if (controller == nullptr) return nullptr;
  for (const CWidget* widget : LiveWidgets()) {
    if (static_cast<const toolkit::CViewController*>(widget) == controller) return static_cast<CWidget*>(controller);
  }
  return nullptr;
}

CWidget::CWidget(toolkit::CView* parent) {
  LiveWidgets().push_back(this);
  auto* view = new toolkit::CView(parent);
  view->SetController(this);
  if (parent != nullptr) parent->NotifyChildAdded(view);
  mover_.SetView(view);
  resizer_.SetView(view);
  scroller_.Mover().SetView(view);
  scroller_.SetFlingView(view);
  content_ = new toolkit::CView(view);
  content_->SetClipChildren(true);
  content_->SetX(insetX_);
  content_->SetY(insetY_);
  view->SetHasContent(true);
}

// The fling's slot in the animation manager goes with the scroller's animation.
CWidget::~CWidget() { std::erase(LiveWidgets(), this); }

void CWidget::SetInsets(int32_t x, int32_t y) {
  insetX_ = x;
  insetY_ = y;
  if (content_ == nullptr) return;
  content_->SetX(x);
  content_->SetY(y);
  OnWidthChanged();
  OnHeightChanged();
}

void CWidget::Paint(toolkit::COffscreenSurface& surface) {
  const toolkit::CView* view = View();
  if (view == nullptr) return;
  const auto s = float(shadowSize_);
  const gfx::RectF box{s, s, float(view->Width()) - s, float(view->Height()) - s};
  gfx::Canvas& canvas = surface.Canvas();
  auto draw = [&](const gfx::Paint& paint) {
    if (radius_ > 0) {
      canvas.DrawRoundRect(box, float(radius_), float(radius_), paint);
    } else {
      canvas.DrawRect(box, paint);
    }
  };
  gfx::Paint paint;
  paint.antiAlias = true;
  if (view->DrawShadow()) {
    gfx::Paint shadow = paint;
    shadow.color = shadow_;
    const int32_t blur = shadowSize_ - 2;
    if (blur > 0) shadow.maskFilter.emplace(float(blur), gfx::BlurStyle::kOuter);
    draw(shadow);
  }
  if (view->DrawBorder()) {
    gfx::Paint outline = paint;
    outline.color = outline_;
    outline.style = gfx::PaintStyle::kStroke;
    outline.strokeWidth = 1;
    draw(outline);
  }
  if (view->DrawBackground()) {
    gfx::Paint fill = paint;
    fill.color = fill_;
    draw(fill);
  }
}

void CWidget::OnPress(const toolkit::PointerEvent& event) {
  if (moveEnabled_) {
    if (toolkit::CView* view = View()) view->BringToFront();
    mover_.DragPress();
  } else if (resizeEnabled_) {
    resizer_.ResizePress();
  } else if (scrollEnabled_) {
    scroller_.ScrollPress();
  } else {
    CViewController::OnPress(event);
  }
}

void CWidget::OnRelease(const toolkit::PointerEvent& event) {
  if (moveEnabled_) {
    mover_.DragRelease();
    // Containers that reorder dragged children finish the drop in their own release.
    CViewController::OnRelease(event);
  } else if (resizeEnabled_) {
    resizer_.ResizeRelease();
  } else if (scrollEnabled_) {
    scroller_.ScrollRelease();
  } else {
    CViewController::OnRelease(event);
  }
}

void CWidget::OnWidthChanged() {
  if (const toolkit::CView* view = View(); view != nullptr && content_ != nullptr) {
    content_->SetWidth(view->Width() - 2 * insetX_);
  }
}

void CWidget::OnHeightChanged() {
  if (const toolkit::CView* view = View(); view != nullptr && content_ != nullptr) {
    content_->SetHeight(view->Height() - 2 * insetY_);
  }
}

void CWidget::FitLabelWidth(toolkit::CView& label) {
  content_->SetWidth(View()->Width() - 2 * insetX_);
  if (!label.AutoWidth()) label.SetWidth(content_->Width());
}

void CWidget::FitLabelHeight(toolkit::CView& label) {
  content_->SetHeight(View()->Height() - 2 * insetY_);
  if (!label.AutoHeight()) label.SetHeight(content_->Height());
}

}  // namespace vorn::pages
