#include "pages/widgets/controls/separator_control.h"

namespace vorn::pages {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;

}  // namespace

CSeparatorControl::CSeparatorControl(toolkit::CView* parent)
    : CControlBase(parent),
      rule_(new toolkit::CSeparatorController(ContentView(), static_cast<int32_t>(toolkit::SeparatorStyle::kBar),
                                              false)) {
  rule_->Release();
  Rule().SetForegroundColor(kWhite);
  Rule().SetHeight(kThickness);
}

void CSeparatorControl::ApplyAttributes(const AttributeList& list) {
  CControlBase::ApplyAttributes(list);
  const uint32_t colour = TextColour(Look::Normal);
  bool given = false;
  for (const AttributeRecord& record : list) given = given || record.id == Attr::TextColour;
  Rule().SetForegroundColor(given && colour != 0 ? colour : kWhite);
}

void CSeparatorControl::OnWidthChanged() {
  ContentView()->SetWidth(View()->Width() - 2 * InsetX());
  Rule().SetWidth(ContentView()->Width());
}

void CSeparatorControl::OnHeightChanged() {
  ContentView()->SetHeight(View()->Height() - 2 * InsetY());
  Rule().SetHeight(kThickness);
  PlaceRule();
}

void CSeparatorControl::OnXChanged() { Rule().SetX(0); }
void CSeparatorControl::OnYChanged() { PlaceRule(); }
void CSeparatorControl::PlaceRule() { Rule().SetY(ContentView()->Height() / 2); }

void CSeparatorControl::SetState(ItemState state) {
  CControlBase::SetState(state);
  if (state == ItemState::Hidden) View()->SetVisible(false);
}

}  // namespace vorn::pages
