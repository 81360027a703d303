#include "pages/widgets/controls/check_box_control.h"

#include "core/input/action_map.h"
#include "pages/widgets/controls/control_looks.h"
#include "platform/uefi/protocols/picture_provider.h"

namespace vorn::pages {
namespace {

using engine::EngineAction;
using Slot = CCheckBoxControl::Slot;

constexpr float kDesignFontSize = 14;
constexpr uint32_t kTextColour = 0xFF1CECFE;
constexpr uint32_t kHoverArgument = 0;
constexpr uint32_t kLeaveArgument = 1;

// The three attribute groups list the looks in different orders.
constexpr Slot kPathSlots[] = {Slot::NormalOn,       Slot::NormalOff,      Slot::DisabledOn, Slot::DisabledOff,
                               Slot::HoverOn,        Slot::HoverOff,       Slot::FocusedOn,  Slot::FocusedOff,
                               Slot::HoverFocusedOn, Slot::HoverFocusedOff};
constexpr Slot kFileSlots[] = {Slot::NormalOn,  Slot::NormalOff, Slot::DisabledOn,     Slot::DisabledOff,
                               Slot::HoverOn,   Slot::HoverOff,  Slot::HoverFocusedOn, Slot::HoverFocusedOff,
                               Slot::FocusedOn, Slot::FocusedOff};
constexpr Slot kIdSlots[] = {Slot::NormalOn,       Slot::NormalOff,       Slot::DisabledOn, Slot::DisabledOff,
                             Slot::HoverFocusedOn, Slot::HoverFocusedOff, Slot::HoverOn,    Slot::HoverOff,
                             Slot::FocusedOn,      Slot::FocusedOff};

// The attribute's place within its group, when it is in the group.
std::optional<size_t> OffsetIn(Attr id, Attr first, Attr last) {
  const auto value = static_cast<uint32_t>(id);
  if (value < static_cast<uint32_t>(first) || value > static_cast<uint32_t>(last)) return std::nullopt;
  return value - static_cast<uint32_t>(first);
}

void ReportWantedValue(CControlBase& control, uint32_t wanted) {
  static_cast<CCheckBoxControl&>(control).ReportWanted(wanted);
}

}  // namespace

CCheckBoxControl::CCheckBoxControl(toolkit::CView* parent)
    : CControlBase(parent),
      switch_(new toolkit::CView(ContentView())),
      left_(new toolkit::CLabel(switch_)),
      right_(new toolkit::CLabel(switch_)) {
  for (toolkit::CLabel* label : {left_, right_}) {
    label->Release();  // its view keeps it
    label->fontSize = ScaledY(kDesignFontSize);
    label->View()->SetForegroundColor(kTextColour);
    label->View()->SetAutoSize(true);
    label->View()->SetAutoHeight(true);
    // Each label ends up as wide as its half: centred, its text stands in the middle of the half.
    label->hAlign = toolkit::LabelHAlign::kCentre;
  }
  for (ImageSlot& slot : slots_) slot.picture.file = efi::kGuiPictureFileGuid;
  SetInsets(0, 0);
  ContentView()->SetHMargin(0);
  ContentView()->SetVMargin(0);
  ContentView()->SetX(0);
  ContentView()->SetY(0);
  command_ = CActivateCommand::Create(*this, ReportWantedValue);
}

// ---- Values and activation ----------------------------------------------------------------------

void CCheckBoxControl::SetText(NodeValue value) {
  const bool was = on_;
  if (const uint64_t* bits = std::get_if<uint64_t>(&value)) on_ = *bits != 0;
  CControlBase::SetText(std::move(value));
  if (HasTexts()) MakeTexts(true);
  // A new value shows at once, in the look the switch is in.
  if (on_ != was && View() != nullptr) ApplyStateColours();
}

// Made once: the first caller decides the spelling.
void CCheckBoxControl::MakeTexts(bool upperCase) {
  if (!textsMade_) {
    textsMade_ = true;
    if (mode_ == SwitchTexts::OnOff) {
      left_->SetText(upperCase ? u"ON" : u"On");
      right_->SetText(upperCase ? u"OFF" : u"Off");
    } else {
      left_->SetText(u"PWM");
      right_->SetText(u"DC");
    }
  }
  left_->View()->SetVisible(true);
  right_->View()->SetVisible(true);
}

void CCheckBoxControl::Activate() {
  toolkit::RefPtr<CActivateCommand> command = command_;
  command->Run(on_ ? 0 : 1);
}

void CCheckBoxControl::ReportWanted(uint32_t wanted) {
  PageEvent event = PageEvent::Of(EventCode::Activate);
  event.value = uint64_t{wanted};
  Report(event);
}

void CCheckBoxControl::OnClick(const toolkit::PointerEvent& event) {
  if (IgnoresPointer(*this)) return;
  // A click on the half that shows the other value asks for it.
  const int32_t half = View()->Width() / 2;
  if ((on_ && event.x > half) || (!on_ && event.x < half)) Activate();
}

bool CCheckBoxControl::OnKey(uint32_t action) {
  if (action == Code(EngineAction::Enter)) {
    Activate();
    return true;
  }
  return CControlBase::OnKey(action);
}

void CCheckBoxControl::OnHover(const toolkit::PointerEvent& event) {
  if (IgnoresPointer(*this) || Hovered()) return;
  CControlBase::OnHover(event);
  ApplyStateColours();
  if (View()->Focusable()) {
    PageEvent report = PageEvent::Of(EventCode::PointerEnter);
    report.detail = kHoverArgument;
    Report(report);
  }
}

void CCheckBoxControl::OnLeave(const toolkit::PointerEvent& event) {
  if (IgnoresPointer(*this)) return;
  CControlBase::OnLeave(event);
  ApplyStateColours();
  if (View()->Focusable()) {
    PageEvent report = PageEvent::Of(EventCode::PointerLeave);
    report.detail = kLeaveArgument;
    Report(report);
  }
}

void CCheckBoxControl::OnFocusGained() {
  CControlBase::OnFocusGained();
  ApplyStateColours();
}

void CCheckBoxControl::OnFocusLost() {
  CControlBase::OnFocusLost();
  ApplyStateColours();
}

void CCheckBoxControl::SetState(ItemState state) {
  CControlBase::SetState(state);
  switch_->SetVisible(state != ItemState::Hidden);
  if (state != ItemState::Hidden) ApplyStateColours();
}

// ---- Attributes -------------------------------------------------------------------------------

void CCheckBoxControl::UpdatePresence() {
  SetHoverImagePresent(SlotOf(Slot::HoverOn).IsSet() && SlotOf(Slot::HoverOff).IsSet());
  SetDisabledImagePresent(SlotOf(Slot::DisabledOn).IsSet() && SlotOf(Slot::DisabledOff).IsSet());
}

void CCheckBoxControl::ApplyAttributes(const AttributeList& list) {
  CControlBase::ApplyAttributes(list);
  for (const AttributeRecord& record : list) {
    if (record.id == kSwitchTextMode) {
      mode_ = static_cast<SwitchTexts>(record.U8());
    } else if (const auto path = OffsetIn(record.id, kSwitchImagePathFirst, kSwitchImagePathLast)) {
      slots_[static_cast<size_t>(kPathSlots[*path])].path = record.Guid();
    } else if (const auto file = OffsetIn(record.id, kSwitchPictureFileFirst, kSwitchPictureFileLast)) {
      slots_[static_cast<size_t>(kFileSlots[*file])].picture.file = record.Guid();
    } else if (const auto id = OffsetIn(record.id, kSwitchPictureIdFirst, kSwitchPictureIdLast)) {
      slots_[static_cast<size_t>(kIdSlots[*id])].picture.id = record.U16();
    }
    UpdatePresence();
  }
  if (!HasTexts()) {
    left_->View()->SetVisible(false);
    right_->View()->SetVisible(false);
    return;
  }
  MakeTexts(false);
  ApplyStateColours();
  OnXChanged();
  OnYChanged();
  OnWidthChanged();
  OnHeightChanged();
}

// ---- Layout -----------------------------------------------------------------------------------

void CCheckBoxControl::OnWidthChanged() {
  ContentView()->SetWidth(View()->Width() - 2 * InsetX());
  switch_->SetWidth(ContentView()->Width());
  if (!HasTexts()) return;
  left_->View()->SetWidth(switch_->Width() / 2);
  right_->View()->SetWidth(switch_->Width() / 2);
  // The labels' places follow from their widths, which have just changed.
  LayOutLabels();
}

void CCheckBoxControl::OnHeightChanged() {
  ContentView()->SetHeight(View()->Height() - 2 * InsetY());
  switch_->SetHeight(ContentView()->Height());
}

void CCheckBoxControl::OnXChanged() {
  switch_->SetX(0);
  LayOutLabels();
}

void CCheckBoxControl::LayOutLabels() {
  if (!HasTexts()) return;
  const int32_t width = switch_->Width();
  left_->View()->SetX(width / 4 - left_->View()->Width() / 2);
  right_->View()->SetX(3 * width / 4 - right_->View()->Width() / 2);
}

void CCheckBoxControl::OnYChanged() {
  switch_->SetY(0);
  if (!HasTexts()) return;
  const int32_t height = switch_->Height();
  for (toolkit::CLabel* label : {left_, right_}) label->View()->SetY(height / 2 - label->View()->Height() / 2);
}

// ---- Looks ------------------------------------------------------------------------------------

// The switch view draws its picture only while it is told to show one.
void CCheckBoxControl::ShowOnSwitch(const efi::Guid& file, uint16_t id) {
  switch_->SetStretchImage(true);
  switch_->SetImageById(file, id);
}

bool CCheckBoxControl::ShowSlot(Slot which) {
  const ImageSlot& slot = SlotOf(which);
  if (slot.path) {
    ShowOnSwitch(*slot.path, toolkit::CView::kWholeFileId);
    return true;
  }
  if (slot.picture.IsSet()) {
    ShowOnSwitch(slot.picture.file, slot.picture.id);
    return true;
  }
  return false;
}

bool CCheckBoxControl::ShowPair(Slot on, Slot off) {
  const Slot current = on_ ? on : off;
  if (SlotOf(on).path && SlotOf(off).path) return ShowSlot(current);
  const PictureRef& picture = SlotOf(current).picture;
  if (!picture.IsSet()) return false;
  ShowOnSwitch(picture.file, picture.id);
  return true;
}

bool CCheckBoxControl::ShowNormal() {
  const ImageSlot& onSlot = SlotOf(Slot::NormalOn);
  const ImageSlot& offSlot = SlotOf(Slot::NormalOff);
  if (!on_) {
    if (offSlot.path) return ShowSlot(Slot::NormalOff);
    ShowOnSwitch(offSlot.picture.file, offSlot.picture.id);
    return true;
  }
  if (onSlot.path) return ShowSlot(Slot::NormalOn);
  if (offSlot.path) return ShowSlot(Slot::NormalOff);
  if (onSlot.picture.IsSet()) return ShowSlot(Slot::NormalOn);
  ShowOnSwitch(offSlot.picture.file, offSlot.picture.id);
  return true;
}

void CCheckBoxControl::SetLabelColour(uint32_t argb) {
  if (argb == 0) return;
  for (toolkit::CLabel* label : {left_, right_}) {
    if (label->View()->ForegroundColor() != argb) label->View()->SetForegroundColor(argb);
  }
}

void CCheckBoxControl::ApplyStateColours() {
  const Look look = ChooseLook(GetState(), Hovered(), Focused(), Dimmed());
  switch (look) {
    case Look::Disabled:
      if (HasDisabledImage()) ShowPair(Slot::DisabledOn, Slot::DisabledOff);
      break;
    case Look::HoverFocused: {
      const bool paths = SlotOf(Slot::HoverFocusedOn).path && SlotOf(Slot::HoverFocusedOff).path;
      const bool ids = SlotOf(Slot::HoverFocusedOn).picture.IsSet() && SlotOf(Slot::HoverFocusedOff).picture.IsSet();
      if (paths || ids) ShowPair(Slot::HoverFocusedOn, Slot::HoverFocusedOff);
      break;
    }
    case Look::Hover:
      if (HasHoverImage()) ShowPair(Slot::HoverOn, Slot::HoverOff);
      break;
    case Look::Focused:
      // A switch with a focused picture for one value only shows its normal one for the other.
      if (!ShowPair(Slot::FocusedOn, Slot::FocusedOff)) ShowNormal();
      break;
    case Look::Normal: ShowNormal(); break;
  }
  SetLabelColour(TextColour(look));
}

}  // namespace vorn::pages
