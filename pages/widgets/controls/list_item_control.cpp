#include "pages/widgets/controls/list_item_control.h"

namespace vorn::pages {
namespace {

constexpr int32_t kRightInset = 10;
constexpr uint32_t kRowTextColour = 0xFFFFFFFF;

}  // namespace

CListItemControl::CListItemControl(toolkit::CView* parent, int32_t width) : CTextControl(parent) {
  toolkit::CView& view = *View();
  view.SetX(0);
  view.SetY(0);
  view.SetWidth(width);
  view.SetHeight(0);
  ContentView()->SetHMargin(0);
  ContentView()->SetVMargin(0);
  Label().wordWrap = false;
  Label().textInset = kRightInset;
  LabelView().SetForegroundColor(kRowTextColour);
  view.SetPointerEnabled(true);
  view.SetFocusable(true);
}

// A row answers the pointer in any state: its list decides what a disabled row means.
void CListItemControl::OnClick(const toolkit::PointerEvent&) { Activate(); }

// The list moves its highlight itself: no focus message goes up and the focus is not recorded.
void CListItemControl::OnFocusGained() {
  MarkFocused(true);
  ApplyStateColours();
}

void CListItemControl::Activate() {
  toolkit::RefPtr<CActivateCommand> command = command_;  // the run may replace it
  if (command) command->Run(argument_);
}

void CListItemControl::ApplyAttributes(const AttributeList& list) {
  CTextControl::ApplyAttributes(list);
  LabelView().SetAutoHeight(true);
  if (toolkit::CView* parent = View()->Parent()) LabelView().SetWidth(parent->Width());
}

void CListItemControl::SetActivateCommand(toolkit::RefPtr<CActivateCommand> command, uint32_t argument) {
  command_ = std::move(command);
  argument_ = argument;
}

}  // namespace vorn::pages
