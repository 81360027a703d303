// A view: one node of the front end's view tree. Every element on the screen (the root, page
// containers, controls, labels, pictures, the pointer cursor) is a view with an optional controller
// that paints it and takes its events. A view owns its children, knows its position relative to
// an anchor and on the screen, carries what the compositor needs (alpha, colours, rotation, shadow,
// clipping, blurred backdrop, colour matrix, scale, picture), caches its rendering in a surface,
// and passes pointer, key, focus, timer and geometry events to its controller or up to its parent.
//
// Ownership: a view is reference counted and starts with one reference, its creator's. Attached to
// a parent, it is owned by the parent alone (a view made with a parent gives its own reference up).
// Handlers may drop the last other reference to a view while it dispatches: every dispatch holds a
// reference to the view and its controller for its duration.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "graphics/canvas.h"
#include "graphics/geometry.h"
#include "platform/base/bytes.h"
#include "platform/uefi/base.h"
#include "toolkit/base/ref_ptr.h"
#include "toolkit/base/weak_ptr.h"
#include "toolkit/image/picture.h"
#include "toolkit/view/view_layout.h"

namespace vorn::toolkit {

class COffscreenSurface;
class CViewController;

// Alignment of a view inside its parent.
enum class Align : int32_t { kStart = 0, kCenter = 1, kEnd = 2, kNone = 3 };

// A pointer event as a view or controller receives it: the position relative to the receiving
// view, the button flags and the view that was hit.
struct PointerEvent {
  int32_t x = 0;
  int32_t y = 0;
  uint32_t buttons = 0;
  CView* hit = nullptr;
};

class CView : public WeakTarget {
 public:
  static constexpr uint8_t kOpaqueAlpha = 255;
  static constexpr size_t kColorMatrixSize = 20;
  using ColorMatrixValues = std::array<float, kColorMatrixSize>;

  // Attached to the parent when there is one (and then owned by it), else owned by the caller.
  explicit CView(CView* parent = nullptr);
  CView(const CView&) = delete;
  CView& operator=(const CView&) = delete;

  // ---- Reference counting -------------------------------------------------------------------
  void AddRef() { ++refCount_; }
  // Destroys the view when the last reference goes.
  void Release();
  int32_t RefCount() const { return refCount_; }

  // ---- Tree -----------------------------------------------------------------------------------
  CView* Parent() const { return parent_; }
  // Stores the parent and anchors to it (or to its child anchor); does not link the view.
  void SetParent(CView* parent);
  CViewController* Controller() const { return controller_; }
  // Takes over the controller's view reference; the previous controller gets SetView(null).
  void SetController(CViewController* controller);

  // Appends the child on top and takes a reference to it.
  CView* AddChild(CView* child);
  // Tells the layout of a new child.
  void NotifyChildAdded(CView* child);
  // Unlinks the child, tells the layout, then releases the child (which may destroy it).
  void RemoveChild(CView* child);
  void BringChildToFront(CView* child);
  void BringToFront();
  void SendChildToBack(CView* child);
  void SendToBack();

  // Plain links; the setters change nothing else.
  CView* NextSibling() const { return nextSibling_; }
  void SetNextSibling(CView* view) { nextSibling_ = view; }
  CView* PrevSibling() const { return prevSibling_; }
  void SetPrevSibling(CView* view) { prevSibling_ = view; }
  CView* FirstChild() const { return firstChild_; }
  void SetFirstChild(CView* view) { firstChild_ = view; }
  CView* LastChild() const { return lastChild_; }
  void SetLastChild(CView* view) { lastChild_ = view; }

  CView* FindById(uint32_t id);
  // The nearest ancestor that clips its children, else the window manager's root.
  CView* ClipAncestor() const;

  // ---- Geometry -------------------------------------------------------------------------------
  int32_t AbsoluteX() const { return absX_; }
  int32_t AbsoluteY() const { return absY_; }
  int32_t DeltaX(const CView& other) const { return other.absX_ - absX_; }
  int32_t DeltaY(const CView& other) const { return other.absY_ - absY_; }
  // Own alpha times every ancestor's.
  uint32_t EffectiveAlpha() const;
  gfx::RectF Bounds() const;
  bool ContainsPoint(int32_t x, int32_t y) const;
  bool IsOnScreen() const;
  void KeepInsideClipAncestor();
  // The topmost visible view under the absolute point; with pointerViewsOnly, children that do not
  // take pointer events are looked through.
  CView* HitTest(int32_t x, int32_t y, bool pointerViewsOnly);
  void AutoSizeToChildren();
  void RequestRelayout(bool notify);
  void ChildLayoutChanged();
  CViewLayout* Layout() const { return layout_; }
  CViewLayout* SetLayout(CViewLayout* layout);

  // ---- Drawing and invalidation ---------------------------------------------------------------
  // The screen area this view covers must be composited again.
  void InvalidateBounds();
  // The view's content must be painted again.
  void SetRenderDirty();
  void MarkDirty();
  void InvalidateSnapshot() { snapshotValid_ = false; }
  bool IsRenderDirty() const { return renderDirty_; }
  // The render pass: repaints the dirty views of the subtree into their surfaces.
  void RenderSubtree();
  // The composite pass: draws the subtree into the canvas within the rectangles (absolute
  // coordinates, pairwise disjoint), minus the origin.
  void Composite(gfx::Canvas& canvas, std::span<const gfx::RectF> rects, const gfx::RectF& clip, float originX,
                 float originY);
  void DropCachedSurfaces();
  // True when the view cannot be seen; then its surfaces are dropped.
  bool IsOffScreen();
  COffscreenSurface* CachedSurface() const { return surface_.get(); }
  // For controls that write pixels themselves: the surface's pixels, made when missing; null
  // when memory ran out.
  uint32_t* PixelsForDrawing();
  // The screen area the view itself covers (shadow and every rotation above it included), in
  // whole pixels; empty for a view of no size.
  gfx::RectF ScreenExtent() const;
  // The area the view and its visible descendants cover, within the ancestors' clips.
  gfx::RectF SubtreeExtent() const;

  // ---- Listeners ------------------------------------------------------------------------------
  CViewListener* AddListener(CViewListener* listener, uint64_t mask);
  void RemoveListener(CViewListener* listener);
  void NotifyListeners(uint64_t event);
  size_t ListenerCapacity() const { return listeners_.size(); }
  size_t ListenerCount() const { return listenerCount_; }

  // ---- Controller calls -----------------------------------------------------------------------
  uint64_t QueryControllerA();
  uint64_t QueryControllerB();
  void NotifyControllerA();
  void NotifyControllerB();
  void NotifyFocusGained();
  void NotifyFocusLost();
  void BroadcastToSubtree(uint32_t value);
  void NotifyBroadcast(uint32_t value);
  // To the nearest ancestor (from the parent up) that has a controller.
  void BroadcastToNearestController(uint32_t value);
  // Delivers a message to the controller of the nearest ancestor (from the parent up) that has one.
  void SendMessage(uint32_t code);
  // The first focusable view from `start` on (backward: before), through linked views and children.
  CView* FindFocusableForward(CView* start);
  CView* FindFocusableBackward(CView* start);
  CView* LinkedView() const { return linkedView_.get(); }
  void SetLinkedView(CView* view) { linkedView_ = view; }
  void UpdateHighlight();

  // ---- Events ---------------------------------------------------------------------------------
  // True when consumed.
  bool KeyEvent(uint32_t action);
  void PointerMove(const PointerEvent& event);
  void PointerPress(const PointerEvent& event);
  void PointerRelease(const PointerEvent& event);
  void PointerClick(const PointerEvent& event);
  void PointerReleaseOutside(const PointerEvent& event);
  void PointerMiddle(const PointerEvent& event);
  void PointerDrag(const PointerEvent& event);
  void PointerHover(const PointerEvent& event);
  void PointerLeave(const PointerEvent& event);
  void Timer(uint32_t timerId);

  // ---- Picture --------------------------------------------------------------------------------
  // Shared with the image cache; a picture the cache replaces lives on while the view shows it.
  const gfx::Bitmap* Image() const { return image_ ? &image_->Bitmap() : nullptr; }
  CPicture* Picture() const { return image_.get(); }
  int32_t ImageWidth() const { return imageWidth_; }
  int32_t ImageHeight() const { return imageHeight_; }
  // Shows the picture (null for none) and repaints; the picture it shows already changes nothing.
  void SetImage(RefPtr<CPicture> picture);
  // Through the image cache: picture `id` of the picture file, or for kWholeFileId the
  // firmware-volume file named by the GUID; the cache's placeholder when it is missing.
  static constexpr uint16_t kWholeFileId = 0;
  void SetImageById(const efi::Guid& file, uint16_t id);
  // A picture of the view's own size from a copy of premultiplied pixels, kept in the image cache
  // under the key in place of what the key held.
  void SetImageFromPixels(Bytes pixels, const std::array<uint8_t, 16>& key);
  // A file-layer name ("file://...") through the image cache.
  void SetImagePath(std::string_view name);
  void SetColorMatrix(const ColorMatrixValues& values) { colorMatrix_ = values; }
  const ColorMatrixValues& ColorMatrix() const { return colorMatrix_; }

  // ---- Properties -----------------------------------------------------------------------------
  // A setter given the value the property already has changes nothing and repaints nothing.
  uint32_t Id() const { return id_; }
  void SetId(uint32_t id) { id_ = id; }
  int32_t X() const { return x_; }
  void SetX(int32_t x);
  int32_t Y() const { return y_; }
  void SetY(int32_t y);
  int32_t Width() const { return width_; }
  void SetWidth(int32_t width);
  int32_t Height() const { return height_; }
  void SetHeight(int32_t height);
  int32_t Rotation() const { return rotation_; }
  void SetRotation(int32_t degrees);
  int32_t PivotX() const { return pivotX_; }
  void SetPivotX(int32_t x);
  int32_t PivotY() const { return pivotY_; }
  void SetPivotY(int32_t y);
  uint8_t Alpha() const { return alpha_; }
  void SetAlpha(uint8_t alpha);
  uint32_t BackgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(uint32_t argb);
  uint32_t ForegroundColor() const { return foregroundColor_; }
  void SetForegroundColor(uint32_t argb);
  bool CacheSubtree() const { return cacheSubtree_; }
  void SetCacheSubtree(bool on);
  bool Focusable() const { return focusable_; }
  void SetFocusable(bool on) { focusable_ = on; }
  bool KeysToNextEntry() const { return keysToNextEntry_; }
  void SetKeysToNextEntry(bool on) { keysToNextEntry_ = on; }
  bool ClipChildren() const { return clipChildren_; }
  void SetClipChildren(bool on);
  bool UserFlagA() const { return userFlagA_; }
  void SetUserFlagA(bool on) { userFlagA_ = on; }
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool on) { tabStop_ = on; }
  bool DrawShadow() const { return drawShadow_; }
  void SetDrawShadow(bool on);
  bool DrawBackground() const { return drawBackground_; }
  void SetDrawBackground(bool on);
  bool DrawBorder() const { return drawBorder_; }
  void SetDrawBorder(bool on);
  Align HAlign() const { return hAlign_; }
  void SetHAlign(Align align);
  Align VAlign() const { return vAlign_; }
  void SetVAlign(Align align);
  bool Visible() const { return visible_; }
  void SetVisible(bool on);
  bool KeepParentAnchor() const { return keepParentAnchor_; }
  void SetKeepParentAnchor(bool on) { keepParentAnchor_ = on; }
  CView* ChildAnchor() const { return childAnchor_.get(); }
  void SetChildAnchor(CView* view) { childAnchor_ = view; }
  CView* Anchor() const { return anchor_.get(); }
  void SetAnchor(CView* anchor);
  bool Shadow() const { return shadow_; }
  void SetShadow(bool on);
  int32_t UserIntA() const { return userIntA_; }
  void SetUserIntA(int32_t value) { userIntA_ = value; }
  int32_t ShadowSize() const { return shadowSize_; }
  void SetShadowSize(int32_t pixels);
  int32_t HMargin() const { return hMargin_; }
  void SetHMargin(int32_t pixels) { hMargin_ = pixels; }
  int32_t VMargin() const { return vMargin_; }
  void SetVMargin(int32_t pixels) { vMargin_ = pixels; }
  float UserFloat() const { return userFloat_; }
  void SetUserFloat(float value);
  bool PointerEnabled() const { return pointerEnabled_; }
  void SetPointerEnabled(bool on) { pointerEnabled_ = on; }
  bool BlurBackdrop() const { return blurBackdrop_; }
  void SetBlurBackdrop(bool on) { blurBackdrop_ = on; }
  bool StretchImage() const { return stretchImage_; }
  void SetStretchImage(bool on);
  bool HasContent() const { return hasContent_; }
  void SetHasContent(bool on) { hasContent_ = on; }
  bool Opaque() const { return opaque_; }
  void SetOpaque(bool on) { opaque_ = on; }
  bool ExcludeFromLayout() const { return excludeFromLayout_; }
  void SetExcludeFromLayout(bool on) { excludeFromLayout_ = on; }
  bool UserFlagB() const { return userFlagB_; }
  void SetUserFlagB(bool on) { userFlagB_ = on; }
  int32_t AutoSizePadA() const { return autoSizePadA_; }
  void SetAutoSizePadA(int32_t pixels) { autoSizePadA_ = pixels; }
  int32_t AutoSizePadB() const { return autoSizePadB_; }
  void SetAutoSizePadB(int32_t pixels) { autoSizePadB_ = pixels; }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool on) { autoSize_ = on; }
  bool AutoWidth() const { return autoWidth_; }
  void SetAutoWidth(bool on) { autoWidth_ = on; }
  bool AutoHeight() const { return autoHeight_; }
  void SetAutoHeight(bool on) { autoHeight_ = on; }
  bool KeepInsideClip() const { return keepInsideClip_; }
  void SetKeepInsideClip(bool on) { keepInsideClip_ = on; }
  bool UseColorMatrix() const { return useColorMatrix_; }
  void SetUseColorMatrix(bool on) { useColorMatrix_ = on; }
  float Scale() const { return scale_; }
  void SetScale(float scale);
  bool KeepContents() const { return keepContents_; }
  void SetKeepContents(bool on) { keepContents_ = on; }
  CView* HighlightedView() const { return highlightedView_.get(); }
  void SetHighlightedView(CView* view) { highlightedView_ = view; }
  bool HighlightEnabled() const { return highlightEnabled_; }
  void SetHighlightEnabled(bool on) { highlightEnabled_ = on; }
  bool Highlighted() const { return highlighted_; }
  void SetHighlighted(bool on) { highlighted_ = on; }

 protected:
  // Views die through Release. A derived view's destructor may call Destroy itself.
  virtual ~CView();
  // Tears the view down: forgets weak references, drops the layout, releases the children, frees
  // the surfaces, leaves the parent (without releasing itself: it is dying already), releases the
  // controller and the listeners. Runs once; later calls do nothing.
  void Destroy();

 private:
  struct ListenerEntry {
    CViewListener* listener = nullptr;
    uint64_t mask = 0;
  };

  void Unlink(CView* child);
  void LinkLast(CView* child);
  void LinkFirst(CView* child);
  // False when the absolute position stayed the same.
  bool RecomputeAbsolute();
  void PropagateAbsolute();
  // The subtree's area is composited again: before and after a change that moves or hides it.
  void InvalidateSubtree();
  void MarkSnapshotsStale();
  void RelayoutNow();
  void Realign();
  void RealignSubtree();
  void RunDeferredLayout();
  enum class Axis : uint8_t { kHorizontal, kVertical };

  void SetPosition(Axis axis, int32_t value);
  void SetSize(Axis axis, int32_t value);
  void SetPainterHint(bool CView::*field, bool on);
  void Repaint();
  void SetFlagAndRepaint(bool CView::*field, bool on);
  // True when the view belongs to the tree the window manager shows.
  bool InScreenTree() const;
  void RequestRenderIfDirty();
  // Own alpha times the ancestors' below `stop` (all of them for null).
  uint32_t AlphaBelow(const CView* stop) const;
  void CompositeTree(gfx::Canvas& canvas, std::span<const gfx::RectF> rects, const gfx::RectF& clip, float originX,
                     float originY, const CView* alphaStop);
  bool HasSurfaceToComposite() const;
  void DrawCached(gfx::Canvas& canvas, const gfx::Bitmap& bitmap, std::span<const gfx::RectF> rects,
                  const gfx::RectF& clip, float originX, float originY, const CView* alphaStop, bool withColorMatrix);
  bool RenderContent();
  bool RebuildSnapshot();
  // This view's own rotation about its pivot.
  gfx::Matrix OwnRotation() const;
  // From this view's absolute coordinates to the screen: every rotation from here up.
  gfx::Matrix ScreenTransform() const;
  gfx::RectF ExtentUnder(const gfx::Matrix& transform, bool withShadow) const;
  gfx::RectF SubtreeExtentUnder(const gfx::Matrix& transform) const;
  static CView* FindFocusable(CView* start, bool forward, int depth, int& budget);

  CView* parent_ = nullptr;
  CView* firstChild_ = nullptr;
  CView* lastChild_ = nullptr;
  CView* nextSibling_ = nullptr;
  CView* prevSibling_ = nullptr;
  bool renderDirty_ = false;
  CViewController* controller_ = nullptr;
  std::unique_ptr<COffscreenSurface> surface_;
  // The last paint left the surface wholly transparent: a container that only groups its
  // children has nothing of its own to composite, however large it is.
  bool surfaceBlank_ = false;
  bool snapshotValid_ = false;
  std::unique_ptr<gfx::Bitmap> snapshot_;
  int32_t absX_ = 0;
  int32_t absY_ = 0;
  CViewLayout* layout_ = nullptr;
  WeakPtr<CView> linkedView_;
  uint32_t id_ = 0;
  int32_t x_ = 0;
  int32_t y_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t rotation_ = 0;
  int32_t pivotX_ = 0;
  int32_t pivotY_ = 0;
  uint8_t alpha_ = kOpaqueAlpha;
  uint32_t backgroundColor_ = 0;
  uint32_t foregroundColor_ = 0;
  bool cacheSubtree_ = false;
  bool focusable_ = false;
  bool keysToNextEntry_ = false;
  bool clipChildren_ = false;
  bool userFlagA_ = false;
  bool tabStop_ = false;
  bool drawShadow_ = false;
  bool drawBackground_ = true;
  bool drawBorder_ = true;
  Align hAlign_ = Align::kNone;
  Align vAlign_ = Align::kNone;
  bool visible_ = true;
  bool keepParentAnchor_ = false;
  WeakPtr<CView> childAnchor_;
  WeakPtr<CView> anchor_;
  bool shadow_ = false;
  int32_t userIntA_ = 0;
  int32_t shadowSize_ = 0;
  int32_t hMargin_ = 0;
  int32_t vMargin_ = 0;
  float userFloat_ = 0;
  bool pointerEnabled_ = false;
  bool blurBackdrop_ = false;
  bool stretchImage_ = false;
  bool hasContent_ = false;
  bool opaque_ = false;
  bool excludeFromLayout_ = false;
  bool userFlagB_ = false;
  int32_t autoSizePadA_ = 0;
  int32_t autoSizePadB_ = 0;
  bool autoSize_ = false;
  bool autoWidth_ = false;
  bool autoHeight_ = false;
  bool keepInsideClip_ = false;
  bool useColorMatrix_ = false;
  float scale_ = 1.0f;
  bool keepContents_ = false;
  WeakPtr<CView> highlightedView_;
  bool highlightEnabled_ = false;
  bool highlighted_ = false;
  std::vector<ListenerEntry> listeners_;
  size_t listenerCount_ = 0;
  RefPtr<CPicture> image_;
  int32_t imageWidth_ = 0;
  int32_t imageHeight_ = 0;
  ColorMatrixValues colorMatrix_{};
  int32_t refCount_ = 1;
  bool destroyed_ = false;
  // Set while the view waits in an open LayoutBatch.
  bool layoutDeferred_ = false;
  friend class LayoutBatch;
};

}  // namespace vorn::toolkit
