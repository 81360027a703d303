#include "pages/widgets/controls/external_image_panel.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/services/firmware.h"
#include "toolkit/compositor/screen_surface.h"
#include "toolkit/image/image_cache.h"

namespace vorn::pages {
namespace {

constexpr size_t kBytesPerPixel = 4;
constexpr uint32_t kPlaceReserved = 0;
// An overlay larger than this on either side is not believed (the screen's size is the cap once
// the front end knows it).
constexpr uint32_t kLargestSide = 4096;

std::array<uint8_t, 16> OverlayPictureKey() { return toolkit::CImageCache::KeyOf(efi::kPointerOverlayProtocolGuid); }

}  // namespace

CExternalImagePanel::CExternalImagePanel(toolkit::CView* parent)
    : CControlBase(parent), content_(new toolkit::CView(ContentView())) {
  toolkit::CView& view = *View();
  view.SetBackgroundColor(kFrameColour);
  view.SetFocusable(true);
  view.SetPointerEnabled(true);
  content_->SetBackgroundColor(kContentColour);
  content_->SetFocusable(true);
  content_->SetPointerEnabled(true);
}

CExternalImagePanel::Rect CExternalImagePanel::OverlayRect() const {
  Rect rect;
  if (overlay_ == nullptr) return rect;
  overlay_->GetPosition(overlay_, kPlaceReserved, &rect.y, &rect.x);
  overlay_->GetSize(overlay_, &rect.width, &rect.height);
  const toolkit::CScreenSurface& screen = toolkit::CScreenSurface::Instance();
  const uint32_t widest = screen.ScreenWidth() != 0 ? screen.ScreenWidth() : kLargestSide;
  const uint32_t tallest = screen.ScreenHeight() != 0 ? screen.ScreenHeight() : kLargestSide;
  if (rect.width > widest || rect.height > tallest) rect.width = rect.height = 0;
  return rect;
}

void CExternalImagePanel::PlaceOver(const Rect& overlay) {
  if (overlay.height != 0) topBand_ = int32_t(overlay.height / kTopBandShare);
  toolkit::CView& view = *View();
  const int32_t padX = InsetX();
  const int32_t padY = InsetY();
  view.SetX(int32_t(overlay.x) - padX - kFrameWidth);
  view.SetY(int32_t(overlay.y) - padY - topBand_);
  view.SetWidth(int32_t(overlay.width) + 2 * padX + 2 * kFrameWidth);
  view.SetHeight(int32_t(overlay.height) + topBand_ + 2 * padY + kFrameWidth);
  OnXChanged();
  OnYChanged();
  OnHeightChanged();  // the top band may have changed with the same height
}

void CExternalImagePanel::Update(bool fetch, Bytes pixels) {
  const Rect overlay = OverlayRect();
  PlaceOver(overlay);
  if (fetch) {
    ShowFetchedPicture(overlay);
    return;
  }
  ShowPixels(pixels);
}

// The overlay's pixels leave their fourth byte unused: the picture is opaque.
void CExternalImagePanel::ShowPixels(Bytes pixels) {
  constexpr uint32_t kOpaque = 0xFF000000;
  const size_t count = size_t(std::max(content_->Width(), 0)) * size_t(std::max(content_->Height(), 0));
  if (count == 0 || pixels.size() / kBytesPerPixel < count) return;
  auto copy = fw::PoolNew<uint32_t>(count * kBytesPerPixel, false);
  if (!copy) return;
  uint32_t* out = copy->get();
  for (size_t i = 0; i < count; ++i) {
    uint32_t pixel = 0;
    memcpy(&pixel, pixels.data() + i * kBytesPerPixel, kBytesPerPixel);
    out[i] = pixel | kOpaque;
  }
  content_->SetStretchImage(true);
  content_->SetImageFromPixels(Bytes(reinterpret_cast<const uint8_t*>(out), count * kBytesPerPixel),
                               OverlayPictureKey());
}

void CExternalImagePanel::ShowFetchedPicture(const Rect& overlay) {
  if (overlay_ == nullptr || overlay.width == 0 || overlay.height == 0) return;
  const size_t bytes = size_t(overlay.width) * overlay.height * kBytesPerPixel;
  auto ours = fw::PoolNew<uint32_t>(bytes);
  if (!ours) return;
  uint32_t* pixels = ours->get();
  overlay_->GetPicture(overlay_, &pixels);
  // The overlay may hand back a buffer of its own in place of ours: that one is shown and freed,
  // and ours goes all the same.
  const fw::PoolPtr<uint32_t> theirs(pixels != ours->get() ? pixels : nullptr);
  if (pixels == nullptr) pixels = ours->get();
  ShowPixels(Bytes(reinterpret_cast<const uint8_t*>(pixels), bytes));
}

void CExternalImagePanel::OnHover(const toolkit::PointerEvent& event) { overFrame_ = event.hit == View(); }

void CExternalImagePanel::OnLeave(const toolkit::PointerEvent& event) { overFrame_ = event.hit != View(); }

void CExternalImagePanel::OnPress(const toolkit::PointerEvent& event) {
  EnableMove(overFrame_);
  CWidget::OnPress(event);
}

void CExternalImagePanel::OnRelease(const toolkit::PointerEvent& event) {
  CWidget::OnRelease(event);
  KeepOnScreen();
  overFrame_ = false;
  EnableMove(false);
}

void CExternalImagePanel::KeepOnScreen() {
  toolkit::CView& view = *View();
  int32_t x = view.AbsoluteX();
  int32_t y = view.AbsoluteY();
  const toolkit::CScreenSurface& screen = toolkit::CScreenSurface::Instance();
  const auto screenWidth = int32_t(screen.ScreenWidth());
  const auto screenHeight = int32_t(screen.ScreenHeight());
  if (screenWidth != 0 && screenHeight != 0) {
    if (x < 0) {
      x = 0;
    } else if (x + view.Width() > screenWidth) {
      x = screenWidth - view.Width();
    }
    if (y < 0) {
      y = 0;
    } else if (y + view.Height() > screenHeight) {
      y = screenHeight - view.Height();
    }
  }
  view.SetX(x);
  view.SetY(y);
  if (overlay_ == nullptr) return;
  const toolkit::CView& inner = *ContentView();
  overlay_->SetPosition(overlay_, kPlaceReserved, uint32_t(inner.AbsoluteY() + topBand_),
                        uint32_t(inner.AbsoluteX() + kFrameWidth));
}

// The content view lies in the inner view, inside the frame and below the top band.
void CExternalImagePanel::OnXChanged() { content_->SetX(kFrameWidth); }
void CExternalImagePanel::OnYChanged() { content_->SetY(topBand_); }

void CExternalImagePanel::OnWidthChanged() {
  CWidget::OnWidthChanged();
  content_->SetWidth(ContentView()->Width() - 2 * kFrameWidth);
}

void CExternalImagePanel::OnHeightChanged() {
  CWidget::OnHeightChanged();
  content_->SetHeight(ContentView()->Height() - topBand_ - kFrameWidth);
}

}  // namespace vorn::pages
