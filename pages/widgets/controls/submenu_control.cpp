#include "pages/widgets/controls/submenu_control.h"

#include "core/input/action_map.h"
#include "pages/widgets/controls/control_looks.h"

namespace vorn::pages {
namespace {

using engine::EngineAction;

constexpr float kDesignFontSize = 20;
constexpr uint32_t kTextColour = 0xFF404040;
constexpr int32_t kIconGap = 5;    // between the icon and the text
constexpr int32_t kIconEdge = 2;   // from the control's left edge
constexpr int32_t kIconSlack = 9;  // the gap and both edges
constexpr int32_t kTextSlack = 4;  // added to the label's height
constexpr uint32_t kSelectedAlpha = 0x14000000;
constexpr uint32_t kColourOnly = 0x00FFFFFF;
constexpr uint32_t kArgumentOn = 1;
constexpr uint32_t kArgumentOff = 0;

void RunActivation(CControlBase& control, uint32_t) { static_cast<CSubmenuControl&>(control).ReportActivation(); }

// Icons in the base's order: normal, focused, hover, hover-focused, disabled.
size_t IconIndexOf(Look look) {
  switch (look) {
    case Look::Normal: return 0;
    case Look::Focused: return 1;
    case Look::Hover: return 2;
    case Look::HoverFocused: return 3;
    case Look::Disabled: return 4;
  }
  return 0;
}

}  // namespace

CSubmenuControl::CSubmenuControl(toolkit::CView* parent)
    : CControlBase(parent),
      content_(new toolkit::CView(ContentView())),
      icon_(new toolkit::CView(ContentView())),
      label_(new toolkit::CLabel(content_)) {
  label_->Release();  // its view keeps it
  label_->fontSize = ScaledY(kDesignFontSize);
  label_->vAlign = toolkit::LabelVAlign::kCentre;
  LabelView().SetForegroundColor(kTextColour);
  LabelView().SetAutoSize(true);
  LabelView().SetAutoHeight(true);
  View()->SetFocusable(true);
  command_ = CActivateCommand::Create(*this, RunActivation);
}

// ---- Reporting ------------------------------------------------------------------------------

void CSubmenuControl::SendEvent(const PageEvent& event) {
  if (route_.Send(event)) return;
  Report(event);
}

void CSubmenuControl::ReportArgument(EventCode code, uint32_t argument) {
  if (!View()->Focusable()) return;
  PageEvent event = PageEvent::Of(code);
  event.detail = argument;
  SendEvent(event);
}

void CSubmenuControl::ReportActivation() {
  if (highlightEvents_) ReportArgument(EventCode::PointerLeave, kArgumentOn);
  toolkit::CView& view = *View();
  if (!view.Focusable() && !reportWithoutFocusable_) return;
  // Reported also from a view that takes no focus when the control is told to.
  const bool wasFocusable = view.Focusable();
  view.SetFocusable(true);
  SendEvent(PageEvent::Of(EventCode::Activate));
  if (toolkit::CView* still = View()) still->SetFocusable(wasFocusable);
}

// ---- Events -----------------------------------------------------------------------------------

void CSubmenuControl::Activate() {
  toolkit::RefPtr<CSubmenuControl> self(this);  // the report may drop the control's page
  toolkit::RefPtr<CActivateCommand> command = command_;
  command->Run(0);
  if (View() != nullptr) ApplyStateColours();
}

void CSubmenuControl::OnClick(const toolkit::PointerEvent&) {
  if (IgnoresPointer(*this) || activateOnFocus_) return;
  Activate();
}

bool CSubmenuControl::OnKey(uint32_t action) {
  if (action == Code(EngineAction::Enter)) {
    Activate();
    return true;
  }
  return CControlBase::OnKey(action);
}

void CSubmenuControl::OnHover(const toolkit::PointerEvent& event) {
  if (IgnoresPointer(*this) || Hovered()) return;
  CControlBase::OnHover(event);
  ApplyStateColours();
  if (toolkit::CView* parent = View()->Parent()) parent->PointerHover(event);
  if (highlightEvents_) ReportArgument(EventCode::PointerEnter, kArgumentOff);
}

void CSubmenuControl::OnLeave(const toolkit::PointerEvent& event) {
  if (IgnoresPointer(*this)) return;
  CControlBase::OnLeave(event);
  ApplyStateColours();
  if (toolkit::CView* parent = View()->Parent()) parent->PointerLeave(event);
  if (highlightEvents_) ReportArgument(EventCode::PointerLeave, kArgumentOn);
}

void CSubmenuControl::OnFocusGained() {
  toolkit::RefPtr<CSubmenuControl> self(this);
  CControlBase::OnFocusGained();
  if (activateOnFocus_) {
    if (GetState() == ItemState::Normal) Activate();
  } else {
    ReportArgument(EventCode::ButtonFocusIn, kArgumentOn);
  }
  if (View() != nullptr) ApplyStateColours();
}

void CSubmenuControl::OnFocusLost() {
  CControlBase::OnFocusLost();
  MarkHovered(false);
  if (highlightEvents_) ReportArgument(EventCode::PointerLeave, kArgumentOn);
  ReportArgument(EventCode::ButtonFocusOut, kArgumentOff);
  ApplyStateColours();
}

bool CSubmenuControl::SyncSelected() {
  const bool selected = CControlBase::SyncSelected();
  ApplyStateColours();
  return selected;
}

void CSubmenuControl::SetState(ItemState state) {
  CControlBase::SetState(state);
  if (state != ItemState::Hidden) ApplyStateColours();
}

void CSubmenuControl::OnWidthChanged() {
  ContentView()->SetWidth(View()->Width() - 2 * InsetX());
  content_->SetWidth(ContentView()->Width());
}

void CSubmenuControl::OnHeightChanged() {
  ContentView()->SetHeight(View()->Height() - 2 * InsetY());
  content_->SetHeight(ContentView()->Height());
}

// ---- Attributes -------------------------------------------------------------------------------

void CSubmenuControl::ApplyAttributes(const AttributeList& list) {
  CControlBase::ApplyAttributes(list);
  for (const AttributeRecord& record : list) {
    const Attr id = record.id;
    if (id == Attr::LabelAlign) {
      // The label's place in the content view, and its text's place in a label wider than it
      // (a tile's name under its picture).
      LabelView().SetHAlign(static_cast<toolkit::Align>(record.U8()));
      label_->hAlign = static_cast<toolkit::LabelHAlign>(record.U8());
    } else if (id == kLabelVerticalAlign) {
      LabelView().SetVAlign(static_cast<toolkit::Align>(record.U8()));
    } else if (id == kLabelFixedWidth) {
      LabelView().SetAutoSize(false);
      content_->SetAutoHeight(true);
    } else if (id == Attr::AutoSize) {
      LabelView().SetAutoSize(record.Flag());
    } else if (id == kLabelX) {
      LabelView().SetX(record.I32());
    } else if (id == kContentAutoSize) {
      content_->SetAutoSize(record.Flag());
    } else if (id == kIconSize) {
      icon_->SetWidth(record.I32());
      icon_->SetHeight(record.I32());
    } else if (id == kTextWidth) {
      View()->SetWidth(record.I32());
      textWidth_ = record.I32();
    } else if (id == kIconMode) {
      iconMode_ = static_cast<IconMode>(record.U32());
    } else if (id == kActivateOnFocus) {
      activateOnFocus_ = record.Flag();
    } else if (id == Attr::LabelBackgroundColour) {
      labelBackground_ = record.U32();
    } else if (id == kFocusedLabelBackground) {
      focusedLabelBackground_ = record.U32();
    } else if (id == kReportWithoutFocusable) {
      reportWithoutFocusable_ = record.Flag();
    } else if (id == kHighlightEvents) {
      highlightEvents_ = record.Flag();
    } else if (id == kLabelAutoHeight) {
      LabelView().SetAutoSize(false);
      LabelView().SetAutoHeight(true);
    }
  }
  SetHoverImagePresent(LookHasImage(Look::Hover));
  SetDisabledImagePresent(LookHasImage(Look::Disabled));
  SetFocusedImagePresent(LookHasImage(Look::Focused));
  hoverFocusedImagePresent_ = LookHasImage(Look::HoverFocused);
  if (FontFile()) label_->fontKey = &*FontFile();
  if (FontSize() != 0) {
    label_->fontSize = static_cast<int32_t>(FontSize());
    LabelView().SetRenderDirty();
  }
  if (BackgroundColour(Look::Normal) == 0) SetBackgroundColour(Look::Normal, View()->BackgroundColor());
  if (labelBackground_ == 0) labelBackground_ = LabelView().BackgroundColor();
  rememberedAlpha_ = content_->Alpha();
  LabelView().SetHeight(View()->Height());
  LabelView().SetWidth(View()->Width() - LabelView().X());
}

// ---- Text -------------------------------------------------------------------------------------

void CSubmenuControl::SetText(NodeValue value) {
  const bool hasValue = !std::holds_alternative<std::monostate>(value);
  std::optional<std::u16string> formatted;
  if (hasValue) formatted = Formatter().ValueToText(value, GetValueType(), DisplayMode::SignedDecimal);
  CControlBase::SetText(std::move(value));
  if (!formatted) return;
  display_ = std::move(*formatted);
  PlaceText();
}

void CSubmenuControl::SetLabelText(std::u16string_view text) {
  display_ = text;
  if (content_->AutoSize()) {
    LabelView().SetWidth(textWidth_);
    label_->SetText(display_);
    content_->SetWidth(LabelView().Width());
    View()->SetWidth(LabelView().Width());
  } else {
    label_->SetText(display_);
  }
}

bool CSubmenuControl::HasIconPictures() const {
  for (size_t i = 0; i < kLookCount; ++i) {
    if (Icon(i).IsSet()) return true;
  }
  return false;
}

void CSubmenuControl::PlaceBesideIcon(bool iconBefore) {
  toolkit::CView& view = *View();
  content_->SetWidth(LabelView().Width());
  if (iconBefore) {
    icon_->SetX(kIconEdge);
    content_->SetX(icon_->Width() + kIconGap);
  } else {
    content_->SetX(kIconEdge);
    icon_->SetX(content_->Width() + kIconGap);
  }
  LabelView().SetY(view.Height() / 2 - LabelView().Height() / 2);
  if (icon_->Height() < view.Height()) icon_->SetY(view.Height() / 2 - icon_->Height() / 2);
}

void CSubmenuControl::PlaceText() {
  toolkit::CView& view = *View();
  const bool icons = HasIconPictures();
  switch (iconMode_) {
    case IconMode::Before:
    case IconMode::After: {
      const bool before = iconMode_ == IconMode::Before;
      if (content_->AutoSize()) {
        LabelView().SetWidth(textWidth_);
        label_->SetText(display_);
        if (!icons) {
          view.SetWidth(LabelView().Width());
          return;
        }
        view.SetWidth(icon_->Width() + LabelView().Width() + kIconSlack);
        PlaceBesideIcon(before);
        return;
      }
      const int32_t width = view.Width() - icon_->Width() - kIconGap;
      content_->SetWidth(width);
      LabelView().SetWidth(width);
      label_->SetText(display_);
      if (icons) {
        PlaceBesideIcon(before);
      } else {
        view.SetWidth(LabelView().Width());
      }
      return;
    }
    case IconMode::Above: {
      LabelView().SetWidth(textWidth_);
      label_->SetText(display_);
      if (!icons) return;
      const int32_t textWidth = LabelView().Width();
      view.SetWidth(textWidth);
      view.SetHeight(icon_->Height() + LabelView().Height());
      icon_->SetX(textWidth / 2 - icon_->Width() / 2);
      icon_->SetY(0);
      content_->SetX(0);
      content_->SetY(icon_->Height());
      content_->SetWidth(textWidth);
      content_->SetHeight(LabelView().Height());
      LabelView().SetX(textWidth / 2 - LabelView().Width() / 2);
      LabelView().SetY(0);
      return;
    }
    case IconMode::TextOnly:
    default:
      if (!content_->AutoSize()) {
        label_->SetText(display_);
        if (view.AutoHeight() && view.Height() < LabelView().Height()) {
          content_->SetHeight(LabelView().Height() + kTextSlack);
          view.SetHeight(LabelView().Height() + kTextSlack);
        }
        return;
      }
      LabelView().SetWidth(textWidth_);
      label_->SetText(display_);
      content_->SetWidth(LabelView().Width());
      view.SetWidth(LabelView().Width());
      return;
  }
}

// ---- Looks ------------------------------------------------------------------------------------

// The content view draws its picture only while it is told to show one.
void CSubmenuControl::ShowContentImage(Look look) {
  content_->SetStretchImage(true);
  if (const auto& file = ImageFile(look)) {
    content_->SetImageById(*file, toolkit::CView::kWholeFileId);
  } else if (Picture(look).IsSet()) {
    content_->SetImageById(Picture(look).file, Picture(look).id);
  }
}

void CSubmenuControl::ApplyStateColours() {
  CControlBase::ApplyStateColours();
  toolkit::CView& view = *View();
  const bool selectedOnly = Selected() && !Focused();
  Look look = ChooseLook(GetState(), Hovered(), Focused(), Dimmed());
  if (look == Look::Normal && selectedOnly) look = Look::Focused;
  const bool imagePresent = [&] {
    switch (look) {
      case Look::Disabled: return HasDisabledImage();
      case Look::Hover: return HasHoverImage();
      case Look::HoverFocused: return hoverFocusedImagePresent_;
      case Look::Focused: return HasFocusedImage();
      case Look::Normal: return LookHasImage(Look::Normal);
    }
    return false;
  }();
  if (imagePresent) {
    ShowContentImage(look);
  } else {
    uint32_t background = BackgroundColour(look);
    if (selectedOnly && look == Look::Focused && background != 0)
      background = (background & kColourOnly) | kSelectedAlpha;
    if (look == Look::Normal) {
      content_->SetStretchImage(false);
      view.SetBackgroundColor(background);
    } else if (background != 0) {
      view.SetBackgroundColor(background);
    }
  }
  const uint32_t text = selectedOnly && look == Look::Focused ? ExtraColour() : TextColour(look);
  if (text != 0) LabelView().SetForegroundColor(text);
  switch (look) {
    case Look::Normal:
    case Look::Hover: LabelView().SetBackgroundColor(labelBackground_); break;
    case Look::Focused:
    case Look::HoverFocused:
      if (focusedLabelBackground_ != 0) LabelView().SetBackgroundColor(focusedLabelBackground_);
      break;
    case Look::Disabled: break;
  }
  if (iconMode_ != IconMode::TextOnly) {
    const PictureRef& icon = Icon(IconIndexOf(look));
    if (icon.IsSet()) {
      icon_->SetStretchImage(true);
      icon_->SetImageById(icon.file, icon.id);
    }
  }
  if (!selectedOnly) content_->SetAlpha(rememberedAlpha_);
}

}  // namespace vorn::pages
