// The compositor of the front end. It holds the root of the view tree, a back buffer of the
// screen's size and the dirty rectangles. Views report changes (InvalidateView: repaint the view;
// InvalidateBounds: composite an area again); the window manager raises the main loop's render
// and composite requests, and when the loop serves them it runs the render pass and the composite
// pass over the tree and sends only the dirty rectangles to the screen.
//
// It also holds three views other parts reach through it: the pointer cursor, the tooltip, and
// the key-fallback view that receives keys when nothing has the focus. All are held weakly.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/bitmap.h"
#include "graphics/canvas.h"
#include "toolkit/base/singleton.h"
#include "toolkit/base/weak_ptr.h"
#include "toolkit/compositor/dirty_region.h"
#include "toolkit/view/main_loop.h"

namespace vorn::toolkit {

class CView;

class CWindowManager final : public NotifyHandler, public Singleton<CWindowManager> {
 public:
  // Notify arguments the front end registers the window manager with.
  static constexpr uint32_t kRenderArgument = 0;
  static constexpr uint32_t kCompositeArgument = 1;

  // The last composited screen, for screen captures.
  struct Frame {
    const uint32_t* pixels;
    uint32_t rowBytes;
    uint32_t rows;
  };

  // The root (a view of the screen's size without parent) becomes the screen: the screen
  // rectangle is its bounds and the back buffer its size. False when the back buffer cannot be
  // made; the window manager then has no root.
  bool SetRoot(CView* root);
  CView* Root() const { return root_.get(); }
  const gfx::RectF& ScreenRect() const { return screenRect_; }
  CView* Cursor() const { return cursor_.get(); }
  void SetCursor(CView* view) { cursor_ = view; }
  CView* Tooltip() const { return tooltip_.get(); }
  void SetTooltip(CView* view) { tooltip_ = view; }
  CView* KeyFallback() const { return keyFallback_.get(); }
  void SetKeyFallback(CView* view) { keyFallback_ = view; }
  void SetNotifySlots(int32_t render, int32_t composite) {
    renderNotifySlot_ = render;
    compositeNotifySlot_ = composite;
  }

  // The view's content must be painted again: marks it dirty and asks for a render pass.
  void InvalidateView(CView& view);
  // The screen area of the view must be composited again.
  void InvalidateBounds(const CView& view);
  // An area of the screen (absolute coordinates) must be composited again.
  void InvalidateArea(const gfx::RectF& area);
  void InvalidateScreen();

  // Serves the main loop's requests: the render pass, then the composite pass and the flush.
  void OnEvent(NotifyKind kind, uint32_t argument) override;
  void Render();
  void CompositeAndFlush();

  bool RenderPending() const { return renderPending_; }
  bool CompositePending() const { return compositePending_; }
  const DirtyRegion& Dirty() const { return dirty_; }
  gfx::Bitmap& BackBuffer() { return backBuffer_; }
  gfx::Canvas* BackCanvas() { return canvas_.get(); }
  Frame ComposedFrame() const;

 private:
  friend class Singleton<CWindowManager>;
  CWindowManager() = default;
  ~CWindowManager() = default;

  void RaiseComposite();
  // A frosted view needs everything under it drawn again before it blurs the back buffer.
  bool TreeHasVisibleBackdrop() const;

  bool compositePending_ = false;
  bool renderPending_ = false;
  int32_t renderNotifySlot_ = MainLoop::kNoSlot;
  int32_t compositeNotifySlot_ = MainLoop::kNoSlot;
  WeakPtr<CView> root_;
  WeakPtr<CView> cursor_;
  WeakPtr<CView> tooltip_;
  WeakPtr<CView> keyFallback_;
  gfx::Bitmap backBuffer_;
  std::unique_ptr<gfx::Canvas> canvas_;
  DirtyRegion dirty_;
  gfx::RectF screenRect_{};
};

}  // namespace vorn::toolkit
