#include "pages/widgets/containers/page_container.h"

#include "pages/tree/page_walks.h"
#include "pages/widgets/focus_trail.h"
#include "pages/widgets/widget_messages.h"
#include "toolkit/app/application.h"
#include "toolkit/view/default_view_controller.h"

namespace vorn::pages {
namespace {

enum class Key : uint32_t { Left = 1, Right = 2, Up = 3, Down = 4, Tab = 7, Home = 18, End = 19 };

void Focus(toolkit::CView* view) {
  if (view != nullptr) toolkit::CApplication::Instance().BroadcastSetFocus(view);
}

bool IsBackward(uint32_t code) {
  return code == Code(WidgetMessage::NavigateLeft) || code == Code(WidgetMessage::NavigateUp);
}
bool IsForward(uint32_t code) {
  return code == Code(WidgetMessage::NavigateRight) || code == Code(WidgetMessage::NavigateDown);
}

}  // namespace

CPageContainer::CPageContainer(toolkit::CView* parent) : CControlBase(parent) {
  SetClassIdentity(&kPageContainerIdentity);
  timer_.owner = this;
  slideListener_.owner = this;
  slide_.duration = kSlideMs;
  slide_.SetListener(&slideListener_);
}

CPageContainer::~CPageContainer() {
  // A page released while it slides must not leave the screen marked as moving: the live values
  // and the one-of popups wait for that mark to clear.
  if (slide_.Running()) SetPageTransitionIdle(true);
  if (HasTickTimer() && toolkit::CViewTimerService::Exists()) {
    toolkit::CViewTimerService::Instance().RemoveTimer(tickTimer_);
  }
}

void CPageContainer::ApplyAttributes(const AttributeList& list) {
  CControlBase::ApplyAttributes(list);
  for (const AttributeRecord& record : list) {
    if (record.id == kNavigationMode) {
      mode_ = record.U8();
    } else if (record.id == kTickPeriod) {
      // One periodic timer to a container: a new period replaces the old one.
      toolkit::CViewTimerService& timers = toolkit::CViewTimerService::Instance();
      if (HasTickTimer()) timers.RemoveTimer(tickTimer_);
      tickTimer_ = timers.AddCallback(timer_, record.U8());
    } else if (record.id == kClipChildren) {
      View()->SetClipChildren(true);
    }
  }
}

void CPageContainer::RaiseTick() { Report(PageEvent::Of(EventCode::Tick)); }

void CPageContainer::OnTimer(uint32_t /*timerId*/) { RaiseTick(); }

bool CPageContainer::OfferKey(uint32_t action) {
  if (!CanReport()) return false;
  bool handled = false;
  ReportKey(PageEvent{.code = action, .handled = &handled});
  return handled;
}

bool CPageContainer::OnKey(uint32_t action) {
  toolkit::CApplication& app = toolkit::CApplication::Instance();
  switch (Key{action}) {
    case Key::Left:
    case Key::Up:
      if (toolkit::CView* found = BroadcastMoveFocus(FocusMove::Previous)) {
        Focus(found);
        return true;
      }
      if (toolkit::CView* found = BroadcastMoveFocus(FocusMove::Last)) {
        Focus(found);
        return true;
      }
      break;
    case Key::Right:
    case Key::Down:
    case Key::Tab:
      if (toolkit::CView* found = BroadcastMoveFocus(FocusMove::Next)) {
        Focus(found);
        return true;
      }
      if (toolkit::CView* found = BroadcastMoveFocus(FocusMove::First)) {
        Focus(found);
        return true;
      }
      break;
    case Key::Home: app.BroadcastFocusFirst(); return true;
    case Key::End:
      if (toolkit::RefPtr<toolkit::CView> last = BroadcastMoveFocus(FocusMove::LastEnabled)) {
        Focus(last.get());
        // A list between the entry and this container scrolls to its end. The offer stops here:
        // this container (and any above it) would only take the key again, without end.
        for (toolkit::RefPtr<toolkit::CView> at = last->Parent(); at && at.get() != View(); at = at->Parent()) {
          if (at->Controller() != nullptr && at->KeyEvent(action)) break;
        }
        return true;
      }
      break;
  }
  return OfferKey(action);
}

bool CPageContainer::UnderScreenRoot() const {
  const toolkit::CView* view = View();
  const toolkit::CDefaultViewController& screen = toolkit::CDefaultViewController::Instance();
  for (const toolkit::CView* at = view != nullptr ? view->Parent() : nullptr; at != nullptr; at = at->Parent()) {
    if (at == PageRootView() || at == screen.View() || at == screen.RootView()) return true;
    if (at->Controller() != nullptr) return false;
  }
  return false;
}

bool CPageContainer::MoveAmongChildren(bool forward, bool wrap) {
  toolkit::CView* view = View();
  if (view == nullptr || view->FirstChild() == nullptr) return false;
  toolkit::CView* entry = view->LinkedView();
  toolkit::CView* start = nullptr;
  if (entry != nullptr) {
    start = forward ? entry->NextSibling() : entry->PrevSibling();
  } else {
    start = forward ? view->FirstChild() : view->LastChild();
  }
  toolkit::CView* found = nullptr;
  if (start != nullptr) found = forward ? view->FindFocusableForward(start) : view->FindFocusableBackward(start);
  if (found == nullptr && wrap) {
    // Once round: from the other end up to (and including) the entry itself.
    toolkit::CView* end = forward ? view->FirstChild() : view->LastChild();
    found = forward ? view->FindFocusableForward(end) : view->FindFocusableBackward(end);
  }
  if (found == nullptr) return false;
  Focus(found);
  return true;
}

void CPageContainer::TakeFocusIn(bool updateSelection) {
  toolkit::RefPtr<toolkit::CView> view = View();
  if (!view) return;
  view->SetLinkedView(FocusTrailView());
  SetFocusTrailView(view.get());
  view->SendMessage(Code(WidgetMessage::FocusIn));
  if (updateSelection) view->UpdateHighlight();
}

void CPageContainer::OnMessage(uint32_t code) {
  toolkit::RefPtr<toolkit::CView> view = View();
  const toolkit::CDefaultViewController& screen = toolkit::CDefaultViewController::Instance();
  if (!view || view->Parent() == nullptr || view.get() == screen.View() || view.get() == screen.RootView()) return;
  switch (NavigationMode{mode_}) {
    case NavigationMode::PassAll: view->SendMessage(code); return;
    case NavigationMode::Wrap:
    case NavigationMode::PassAtEnds:
    case NavigationMode::AbsorbUp:
    case NavigationMode::AbsorbDown:
    case NavigationMode::PassUpDown:
    case NavigationMode::Closed: ModeMessage(code); return;
  }
  OtherModeMessage(code);
}

void CPageContainer::ModeMessage(uint32_t code) {
  toolkit::RefPtr<toolkit::CView> view = View();
  const auto mode = NavigationMode{mode_};
  const bool up = code == Code(WidgetMessage::NavigateUp);
  const bool down = code == Code(WidgetMessage::NavigateDown);
  // Modes that take up or down out of the children's hands.
  if ((up && (mode == NavigationMode::AbsorbUp || mode == NavigationMode::Closed)) ||
      (down && (mode == NavigationMode::AbsorbDown || mode == NavigationMode::Closed))) {
    return;
  }
  if ((up && (mode == NavigationMode::AbsorbDown || mode == NavigationMode::PassUpDown)) ||
      (down && (mode == NavigationMode::AbsorbUp || mode == NavigationMode::PassUpDown))) {
    view->SendMessage(code);
    return;
  }
  if (IsBackward(code) || IsForward(code)) {
    const bool wraps = mode != NavigationMode::PassAtEnds && mode != NavigationMode::Closed;
    if (MoveAmongChildren(IsForward(code), wraps || UnderScreenRoot())) return;
    if (mode == NavigationMode::PassAtEnds) view->SendMessage(code);
    return;
  }
  switch (WidgetMessage{code}) {
    case WidgetMessage::NavigateTab: view->SendMessage(code); return;
    case WidgetMessage::FocusIn: TakeFocusIn(true); return;
    case WidgetMessage::RedrawRequest:
      view->SetRenderDirty();
      view->SendMessage(code);
      return;
    default: return;  // absorbed
  }
}

void CPageContainer::OtherModeMessage(uint32_t code) {
  toolkit::RefPtr<toolkit::CView> view = View();
  switch (WidgetMessage{code}) {
    case WidgetMessage::NavigateLeft:
    case WidgetMessage::NavigateRight:
      if (!MoveAmongChildren(code == Code(WidgetMessage::NavigateRight), false)) view->SendMessage(code);
      return;
    case WidgetMessage::NavigateTab: MoveAmongChildren(true, true); return;
    case WidgetMessage::FocusIn: TakeFocusIn(false); return;
    case WidgetMessage::RedrawRequest:
      view->SetRenderDirty();
      view->SendMessage(code);
      return;
    default: return;  // up and down included
  }
}

void CPageContainer::StartSlide() {
  toolkit::CView* view = View();
  if (view == nullptr) return;
  finalX_ = view->X();
  finalY_ = view->Y();
  if (!restingSet_) {
    restingSet_ = true;
    restingX_ = finalX_;
    restingY_ = finalY_;
  } else {
    finalX_ = restingX_;
    finalY_ = restingY_;
  }
  slideStartX_ = finalX_ + view->Width();
  slideStartY_ = finalY_;
  slideEndX_ = finalX_;
  slideEndY_ = finalY_;
  // The page stands at the start of its slide at once: drawn at its resting place until the first
  // step, it would cover the page that fades out.
  if (fadeOut_) {
    view->SetAlpha(toolkit::CView::kOpaqueAlpha);
    view->SetVisible(true);
  } else {
    view->SetX(slideStartX_);
    view->SetY(slideStartY_);
  }
  slide_.Start();
  SetPageTransitionIdle(false);
}

void CPageContainer::SlideStep(double progress) {
  toolkit::CView* view = View();
  if (view == nullptr) return;
  if (fadeOut_) {
    view->SetAlpha(uint8_t((1.0 - progress) * 255));
    return;
  }
  view->SetX(int32_t(slideStartX_ + (slideEndX_ - slideStartX_) * progress));
  view->SetY(int32_t(slideStartY_ + (slideEndY_ - slideStartY_) * progress));
}

void CPageContainer::SlideEnd() {
  if (toolkit::CView* view = View()) {
    if (fadeOut_) {
      view->SetAlpha(toolkit::CView::kOpaqueAlpha);
      view->SetVisible(false);
      fadeOut_ = false;
    } else {
      view->SetX(finalX_);
      view->SetY(finalY_);
    }
  }
  SetPageTransitionIdle(true);
}

}  // namespace vorn::pages
