// Drawing a view tree in two passes. The render pass repaints every dirty view that has content
// into its own cached surface (background, stretched picture, controller). The composite pass
// draws the cached surfaces of the views into the back buffer within the dirty rectangles, with
// alpha, rotation, clipping, colour matrix, subtree snapshots and the blurred backdrop.
//
// Each dirty rectangle is a clip in screen space: under a rotation the whole surface is drawn
// through it, so the rotated picture lands where the rectangle asks for it, and the rectangles
// are disjoint, so nothing is blended twice.
#include <algorithm>
#include <memory>
#include <new>

#include "graphics/color.h"
#include "graphics/paint.h"
#include "toolkit/compositor/window_manager.h"
#include "toolkit/surface/backdrop_blur.h"
#include "toolkit/surface/offscreen_surface.h"
#include "toolkit/view/view.h"
#include "toolkit/view/view_controller.h"

namespace vorn::toolkit {
namespace {

constexpr uint32_t kFullAlpha = 255;
constexpr int kAlphaShift = 24;
// Rotated boxes are widened by a pixel on every side for the edge pixels the sampler touches.
constexpr int32_t kRotatedMargin = 1;

gfx::RectF Moved(const gfx::RectF& r, float dx, float dy) { return {r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy}; }

gfx::RectF ToRectF(const gfx::IRect& r) { return {float(r.x0), float(r.y0), float(r.x1), float(r.y1)}; }

bool IsIdentity(const gfx::Matrix& m) { return m.IsTranslate() && m.tx == 0 && m.ty == 0; }

bool IsWhollyTransparent(const gfx::Bitmap& bitmap) {
  for (int32_t y = 0; y < bitmap.height(); ++y) {
    const uint32_t* row = bitmap.Row(y);
    if (std::any_of(row, row + bitmap.width(), [](uint32_t pixel) { return pixel != gfx::kTransparent; })) return false;
  }
  return true;
}

}  // namespace

// ---- Screen extents -----------------------------------------------------------------------------

gfx::Matrix CView::OwnRotation() const {
  if (rotation_ == 0) return {};
  return gfx::Matrix::Rotate(float(rotation_), float(absX_ + pivotX_), float(absY_ + pivotY_));
}

gfx::Matrix CView::ScreenTransform() const {
  gfx::Matrix m = OwnRotation();
  for (const CView* view = parent_; view != nullptr; view = view->parent_) {
    if (view->rotation_ != 0) m = view->OwnRotation() * m;
  }
  return m;
}

gfx::RectF CView::ExtentUnder(const gfx::Matrix& transform, bool withShadow) const {
  if (width_ <= 0 || height_ <= 0) return {};
  gfx::RectF r = Bounds();
  if (withShadow && shadow_) {
    const float grow = float(shadowSize_);
    r = {r.x0 - grow, r.y0 - grow, r.x1 + grow, r.y1 + grow};
  }
  if (IsIdentity(transform)) return r;
  return ToRectF(gfx::RoundOut(transform.MapBounds(r)).Outset(kRotatedMargin));
}

gfx::RectF CView::ScreenExtent() const { return ExtentUnder(ScreenTransform(), true); }

gfx::RectF CView::SubtreeExtentUnder(const gfx::Matrix& parentTransform) const {
  if (!visible_) return {};
  const gfx::Matrix transform = rotation_ != 0 ? parentTransform * OwnRotation() : parentTransform;
  gfx::RectF children{};
  for (const CView* child = firstChild_; child != nullptr; child = child->nextSibling_) {
    children = Union(children, child->SubtreeExtentUnder(transform));
  }
  if (clipChildren_) children = Intersection(children, ExtentUnder(transform, false));
  return Union(ExtentUnder(transform, true), children);
}

gfx::RectF CView::SubtreeExtent() const {
  gfx::RectF extent = SubtreeExtentUnder(parent_ != nullptr ? parent_->ScreenTransform() : gfx::Matrix{});
  for (const CView* view = parent_; view != nullptr && !extent.IsEmpty(); view = view->parent_) {
    if (view->clipChildren_) extent = Intersection(extent, view->ExtentUnder(view->ScreenTransform(), false));
  }
  return extent;
}

// ---- Render pass --------------------------------------------------------------------------------

void CView::RenderSubtree() {
  if (IsOffScreen()) return;
  if (renderDirty_ && hasContent_) RenderContent();
  // A controller's Paint may change the tree: the walk goes on from a child only while it is
  // still a child here.
  for (RefPtr<CView> child(firstChild_); child; child = child->parent_ == this ? child->nextSibling_ : nullptr) {
    child->RenderSubtree();
  }
}

bool CView::RenderContent() {
  if (width_ <= 0 || height_ <= 0) {
    renderDirty_ = false;
    return true;
  }
  if (!surface_) {
    auto made = COffscreenSurface::Create(width_, height_);
    if (!made.ok()) return false;  // stays dirty; tried again at the next render pass
    surface_ = std::move(*made);
  }
  surface_->Bitmap().SetOpaque(opaque_);
  if (!keepContents_) surface_->Clear();
  // Cleared before painting, so that a Paint that asks for another repaint keeps the view dirty.
  renderDirty_ = false;
  RefPtr<CView> hold(this);
  gfx::Canvas& canvas = surface_->Canvas();
  const int saved = canvas.Save();
  if (scale_ != 1.0f) canvas.Scale(scale_, scale_);
  if (backgroundColor_ != 0) canvas.DrawColor(backgroundColor_);
  if (stretchImage_ && image_ && !image_->Bitmap().empty()) {
    canvas.DrawBitmapRect(image_->Bitmap(), {0, 0, imageWidth_, imageHeight_}, {0, 0, float(width_), float(height_)});
  }
  if (RefPtr<CViewController> controller{controller_}) {
    controller->Paint(*surface_);
    if (!surface_) return false;  // the painter resized its own view
  }
  surface_->Canvas().RestoreToCount(saved);
  surfaceBlank_ = IsWhollyTransparent(surface_->Bitmap());
  InvalidateBounds();
  MarkSnapshotsStale();
  return true;
}

bool CView::IsOffScreen() {
  bool off = !visible_;
  if (!off) {
    const CView* root = CWindowManager::Exists() ? CWindowManager::Instance().Root() : nullptr;
    if (root == nullptr) return false;
    off = (absX_ < 0 && absX_ + width_ < 0) || (absY_ < 0 && absY_ + height_ < 0) || absX_ > root->width_ ||
          absY_ > root->height_;
  }
  if (off) DropCachedSurfaces();
  return off;
}

void CView::DropCachedSurfaces() {
  if (surface_) {
    renderDirty_ = true;
    surface_.reset();
  }
  snapshot_.reset();
  snapshotValid_ = false;
  for (CView* child = firstChild_; child != nullptr; child = child->nextSibling_) child->DropCachedSurfaces();
}

uint32_t* CView::PixelsForDrawing() {
  hasContent_ = true;
  surfaceBlank_ = false;  // the caller draws into the pixels after this
  if (!surface_) {
    auto made = COffscreenSurface::Create(width_, height_);
    if (!made.ok()) return nullptr;
    surface_ = std::move(*made);
    surface_->Bitmap().SetOpaque(opaque_);
  }
  return surface_->Pixels();
}

// ---- Composite pass -----------------------------------------------------------------------------

void CView::Composite(gfx::Canvas& canvas, std::span<const gfx::RectF> rects, const gfx::RectF& clip, float originX,
                      float originY) {
  CompositeTree(canvas, rects, clip, originX, originY, nullptr);
}

void CView::CompositeTree(gfx::Canvas& canvas, std::span<const gfx::RectF> rects, const gfx::RectF& clip, float originX,
                          float originY, const CView* alphaStop) {
  if (!visible_) return;
  CWindowManager& manager = CWindowManager::Instance();
  if (blurBackdrop_ && &canvas == manager.BackCanvas()) {
    // The window manager composites the whole screen while a frosted view is shown, so the back
    // buffer holds exactly what lies beneath this view.
    if (const CView* root = manager.Root()) BlurBackBuffer(manager.BackBuffer(), root->width_, root->height_);
  }
  const int saved = canvas.Save();
  if (rotation_ != 0) {
    canvas.Rotate(float(rotation_), float(absX_ + pivotX_) - originX, float(absY_ + pivotY_) - originY);
  }
  if (clipChildren_) canvas.ClipRect(Moved(Bounds(), -originX, -originY));
  if (cacheSubtree_) {
    if (!snapshotValid_) RebuildSnapshot();
    if (snapshot_) {
      DrawCached(canvas, *snapshot_, rects, clip, originX, originY, alphaStop, false);
    } else if (HasSurfaceToComposite()) {
      DrawCached(canvas, surface_->Bitmap(), rects, clip, originX, originY, alphaStop, useColorMatrix_);
    }
  } else {
    if (HasSurfaceToComposite())
      DrawCached(canvas, surface_->Bitmap(), rects, clip, originX, originY, alphaStop, useColorMatrix_);
    for (CView* child = firstChild_; child != nullptr; child = child->nextSibling_) {
      child->CompositeTree(canvas, rects, clip, originX, originY, alphaStop);
    }
  }
  canvas.RestoreToCount(saved);
}

// A blank surface still draws under an opaque view (as black) or through a colour matrix.
bool CView::HasSurfaceToComposite() const { return surface_ && (!surfaceBlank_ || opaque_ || useColorMatrix_); }

void CView::DrawCached(gfx::Canvas& canvas, const gfx::Bitmap& bitmap, std::span<const gfx::RectF> rects,
                       const gfx::RectF& clip, float originX, float originY, const CView* alphaStop,
                       bool withColorMatrix) {
  const uint32_t alpha = AlphaBelow(alphaStop);
  if (alpha == 0 || bitmap.empty()) return;
  const gfx::Matrix transform = canvas.matrix();
  const gfx::RectF placed{float(absX_) - originX, float(absY_) - originY,
                          float(absX_) - originX + float(bitmap.width()),
                          float(absY_) - originY + float(bitmap.height())};
  const gfx::RectF extent =
      Intersection(ToRectF(gfx::RoundOut(transform.MapBounds(placed))), Moved(clip, -originX, -originY));
  if (extent.IsEmpty()) return;

  gfx::Paint paint;
  const gfx::Paint* usePaint = nullptr;
  if (alpha != kFullAlpha || withColorMatrix) {
    paint.color = alpha << kAlphaShift;
    if (withColorMatrix) paint.colorFilter = gfx::ColorMatrix(colorMatrix_);
    usePaint = &paint;
  }
  for (const gfx::RectF& rect : rects) {
    const gfx::RectF part = Intersection(Moved(rect, -originX, -originY), extent);
    if (part.IsEmpty()) continue;
    if (transform.IsTranslate()) {
      // Unrotated: the part of the bitmap under the rectangle, copied straight.
      const gfx::RectF user = Moved(part, -transform.tx, -transform.ty);
      const gfx::IRect source{int32_t(user.x0 - placed.x0), int32_t(user.y0 - placed.y0), int32_t(user.x1 - placed.x0),
                              int32_t(user.y1 - placed.y0)};
      canvas.DrawBitmapRect(bitmap, source, user, usePaint);
      continue;
    }
    // Rotated: the whole bitmap, through the rectangle as a clip in screen space.
    const int inner = canvas.Save();
    canvas.SetMatrix({});
    canvas.ClipRect(part);
    canvas.SetMatrix(transform);
    canvas.DrawBitmap(bitmap, placed.x0, placed.y0, usePaint);
    canvas.RestoreToCount(inner);
  }
}

bool CView::RebuildSnapshot() {
  snapshot_.reset();
  snapshotValid_ = false;
  auto made = gfx::Bitmap::Create(width_, height_);
  if (!made.ok() || made->empty()) return false;
  snapshot_.reset(new (std::nothrow_t{}) gfx::Bitmap(std::move(*made)));
  if (!snapshot_) return false;
  std::unique_ptr<gfx::Canvas> canvas(new (std::nothrow_t{}) gfx::Canvas(*snapshot_));
  if (!canvas) {
    snapshot_.reset();
    return false;
  }
  if (surface_) canvas->DrawBitmap(surface_->Bitmap(), 0, 0);
  const gfx::RectF bounds = Bounds();
  const gfx::RectF whole[] = {bounds};
  for (CView* child = firstChild_; child != nullptr; child = child->nextSibling_) {
    child->CompositeTree(*canvas, whole, bounds, float(absX_), float(absY_), this);
  }
  snapshotValid_ = true;
  return true;
}

}  // namespace vorn::toolkit
