#include "pages/widgets/containers/flow_container.h"

#include <algorithm>

#include "core/input/action_map.h"
#include "pages/widgets/controls/control_looks.h"
#include "toolkit/app/application.h"

namespace vorn::pages {
namespace {

using engine::EngineAction;

int32_t Design(uint32_t value) { return static_cast<int32_t>(value); }

}  // namespace

CFlowContainer::CFlowContainer(toolkit::CView* parent)
    : CControlBase(parent), rows_(new toolkit::CView(ContentView())), layout_(new CFlowLayout()) {
  rows_->SetLayout(layout_);
  layout_->Release();  // the rows view keeps it
}

void CFlowContainer::ApplyAttributes(const AttributeList& list) {
  CControlBase::ApplyAttributes(list);
  layout_->SetMarginX(ScaledX(float(Design(Extra(kFlowMarginX)))));
  layout_->SetMarginY(ScaledY(float(Design(Extra(kFlowMarginY)))));
  layout_->SetGapX(ScaledX(float(Design(Extra(kFlowGapX)))));
  layout_->SetGapY(ScaledY(float(Design(Extra(kFlowGapY)))));
  layout_->Layout(*rows_);
}

void CFlowContainer::OnWidthChanged() {
  CWidget::OnWidthChanged();
  rows_->SetWidth(ContentView()->Width());
}

void CFlowContainer::OnHeightChanged() {
  CWidget::OnHeightChanged();
  rows_->SetHeight(ContentView()->Height());
}

// Hidden children take no place in the rows and no place in the focus order.
std::vector<toolkit::CView*> CFlowContainer::LeftToRight() const {
  std::vector<toolkit::CView*> order;
  for (toolkit::CView* child = rows_->FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (child->Visible()) order.push_back(child);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const toolkit::CView* a, const toolkit::CView* b) { return a->X() < b->X(); });
  return order;
}

void CFlowContainer::OnRelease(const toolkit::PointerEvent& /*event*/) {
  toolkit::RefPtr<CFlowContainer> self(this);
  layout_->DropDragged();
  BroadcastReorderFocusables(LeftToRight());
}

bool CFlowContainer::OnKey(uint32_t action) {
  const auto focus = [](FocusMove move) {
    toolkit::CView* found = BroadcastMoveFocus(move);
    if (found == nullptr) return false;
    toolkit::CApplication::Instance().BroadcastSetFocus(found);
    return true;
  };
  switch (static_cast<EngineAction>(action)) {
    case EngineAction::Left:
    case EngineAction::Up: return focus(FocusMove::Previous);
    case EngineAction::Right:
    case EngineAction::Down: return focus(FocusMove::Next);
    case EngineAction::End: return focus(FocusMove::LastEnabled);
    case EngineAction::Home: toolkit::CApplication::Instance().BroadcastFocusFirst(); return true;
    default: return false;
  }
}

}  // namespace vorn::pages
