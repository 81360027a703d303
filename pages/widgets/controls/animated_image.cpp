#include "pages/widgets/controls/animated_image.h"

#include "graphics/canvas.h"
#include "resources/picture_ids.h"
#include "toolkit/image/image_cache.h"
#include "toolkit/surface/offscreen_surface.h"

namespace vorn::pages {
namespace {

// The fan frames are played from the strip's last id down.
constexpr uint16_t kLastFastFrame = pictures::kFanSpinFast + CAnimatedImage::kFastFrames - 1;
constexpr uint16_t kLastSlowFrame = pictures::kFanSpinSlow + CAnimatedImage::kSlowFrames - 1;

struct SpeedMode {
  uint32_t periodMs;
  enum class Frames : uint8_t { Keep, Fast, Slow } frames;
};
constexpr SpeedMode kSpeedModes[] = {
    {33, SpeedMode::Frames::Fast}, {33, SpeedMode::Frames::Slow},  {33, SpeedMode::Frames::Keep},
    {33, SpeedMode::Frames::Keep}, {500, SpeedMode::Frames::Keep}, {62, SpeedMode::Frames::Keep},
};

}  // namespace

CAnimatedImage::CAnimatedImage(toolkit::CView* parent) : CControlBase(parent) {
  animation_.duration = kInitialPeriodMs;
  animation_.repeat = true;  // ends and starts again once a period while it runs
  listener_.owner = this;
  animation_.SetListener(&listener_);
}

void CAnimatedImage::SetSpeedMode(uint8_t mode) {
  if (mode >= std::size(kSpeedModes)) return;
  const SpeedMode& speed = kSpeedModes[mode];
  animation_.duration = speed.periodMs;
  if (speed.frames != SpeedMode::Frames::Keep) tenFrames_ = speed.frames == SpeedMode::Frames::Slow;
}

void CAnimatedImage::SetRunning(bool on) {
  ticks_ = 0;
  if (on) {
    animation_.Start();
  } else {
    angle_ = 0;
    animation_.SetRunning(false);
  }
  View()->SetRenderDirty();
}

void CAnimatedImage::Listener::OnEnd(toolkit::CAnimation&) {
  if (owner != nullptr) owner->Tick();
}

void CAnimatedImage::Tick() {
  ++ticks_;
  // The callback may change the fixed picture, and with it what this tick draws.
  if (frameCallback != nullptr) frameCallback(*this, ticks_);
  angle_ = static_cast<uint16_t>((angle_ + kAngleStep) % kFullTurn);
  frame_ = (frame_ + 1) % (tenFrames_ ? kSlowFrames : kFastFrames);
  View()->SetRenderDirty();
}

uint16_t CAnimatedImage::ShownPictureId() const {
  if (fixedPicture != 0) return fixedPicture;
  if (stillPicture != 0) return stillPicture;
  return static_cast<uint16_t>((tenFrames_ ? kLastSlowFrame : kLastFastFrame) - frame_);
}

void CAnimatedImage::Paint(toolkit::COffscreenSurface& surface) {
  CWidget::Paint(surface);
  const toolkit::CView& view = *View();
  toolkit::RefPtr<toolkit::CPicture> picture =
      toolkit::CImageCache::Instance().GetById(Picture(Look::Normal).file, ShownPictureId());
  if (!picture) return;
  const gfx::Bitmap& bitmap = picture->Bitmap();
  if (bitmap.width() <= 0 || bitmap.height() <= 0) return;
  gfx::Canvas& canvas = surface.Canvas();
  canvas.Save();
  if (fixedPicture != 0 && rotate) canvas.Rotate(float(angle_), float(view.Width() / 2), float(view.Height() / 2));
  canvas.DrawBitmapRect(bitmap, gfx::IRect{0, 0, bitmap.width(), bitmap.height()},
                        gfx::RectF{0, 0, float(view.Width()), float(view.Height())});
  canvas.Restore();
}

}  // namespace vorn::pages
