/*
 * Keeps two stacked views and animates between them: SetImageId hands the current picture down to
 * the previous view and loads the new one, then StartMoveAnimation records the geometry and starts
 * the animation. The listener passes each progress value to OnAnimationUpdate and the finish to
 * OnAnimationEnd, which leaves the current view opaque at its resting place. SetImageId must come
 * before StartMoveAnimation, or there is no older picture to replace.
 */
#include "pages/widgets/controls/movable_image_item.h"

#include "pages/widgets/controls/control_looks.h"

namespace vorn::pages {
namespace {

constexpr uint8_t kOpaque = 255;
constexpr uint8_t kTransparent = 0;

}  // namespace

// The previous view is made first, so the current one lies above it.
CMovableImageItem::CMovableImageItem(toolkit::CView* parent)
    : CControlBase(parent), previous_(new toolkit::CView(ContentView())), current_(new toolkit::CView(ContentView())) {
  animation_.duration = kChangeMs;
  animation_.easing = toolkit::EaseLinear;
  // The listener reaches the item through this plain pointer, so it is set before the animation
  // gets the listener.
  listener_.owner = this;
  animation_.SetListener(&listener_);
}

void CMovableImageItem::ShowNormalPicture(toolkit::CView& view) const {
  const PictureRef& picture = Picture(Look::Normal);
  if (picture.IsSet()) view.SetImageById(picture.file, picture.id);
}

void CMovableImageItem::SetImageId(uint16_t id) {
  PictureRef picture = Picture(Look::Normal);
  picture.id = id;
  SetNormalImage(picture);
  // Id 0 is stored as the normal picture, but both views keep what they show.
  if (id == 0) return;
  // The old picture must be handed down before the next line replaces it in the current view.
  previous_->SetImage(current_->Picture());
  current_->SetImageById(picture.file, id);
}

void CMovableImageItem::StartMoveAnimation() {
  // A running change is finished by hand first, because the geometry below is read from the
  // current view. Halfway through growing to 200 the view is 100 wide, and without this step 100
  // would become the new full width.
  if (animating_) {
    animation_.SetRunning(false);
    OnAnimationEnd();
  }
  ShowNormalPicture(*current_);
  current_->SetStretchImage(true);
  previous_->SetStretchImage(true);
  animating_ = true;
  if (transition_ == Transition::Move) {
    previous_->SetAlpha(kOpaque);
    endX_ = current_->X();
    endY_ = current_->Y();
    startX_ = endX_ + current_->Width();
    startY_ = endY_;
  } else {
    fullWidth_ = current_->Width();
    fullHeight_ = current_->Height();
  }
  animation_.Start();
}

void CMovableImageItem::OnAnimationUpdate(double t) {
  current_->SetAlpha(kOpaque);
  if (transition_ == Transition::Move) {
    // The previous picture fades as t goes from 0 to 1: at 0.5 its alpha is 255 - 127 = 128.
    previous_->SetAlpha(static_cast<uint8_t>(kOpaque - int32_t(kOpaque * t)));
    // With an end at 0 and a width of 200 the start is 200, so t = 0.25 gives -200 * 0.25 + 200 =
    // 150.
    current_->SetX(int32_t(double(endX_ - startX_) * t + startX_));
    current_->SetY(int32_t(double(endY_ - startY_) * t + startY_));
  } else {
    previous_->SetAlpha(kTransparent);
    current_->SetWidth(int32_t(fullWidth_ * t));
  }
}

void CMovableImageItem::OnAnimationEnd() {
  current_->SetAlpha(kOpaque);
  current_->SetStretchImage(true);
  previous_->SetAlpha(kTransparent);
  previous_->SetStretchImage(false);
  animating_ = false;
  // The exact final geometry is set here, so the result does not depend on the last progress value
  // delivered.
  if (transition_ == Transition::Grow) {
    current_->SetWidth(fullWidth_);
  } else {
    current_->SetX(endX_);
    current_->SetY(endY_);
  }
}

void CMovableImageItem::Listener::OnUpdate(toolkit::CAnimation& animation) {
  if (owner != nullptr) owner->OnAnimationUpdate(animation.Value());
}

void CMovableImageItem::Listener::OnEnd(toolkit::CAnimation&) {
  if (owner != nullptr) owner->OnAnimationEnd();
}

void CMovableImageItem::ApplyAttributes(const AttributeList& list) {
  CControlBase::ApplyAttributes(list);
  // The inner views draw the picture, so the control's own view must not draw it as well.
  View()->SetImage(nullptr);
  ShowNormalPicture(*current_);
  ShowNormalPicture(*previous_);
  current_->SetStretchImage(true);
  previous_->SetStretchImage(false);
  previous_->SetAlpha(kTransparent);
}

void CMovableImageItem::OnClick(const toolkit::PointerEvent&) {
  if (IgnoresPointer(*this)) return;
  // A click counts whether or not the picture takes the keyboard focus.
  ReportKey(PageEvent::Of(EventCode::Activate));
}

void CMovableImageItem::OnHover(const toolkit::PointerEvent& event) {
  if (IgnoresPointer(*this) || Hovered()) return;
  CControlBase::OnHover(event);
  ApplyStateColours();
}

void CMovableImageItem::OnLeave(const toolkit::PointerEvent& event) {
  if (IgnoresPointer(*this)) return;
  CControlBase::OnLeave(event);
  ApplyStateColours();
}

void CMovableImageItem::ApplyStateColours() {
  // A disabled or hovered item, or one without a normal picture, keeps the picture it shows.
  if (GetState() == ItemState::Disabled || Hovered() || !Picture(Look::Normal).IsSet()) return;
  ShowNormalPicture(*current_);
  current_->SetStretchImage(true);
}

void CMovableImageItem::SetState(ItemState state) {
  CControlBase::SetState(state);
  if (state != ItemState::Hidden) ApplyStateColours();
}

void CMovableImageItem::OnWidthChanged() {
  CWidget::OnWidthChanged();
  // Both views follow the content view, so that the two pictures cover the same area.
  current_->SetWidth(ContentView()->Width());
  previous_->SetWidth(ContentView()->Width());
}

void CMovableImageItem::OnHeightChanged() {
  CWidget::OnHeightChanged();
  current_->SetHeight(ContentView()->Height());
  previous_->SetHeight(ContentView()->Height());
}

}  // namespace vorn::pages
