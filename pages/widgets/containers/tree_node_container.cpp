#include "pages/widgets/containers/tree_node_container.h"

#include <algorithm>

#include "core/input/action_map.h"
#include "graphics/canvas.h"
#include "pages/widgets/class_identities.h"
#include "pages/widgets/containers/vertical_list_container.h"
#include "pages/widgets/controls/control_looks.h"
#include "pages/widgets/focus_trail.h"
#include "toolkit/animation/deferred_update.h"
#include "toolkit/app/application.h"
#include "toolkit/image/image_cache.h"
#include "toolkit/surface/offscreen_surface.h"

namespace vorn::pages {
namespace {

using engine::EngineAction;

constexpr float kDesignTextSize = 20.0f;
constexpr uint32_t kLabelColour = 0xFFFFFFFF;
// The action icon's hover area: 15 to 5 pixels in from the right, 7 to 21 down.
constexpr int32_t kActionHoverLeft = 15;
constexpr int32_t kActionHoverTop = 7;
constexpr int32_t kActionHoverBottom = 21;

int32_t Design(uint32_t value) { return static_cast<int32_t>(value); }

}  // namespace

// Runs the node's OnHeightChanged once its rows moved or were redrawn (a row shown or hidden).
class CTreeNodeContainer::RowsListener final : public toolkit::CDeferredUpdateNode {
 public:
  explicit RowsListener(CTreeNodeContainer& node) : node_(&node) {}
  void Update() override {
    toolkit::RefPtr<CTreeNodeContainer> node(node_.get());
    if (node && node->View() != nullptr) node->OnHeightChanged();
  }

 private:
  toolkit::WeakPtr<CTreeNodeContainer> node_;
};

CTreeNodeContainer::CTreeNodeContainer(toolkit::CView* parent)
    : CControlBase(parent), rows_(new toolkit::CView(ContentView())), layout_(new CTreeLayout()) {
  SetClassIdentity(&kTreeNodeIdentity);
  label_ = new toolkit::CLabel(rows_);
  label_->Release();  // its view keeps it
  label_->fontSize = ScaledY(kDesignTextSize);
  label_->multiLine = true;
  label_->View()->SetForegroundColor(kLabelColour);
  label_->View()->SetAutoWidth(true);
  // The label comes before the layout: the layout records (and counts) only the child rows.
  rows_->SetLayout(layout_);
  layout_->Release();  // the rows view keeps it
  ContentView()->SetClipChildren(true);
}

CTreeNodeContainer* CTreeNodeContainer::Of(const toolkit::CView* view) {
  if (view == nullptr || view->Controller() == nullptr || !view->Controller()->IsKindOf(&kTreeNodeIdentity)) {
    return nullptr;
  }
  return static_cast<CTreeNodeContainer*>(view->Controller());
}

CTreeNodeContainer* CTreeNodeContainer::EnclosingNode() const {
  for (const toolkit::CView* v = View()->Parent(); v != nullptr; v = v->Parent()) {
    if (CTreeNodeContainer* node = Of(v)) return node;
  }
  return nullptr;
}

CVerticalListContainer* CTreeNodeContainer::EnclosingList() const {
  for (const toolkit::CView* v = View()->Parent(); v != nullptr; v = v->Parent()) {
    if (v->Controller() != nullptr && v->Controller()->IsKindOf(&kVerticalListIdentity)) {
      return static_cast<CVerticalListContainer*>(v->Controller());
    }
  }
  return nullptr;
}

// ---- Attributes and geometry --------------------------------------------------------------------

void CTreeNodeContainer::ApplyAttributes(const AttributeList& list) {
  CControlBase::ApplyAttributes(list);
  toolkit::CView& labelView = *label_->View();
  for (const AttributeRecord& record : list) {
    const Attr id = record.id;
    if (id == Attr::LabelAlign) label_->hAlign = toolkit::LabelHAlign{record.U8()};
    if (id == kTreeLabelVAlign) label_->vAlign = toolkit::LabelVAlign{record.U8()};
    if (id == Attr::AutoSize) labelView.SetAutoSize(record.Flag());
    if (id == kTreeLabelX) labelView.SetX(record.I32());
    if (id == kTreeExpandable) expandable_ = record.Flag();
    if (id == kTreeExpandedIcon) expandedIcon_ = record.U16();
    if (id == kTreeCollapsedIcon) collapsedIcon_ = record.U16();
    if (id == kTreeActionIcon) actionIcon_ = record.U16();
    if (id == kTreeActionHoverIcon) actionHoverIcon_ = record.U16();
  }
  if (FontFile()) label_->fontKey = &*FontFile();
  if (FontSize() != 0) {
    label_->fontSize = int32_t(FontSize());
    labelView.SetHeight(kHeaderHeight);
    labelView.SetRenderDirty();
  }
  layout_->SetMarginX(ScaledX(float(Design(Extra(kTreeMarginX)))));
  layout_->SetMarginY(ScaledY(float(Design(Extra(kTreeMarginY)))));
  layout_->SetGapX(ScaledX(float(Design(Extra(kTreeGapX)))));
  layout_->SetGapY(ScaledY(float(Design(Extra(kTreeGapY)))));
  layout_->Layout(*rows_);
  if (View()->AutoHeight()) {
    rows_->SetAutoHeight(true);
    if (!listening_) {
      listening_ = true;
      auto* listener = new RowsListener(*this);
      rows_->AddListener(listener, toolkit::view_event::kYChanged | toolkit::view_event::kMarkedDirty);
      listener->Release();  // the rows view keeps it
    }
    OnHeightChanged();
  } else {
    ContentView()->SetHeight(View()->Height());
    rows_->SetHeight(View()->Height());
  }
}

void CTreeNodeContainer::SetText(NodeValue text) {
  CControlBase::SetText(std::move(text));
  if (std::holds_alternative<std::monostate>(Text())) return;
  header_ = Formatter().ValueToText(Text(), GetValueType(), DisplayMode::SignedDecimal).value_or(u"");
  label_->SetText(header_);
}

void CTreeNodeContainer::SetState(ItemState state) {
  CControlBase::SetState(state);
  toolkit::CView& view = *View();
  const bool shown = state == ItemState::Normal && EnclosingNode() == nullptr;
  suppressed_ = state != ItemState::Normal;
  view.SetVisible(shown);
  view.SetPointerEnabled(shown);
  view.SetExcludeFromLayout(!shown);
  expanded_ = false;
}

void CTreeNodeContainer::OnWidthChanged() {
  if (const toolkit::CView* parent = View()->Parent()) ContentView()->SetWidth(parent->Width() - kToggleWidth);
  rows_->SetWidth(ContentView()->Width());
}

void CTreeNodeContainer::OnHeightChanged() {
  if (rows_->AutoHeight()) {
    const int32_t extent = layout_->Extent();
    if (extent == lastExtent_) return;
    lastExtent_ = extent;
    const int32_t height = std::max(extent, 0);
    ContentView()->SetHeight(height);
    rows_->SetHeight(height);
    return;
  }
  ContentView()->SetHeight(View()->Height() - 2 * InsetY());
  rows_->SetHeight(ContentView()->Height());
}

// ---- Expanding and walking ----------------------------------------------------------------------

void CTreeNodeContainer::ShowRows(bool shown) {
  for (toolkit::CView* row = rows_->FirstChild(); row != nullptr; row = row->NextSibling()) {
    if (row == label_->View()) continue;  // the header stays
    if (const CTreeNodeContainer* node = Of(row); node != nullptr && node->Suppressed()) continue;
    row->SetPointerEnabled(shown);
    row->SetExcludeFromLayout(!shown);
    row->SetVisible(shown);
  }
  expanded_ = shown;
}

void CTreeNodeContainer::Expand() { ShowRows(true); }
void CTreeNodeContainer::Collapse() { ShowRows(false); }

CTreeNodeContainer* CTreeNodeContainer::Candidate(const toolkit::CView* view) {
  CTreeNodeContainer* node = Of(view);
  if (node == nullptr || view->Height() == 0 || node->Suppressed()) return nullptr;
  return node;
}

CTreeNodeContainer* CTreeNodeContainer::FirstCandidateFrom(const toolkit::CView* view) {
  for (; view != nullptr; view = view->NextSibling()) {
    if (CTreeNodeContainer* node = Candidate(view)) return node;
  }
  return nullptr;
}

CTreeNodeContainer* CTreeNodeContainer::NextAfterSiblings() const {
  for (const CTreeNodeContainer* node = this; node != nullptr; node = node->EnclosingNode()) {
    if (CTreeNodeContainer* next = FirstCandidateFrom(node->View()->NextSibling())) return next;
  }
  return nullptr;
}

CTreeNodeContainer* CTreeNodeContainer::NextNode() const {
  if (expandable_ && expanded_ && !suppressed_ && HasChildren()) {
    if (CTreeNodeContainer* child = FirstCandidateFrom(layout_->ItemAt(0))) return child;
  }
  return NextAfterSiblings();
}

// The deepest last node shown under this one (this one when none is).
CTreeNodeContainer* CTreeNodeContainer::LastShownInside() {
  CTreeNodeContainer* node = this;
  while (node->expanded_ && node->expandable_ && node->HasChildren()) {
    CTreeNodeContainer* last = nullptr;
    const auto lastIndex = size_t(node->layout_->ChildCount() - 1);
    const toolkit::CView* row = lastIndex < node->layout_->ItemCount() ? node->layout_->ItemAt(lastIndex) : nullptr;
    for (; row != nullptr && last == nullptr; row = row->PrevSibling()) last = Candidate(row);
    if (last == nullptr) break;
    node = last;
  }
  return node;
}

CTreeNodeContainer* CTreeNodeContainer::PreviousNode() const {
  for (const toolkit::CView* row = View()->PrevSibling(); row != nullptr; row = row->PrevSibling()) {
    if (CTreeNodeContainer* node = Candidate(row)) return node->LastShownInside();
  }
  return EnclosingNode();
}

// ---- Keys ---------------------------------------------------------------------------------------

void CTreeNodeContainer::MoveFocus(CTreeNodeContainer* node) {
  if (node != nullptr) toolkit::CApplication::Instance().BroadcastSetFocus(node->View());
}

void CTreeNodeContainer::Activate() { Report(PageEvent::Of(EventCode::Activate)); }

bool CTreeNodeContainer::OnKey(uint32_t action) {
  toolkit::RefPtr<CTreeNodeContainer> self(this);
  switch (static_cast<EngineAction>(action)) {
    case EngineAction::Left:
      if (!expandable_) return CControlBase::OnKey(action);
      Collapse();
      return true;
    case EngineAction::Right:
      if (!expandable_) return CControlBase::OnKey(action);
      Expand();
      return true;
    case EngineAction::Up: MoveFocus(PreviousNode()); return true;
    case EngineAction::Down: MoveFocus(NextNode()); return true;
    case EngineAction::PageUp: PageUp(); return true;
    case EngineAction::PageDown: PageDown(); return true;
    case EngineAction::Tab: SendUp(WidgetMessage::NavigateTab); return true;
    case EngineAction::Enter:
      if (CanReport()) Activate();
      return true;
    default: return false;
  }
}

// Each focus move scrolls the list through OnFocusGained; the list has moved a page when its
// offset changed by the viewport's height (or by what is left above).
void CTreeNodeContainer::PageUp() {
  CVerticalListContainer* list = EnclosingList();
  if (list == nullptr) return;
  toolkit::CView& rows = *list->GetContentView();
  const int32_t startY = rows.Y();
  if (startY >= 0) return;
  const int32_t page = std::min(-startY, list->ContentView()->Height());
  for (CTreeNodeContainer* node = PreviousNode(); node != nullptr && rows.Y() - startY < page;
       node = node->PreviousNode()) {
    MoveFocus(node);
    toolkit::CDeferredUpdateList::Instance().Flush();
  }
}

void CTreeNodeContainer::PageDown() {
  CVerticalListContainer* list = EnclosingList();
  if (list == nullptr) return;
  toolkit::CView& rows = *list->GetContentView();
  const int32_t viewport = list->ContentView()->Height();
  const int32_t startY = rows.Y();
  const int32_t rest = rows.Height() + startY - viewport;
  if (rest <= 0) return;
  const int32_t page = std::min(rest, viewport);
  for (CTreeNodeContainer* node = NextNode(); node != nullptr && startY - rows.Y() < page; node = node->NextNode()) {
    MoveFocus(node);
    toolkit::CDeferredUpdateList::Instance().Flush();
  }
}

// ---- Focus and pointer --------------------------------------------------------------------------

void CTreeNodeContainer::KeepHeaderInSight() {
  CVerticalListContainer* list = EnclosingList();
  if (list == nullptr) return;
  toolkit::CView& rows = *list->GetContentView();
  const toolkit::CView& viewport = *list->ContentView();
  const int32_t headerTop = rows_->AbsoluteY();
  const int32_t headerBottom = headerTop + kHeaderHeight;
  const int32_t viewportTop = viewport.AbsoluteY();
  const int32_t viewportBottom = viewportTop + viewport.Height();
  if (viewportBottom < headerBottom) {
    rows.SetY(rows.Y() + viewportBottom - headerBottom);
  } else if (headerTop < viewportTop) {
    rows.SetY(rows.Y() + viewportTop - headerTop);
  }
}

void CTreeNodeContainer::OnFocusGained() {
  toolkit::RefPtr<CTreeNodeContainer> self(this);
  CControlBase::OnFocusGained();
  KeepHeaderInSight();
  Redraw();
}

void CTreeNodeContainer::OnFocusLost() {
  CControlBase::OnFocusLost();
  Redraw();
}

void CTreeNodeContainer::Redraw() {
  if (toolkit::CView* view = View()) view->SetRenderDirty();
}

void CTreeNodeContainer::OnClick(const toolkit::PointerEvent& event) {
  if (event.x <= kToggleWidth) {
    if (!expandable_) return;
    if (expanded_) {
      Collapse();
    } else {
      Expand();
    }
    return;
  }
  const int32_t width = ContentView()->Width();
  const bool onAction = width - kHeaderHeight < event.x && event.x <= width && 1 <= event.y && event.y <= kHeaderHeight;
  if (onAction && CanReport()) Activate();
}

void CTreeNodeContainer::OnHover(const toolkit::PointerEvent& event) {
  if (GetState() != ItemState::Normal) return;
  const int32_t width = ContentView()->Width();
  const bool over = width - kActionHoverLeft < event.x && event.x <= width - kActionInset &&
                    kActionHoverTop <= event.y && event.y <= kActionHoverBottom;
  if (over == overAction_ && Hovered()) return;
  overAction_ = over;
  CControlBase::OnHover(event);
  Redraw();
}

void CTreeNodeContainer::OnLeave(const toolkit::PointerEvent& event) {
  if (GetState() != ItemState::Normal) return;
  overAction_ = false;
  CControlBase::OnLeave(event);
  Redraw();
}

void CTreeNodeContainer::Paint(toolkit::COffscreenSurface& surface) {
  CWidget::Paint(surface);
  gfx::Canvas& canvas = surface.Canvas();
  const auto width = float(ContentView()->Width());
  const uint32_t highlight = Focused() ? kFocusHighlight : Hovered() ? kHoverHighlight : 0;
  if (highlight != 0) {
    gfx::Paint fill;
    fill.color = highlight;
    canvas.DrawRect({0, 0, width, float(kHeaderHeight)}, fill);
  }
  const auto drawIcon = [&](uint16_t id, bool atRight) {
    toolkit::RefPtr<toolkit::CPicture> icon = toolkit::CImageCache::Instance().GetById(Picture(Look::Normal).file, id);
    if (!icon) return;
    const gfx::Bitmap& bitmap = icon->Bitmap();
    const float x = atRight ? width - float(kActionInset) - float(bitmap.width()) : 0;
    canvas.DrawBitmap(bitmap, x, float(kIconCentreY - bitmap.height() / 2));
  };
  if (Hovered() && actionIcon_ != 0 && actionHoverIcon_ != 0)
    drawIcon(overAction_ ? actionHoverIcon_ : actionIcon_, true);
  if (expandable_) {
    const uint16_t id = expanded_ ? expandedIcon_ : collapsedIcon_;
    if (id != 0) drawIcon(id, false);
  }
}

// ---- Messages -----------------------------------------------------------------------------------

void CTreeNodeContainer::OnMessage(uint32_t code) {
  toolkit::RefPtr<CTreeNodeContainer> self(this);
  toolkit::CView& view = *View();
  switch (WidgetMessage{code}) {
    case WidgetMessage::Relayout:
      if (toolkit::CView* parent = view.Parent()) {
        if (CLayoutHelper* helper = CLayoutHelper::Of(*parent)) {
          helper->ApplyItemOrder(*parent);
          view.SendMessage(code);
        }
      }
      return;
    case WidgetMessage::NavigateUp: OnKey(Code(EngineAction::Up)); return;
    case WidgetMessage::NavigateDown: OnKey(Code(EngineAction::Down)); return;
    case WidgetMessage::BringFocusIntoView:
    case WidgetMessage::NavigateTab: view.SendMessage(code); return;
    case WidgetMessage::CollapseAll:
    case WidgetMessage::ExpandAll: {
      if (CVerticalListContainer* list = EnclosingList()) {
        toolkit::CView* first = list->GetContentView()->FirstChild();
        while (first != nullptr && !first->Visible()) first = first->NextSibling();
        if (first == &view) OnFocusGained();
      }
      ShowRows(WidgetMessage{code} == WidgetMessage::ExpandAll);
      Redraw();
      return;
    }
    case WidgetMessage::FocusIn: {
      toolkit::CView* trail = FocusTrailView();
      for (int32_t i = 0; i < layout_->ChildCount() && size_t(i) < layout_->ItemCount(); ++i) {
        if (layout_->ItemAt(size_t(i)) == trail) layout_->SetFocusIndex(i);
      }
      view.SetLinkedView(trail);
      SetFocusTrailView(&view);
      view.SendMessage(code);
      return;
    }
    default: return;  // everything else stops at the node
  }
}

}  // namespace vorn::pages
