#include "toolkit/view/view_controller.h"

#include <utility>

namespace vorn::toolkit {
namespace {

// A controller being destroyed counts this many references, so that guards taken while its
// destructor runs cannot bring it to zero a second time.
constexpr int32_t kDyingReferences = 1 << 30;

}  // namespace

void CViewController::Release() {
  if (--refCount_ != 0) return;
  refCount_ = kDyingReferences;
  delete this;
}

CViewController::~CViewController() {
  // Dying while still attached (an extra release by an owner): the view forgets it, without
  // handing back a reference that is already gone.
  if (CView* view = std::exchange(view_, nullptr); view != nullptr && view->Controller() == this) {
    view->SetController(nullptr);
  }
}

void CViewController::SetView(CView* view) {
  if (view_ != nullptr && view == nullptr) {
    view_ = nullptr;
    Release();
    return;
  }
  view_ = view;
}

void CViewController::ForgetView() { view_ = nullptr; }

void CViewController::Paint(COffscreenSurface& /*surface*/) {}
void CViewController::OnPointerMove(const PointerEvent& /*event*/) {}

// The pointer notifications the base class does not take go on to the parent view.
void CViewController::OnPress(const PointerEvent& event) {
  if (RefPtr<CView> parent{view_ != nullptr ? view_->Parent() : nullptr}) parent->PointerPress(event);
}

void CViewController::OnRelease(const PointerEvent& event) {
  if (RefPtr<CView> parent{view_ != nullptr ? view_->Parent() : nullptr}) parent->PointerRelease(event);
}

void CViewController::OnReleaseOutside(const PointerEvent& event) {
  if (RefPtr<CView> parent{view_ != nullptr ? view_->Parent() : nullptr}) parent->PointerReleaseOutside(event);
}

void CViewController::OnClick(const PointerEvent& event) {
  if (RefPtr<CView> parent{view_ != nullptr ? view_->Parent() : nullptr}) parent->PointerClick(event);
}

void CViewController::OnMiddleButton(const PointerEvent& event) {
  if (RefPtr<CView> parent{view_ != nullptr ? view_->Parent() : nullptr}) parent->PointerMiddle(event);
}

void CViewController::OnHover(const PointerEvent& event) {
  if (RefPtr<CView> parent{view_ != nullptr ? view_->Parent() : nullptr}) parent->PointerHover(event);
}

void CViewController::OnLeave(const PointerEvent& event) {
  if (RefPtr<CView> parent{view_ != nullptr ? view_->Parent() : nullptr}) parent->PointerLeave(event);
}

void CViewController::OnDrag(const PointerEvent& /*event*/) {}
bool CViewController::OnKey(uint32_t /*action*/) { return false; }
void CViewController::OnFocusGained() {}
void CViewController::OnFocusLost() {}
void CViewController::OnXChanged() {}
void CViewController::OnYChanged() {}
void CViewController::OnWidthChanged() {}
void CViewController::OnHeightChanged() {}
void CViewController::OnTimer(uint32_t /*timerId*/) {}
uint64_t CViewController::QueryA() { return 0; }
void CViewController::NotifyA() {}
uint64_t CViewController::QueryB() { return 0; }
void CViewController::NotifyB() {}
void CViewController::OnBroadcast(uint32_t /*value*/) {}
void CViewController::OnHighlightChanged() {}
void CViewController::OnMessage(uint32_t /*code*/) {}

bool CViewController::IsKindOf(const ClassIdentity* identity) const {
  return identity_ != nullptr && identity_ == identity;
}

}  // namespace vorn::toolkit
