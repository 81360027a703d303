#include "pages/widgets/containers/setup_row_container.h"

#include "pages/widgets/controls/control_looks.h"
#include "pages/widgets/focus_trail.h"
#include "pages/widgets/widget_messages.h"
#include "toolkit/animation/deferred_update.h"
#include "toolkit/app/application.h"

namespace vorn::pages {
namespace {

constexpr int32_t kHighlightTop = 3;    // the highlight starts this far below the inner view's top
constexpr int32_t kHighlightSlack = 6;  // and is this much lower than it
constexpr int32_t kLowestHighlit = 5;   // an inner view this low has no highlight
constexpr size_t kMarginX = 2;          // Extra(2) = attribute 342, then 343-345
constexpr size_t kMarginY = 3;
constexpr size_t kGapX = 4;
constexpr size_t kGapY = 5;
constexpr uint32_t kIgnoredNavigation = 0x9001;  // the first navigation code, which no row takes

toolkit::CView* NearestControlled(toolkit::CView* from) {
  for (toolkit::CView* view = from; view != nullptr; view = view->Parent()) {
    if (view->Controller() != nullptr) return view;
  }
  return nullptr;
}

}  // namespace

// Runs the row's OnHeightChanged once the content view moved or was redrawn (a child changed).
class CSetupRowContainer::HeightListener final : public toolkit::CDeferredUpdateNode {
 public:
  explicit HeightListener(CSetupRowContainer& row) : row_(&row) {}
  void Update() override {
    toolkit::RefPtr<CSetupRowContainer> row(row_.get());
    if (row && row->View() != nullptr) row->OnHeightChanged();
  }

 private:
  toolkit::WeakPtr<CSetupRowContainer> row_;
};

CSetupRowContainer::CSetupRowContainer(toolkit::CView* parent)
    : CControlBase(parent),
      highlight_(new toolkit::CView(ContentView())),
      content_(new toolkit::CView(ContentView())),
      layout_(new CBoxLayout()) {
  content_->SetLayout(layout_);
  layout_->Release();  // the content view keeps it
  ContentView()->SetClipChildren(false);
}

// ---- Attributes and geometry --------------------------------------------------------------------

void CSetupRowContainer::ApplyAttributes(const AttributeList& list) {
  CControlBase::ApplyAttributes(list);
  for (const AttributeRecord& record : list) {
    if (record.id == kRowNavigationMode) layout_->SetNavigationMode(record.U32());
  }
  layout_->SetMarginX(ScaledX(static_cast<float>(static_cast<int32_t>(Extra(kMarginX)))));
  layout_->SetMarginY(ScaledY(static_cast<float>(static_cast<int32_t>(Extra(kMarginY)))));
  layout_->SetGapX(ScaledX(static_cast<float>(static_cast<int32_t>(Extra(kGapX)))));
  layout_->SetGapY(ScaledY(static_cast<float>(static_cast<int32_t>(Extra(kGapY)))));
  layout_->Layout(*content_);
  if (View()->AutoHeight()) {
    content_->SetAutoHeight(true);
    if (!heightListened_) {
      heightListened_ = true;
      auto* listener = new HeightListener(*this);
      content_->AddListener(listener, toolkit::view_event::kYChanged | toolkit::view_event::kMarkedDirty);
      listener->Release();  // the content view keeps it
    }
    OnHeightChanged();
  } else {
    ContentView()->SetHeight(View()->Height());
    content_->SetHeight(View()->Height());
  }
}

void CSetupRowContainer::SetState(ItemState state) {
  CControlBase::SetState(state);
  View()->SetVisible(state != ItemState::Hidden);
}

void CSetupRowContainer::OnYChanged() { highlight_->SetY(ContentView()->Y() + kHighlightTop); }

void CSetupRowContainer::OnWidthChanged() {
  ContentView()->SetWidth(View()->Width() - 2 * InsetX());
  content_->SetWidth(ContentView()->Width());
  highlight_->SetWidth(ContentView()->Width());
}

void CSetupRowContainer::OnHeightChanged() {
  if (content_->AutoHeight()) {
    const int32_t extent = layout_->Extent();
    if (extent != lastExtent_) {
      lastExtent_ = extent;
      const int32_t height = extent < 0 ? 0 : extent;
      ContentView()->SetHeight(height);
      content_->SetHeight(height);
    }
  } else {
    ContentView()->SetHeight(View()->Height() - 2 * InsetY());
    content_->SetHeight(ContentView()->Height());
  }
  const int32_t inner = ContentView()->Height();
  if (inner > kLowestHighlit) {
    highlight_->SetHeight(inner - kHighlightSlack);
  } else if (highlight_->Height() != 0) {
    highlight_->SetHeight(0);
  }
}

// ---- Messages ---------------------------------------------------------------------------------

void CSetupRowContainer::PassUp(uint32_t code) {
  if (toolkit::RefPtr<toolkit::CView> view = View()) view->SendMessage(code);
}

void CSetupRowContainer::Relayout() {
  toolkit::CView* parent = View()->Parent();
  if (parent == nullptr) return;
  if (CLayoutHelper* helper = CLayoutHelper::Of(*parent)) helper->ApplyItemOrder(*parent);
  if (toolkit::CView* above = NearestControlled(parent)) {
    toolkit::RefPtr<toolkit::CViewController> controller(above->Controller());
    controller->OnMessage(Code(WidgetMessage::Relayout));
  }
}

void CSetupRowContainer::OnMessage(uint32_t code) {
  toolkit::RefPtr<CSetupRowContainer> self(this);  // a report may rebuild the page
  const auto navigation = static_cast<RowNavigation>(Navigation());
  if (code == kIgnoredNavigation) return;
  switch (WidgetMessage{code}) {
    case WidgetMessage::Relayout: Relayout(); return;
    case WidgetMessage::NavigateLeft:
    case WidgetMessage::NavigateRight:
      if (navigation == RowNavigation::ToContainer) {
        PassUp(code);
      } else {
        MoveFocusInside(code == Code(WidgetMessage::NavigateRight));
      }
      return;
    case WidgetMessage::NavigateTab:
      if (navigation == RowNavigation::InsideRow) {
        MoveFocusInside(true);
      } else {
        PassUp(code);
      }
      return;
    case WidgetMessage::FocusIn: FocusIn(); return;
    case WidgetMessage::FocusOut: FocusOut(); return;
    case WidgetMessage::PointerIn: PointerIn(); return;
    case WidgetMessage::PointerOut: PointerOut(); return;
    default: PassUp(code); return;
  }
}

bool CSetupRowContainer::HasFocusedImage() const {
  return ImageFile(Look::Focused).has_value() || Picture(Look::Focused).IsSet();
}

// The row's view draws its picture only while it is told to show one; the focus look turns it on
// and losing the focus (or the pointer, unfocused) turns it off.
void CSetupRowContainer::ShowFocusLook() {
  if (HasFocusedImage()) View()->SetStretchImage(true);
  if (const auto& file = ImageFile(Look::Focused)) {
    View()->SetImageById(*file, toolkit::CView::kWholeFileId);
  } else if (Picture(Look::Focused).IsSet()) {
    View()->SetImageById(Picture(Look::Focused).file, Picture(Look::Focused).id);
  } else if (BackgroundColour(Look::Focused) != 0) {
    highlight_->SetBackgroundColor(BackgroundColour(Look::Focused));
  }
}

void CSetupRowContainer::FocusIn() {
  toolkit::CView& view = *View();
  view.SetLinkedView(FocusTrailView());
  SetFocusTrailView(&view);
  PassUp(Code(WidgetMessage::FocusIn));
  if (View() == nullptr) return;
  Report(PageEvent::Of(EventCode::RowFocus));
  focusedIn_ = true;
  ShowFocusLook();
}

void CSetupRowContainer::FocusOut() {
  PassUp(Code(WidgetMessage::FocusOut));
  if (View() == nullptr) return;
  PageEvent event = PageEvent::Of(EventCode::RowFocus);
  event.detail = kRowFocusOut;
  Report(event);
  focusedIn_ = false;
  if (HasFocusedImage()) View()->SetStretchImage(false);
  highlight_->SetBackgroundColor(0);
}

void CSetupRowContainer::PointerIn() {
  hoveredIn_ = true;
  if (HasFocusedImage()) {
    ShowFocusLook();
  } else if (BackgroundColour(Look::Hover) != 0 && !focusedIn_) {
    highlight_->SetBackgroundColor(BackgroundColour(Look::Hover));
  } else if (BackgroundColour(Look::Focused) != 0) {
    highlight_->SetBackgroundColor(BackgroundColour(Look::Focused));
  }
}

void CSetupRowContainer::PointerOut() {
  hoveredIn_ = false;
  if (focusedIn_) return;
  if (HasFocusedImage()) {
    View()->SetStretchImage(false);
  } else {
    highlight_->SetBackgroundColor(0);
  }
}

// ---- Focus moves inside the row -----------------------------------------------------------------

void CSetupRowContainer::MoveFocusInside(bool forward) {
  toolkit::CView& view = *View();
  toolkit::CView* remembered = view.LinkedView();
  const auto next = [forward](toolkit::CView* child) { return forward ? child->NextSibling() : child->PrevSibling(); };
  const auto first = [&] { return forward ? content_->FirstChild() : content_->LastChild(); };
  toolkit::CView* start = remembered != nullptr && remembered->Parent() == content_ ? next(remembered) : first();
  // One full pass over the children, wrapping at the end.
  size_t children = 0;
  for (toolkit::CView* child = content_->FirstChild(); child != nullptr; child = child->NextSibling()) ++children;
  toolkit::CView* child = start != nullptr ? start : first();
  for (size_t i = 0; i < children && child != nullptr; ++i) {
    if (child->Visible()) {
      toolkit::CView* found = forward ? view.FindFocusableForward(child) : view.FindFocusableBackward(child);
      if (found != nullptr) {
        toolkit::CApplication::Instance().BroadcastSetFocus(found);
        return;
      }
    }
    child = next(child);
    if (child == nullptr) child = first();
  }
}

}  // namespace vorn::pages
