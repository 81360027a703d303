#include "toolkit/view/separator_controller.h"

#include <optional>

#include "graphics/color.h"
#include "graphics/paint.h"
#include "graphics/radial_gradient.h"
#include "toolkit/surface/offscreen_surface.h"

namespace vorn::toolkit {

CSeparatorController::CSeparatorController(CView* parent, int32_t style, bool vertical)
    : style_(style), vertical_(vertical) {
  CView* view = new CView(parent);
  view->SetHasContent(true);
  view->SetController(this);
  if (parent == nullptr) view->Release();  // unattached, the view lives as long as someone holds it
}

void CSeparatorController::SetStyle(int32_t style) {
  if (style == style_) return;
  style_ = style;
  if (CView* view = View()) view->SetRenderDirty();
}

void CSeparatorController::SetVertical(bool vertical) {
  if (vertical == vertical_) return;
  vertical_ = vertical;
  if (CView* view = View()) view->SetRenderDirty();
}

void CSeparatorController::Paint(COffscreenSurface& surface) {
  const CView* view = View();
  if (view == nullptr) return;
  const int32_t w = view->Width();
  const int32_t h = view->Height();
  const gfx::Argb color = view->ForegroundColor();
  gfx::Canvas& canvas = surface.Canvas();
  gfx::Paint paint;
  paint.color = color;
  paint.style = gfx::PaintStyle::kStroke;

  const auto style = SeparatorStyle(style_);
  if (style == SeparatorStyle::kEdgeLine) {
    if (vertical_) {
      canvas.DrawLine({float(w - 1), 0}, {float(w - 1), float(h)}, paint);
    } else {
      canvas.DrawLine({0, float(h - 1)}, {float(w), float(h - 1)}, paint);
    }
    return;
  }

  // The bars: a line through the middle as thick as the view, plain or fading.
  std::optional<gfx::RadialGradient> fade;
  switch (style) {
    case SeparatorStyle::kBar: break;
    case SeparatorStyle::kFadeToLeft:
      if (w > 0) fade.emplace(gfx::PointF{float(w), float(h / 2)}, float(w), color, gfx::kTransparent);
      break;
    case SeparatorStyle::kFadeToRight:
      if (w > 0) fade.emplace(gfx::PointF{0, float(h / 2)}, float(w), color, gfx::WithAlpha(color, 0));
      break;
    case SeparatorStyle::kFadeToBothEnds:
      if (w / 2 > 0) fade.emplace(gfx::PointF{float(w / 2), float(h / 2)}, float(w / 2), color, gfx::kTransparent);
      break;
    default: return;  // other styles draw nothing
  }
  const int32_t thickness = vertical_ ? w : h;
  if (thickness >= 0) paint.strokeWidth = float(thickness);
  paint.shader = fade;
  if (vertical_) {
    canvas.DrawLine({float(w / 2), 0}, {float(w / 2), float(h)}, paint);
  } else {
    canvas.DrawLine({0, float(h / 2)}, {float(w), float(h / 2)}, paint);
  }
}

}  // namespace vorn::toolkit
