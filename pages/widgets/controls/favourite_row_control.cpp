/*
 * Shows one row with a text, an optional icon beside it and a marker near the right edge, and
 * turns input into activation reports whose detail says open or remove. Pointer, focus and
 * selection handlers let the base update its state first and then call ApplyStateColours, which
 * derives the whole look from that state. ApplyAttributes collects the pictures, colours and sizes
 * this look is made of, and SetText formats the value and arranges the views. A report may drop
 * the page, so code that goes on after one holds a reference to the row and tests View() again.
 */
#include "pages/widgets/controls/favourite_row_control.h"

#include "core/input/action_map.h"
#include "pages/widgets/controls/control_looks.h"

namespace vorn::pages {
namespace {

using engine::EngineAction;

constexpr float kDesignTextSize = 20;
constexpr uint32_t kTextColour = 0xFF404040;
constexpr int32_t kIconGap = 5;
constexpr int32_t kIconEdge = 2;
constexpr int32_t kIconSlack = 9;
// Together these two swap a colour's alpha byte: 0xFF3366CC masked and combined with
// kSelectedAlpha gives 0x143366CC.
constexpr uint32_t kColourOnly = 0x00FFFFFF;
constexpr uint32_t kSelectedAlpha = 0x14000000;
constexpr uint8_t kSelectedTextAlpha = 100;
// The pointer is over the marker inside these offsets from the content's right edge and middle.
constexpr int32_t kMarkerFromRight = 15;
constexpr int32_t kMarkerAbove = 5;
constexpr int32_t kMarkerBelow = 10;
constexpr uint16_t kDeleteScan = 0x08;
constexpr uint16_t kF4Scan = 0x0E;
// Icons in the base's order: normal, focused, hover, hover-focused, disabled.
constexpr size_t kNormalIcon = 0;
constexpr size_t kFocusedIcon = 1;
constexpr size_t kHoverIcon = 2;
constexpr size_t kHoverFocusedIcon = 3;
constexpr size_t kDisabledIcon = 4;

// The cast holds because the constructor below hands this function to the command together with a
// CFavouriteRowControl.
void RunActivation(CControlBase& control, uint32_t detail) {
  static_cast<CFavouriteRowControl&>(control).ReportActivation(detail);
}

}  // namespace

// label_ is built on text_ and textAlpha_ reads from it, so the class must declare text_ ahead of
// both. textAlpha_ keeps the initial alpha, which ApplyStateColours puts back after the selected
// look has dimmed the text.
CFavouriteRowControl::CFavouriteRowControl(toolkit::CView* parent)
    : CControlBase(parent),
      text_(new toolkit::CView(ContentView())),
      icon_(new toolkit::CView(ContentView())),
      marker_(new toolkit::CView(ContentView())),
      label_(new toolkit::CLabel(text_)),
      textAlpha_(text_->Alpha()) {
  label_->Release();  // its view keeps it
  label_->fontSize = ScaledY(kDesignTextSize);
  toolkit::CView& label = *label_->View();
  label.SetForegroundColor(kTextColour);
  label.SetAutoSize(true);
  label.SetAutoHeight(true);
  View()->SetFocusable(true);
  command_ = CActivateCommand::Create(*this, RunActivation);
}

// ---- Reporting --------------------------------------------------------------------------------

void CFavouriteRowControl::ReportActivation(uint32_t detail) {
  PageEvent event = PageEvent::Of(EventCode::Activate);
  event.detail = detail;
  Report(event);  // the base reports activations of focusable controls with a descriptor only
}

void CFavouriteRowControl::Activate() {
  toolkit::RefPtr<CFavouriteRowControl> self(this);  // the report may drop the page
  // A second reference keeps the command alive while it runs, even if the row lets go of its own.
  toolkit::RefPtr<CActivateCommand> command = command_;
  command->Run(kFavouriteOpen);
  if (View() != nullptr) ApplyStateColours();
}

bool CFavouriteRowControl::InBand(int32_t x, int32_t y) const {
  const toolkit::CView& content = *ContentView();
  // The left and top bounds are excluded, the right and bottom ones included.
  return x > content.Width() - kBandWidth && x <= content.Width() && y > 0 && y <= content.Height();
}

bool CFavouriteRowControl::OverMarkerAt(int32_t x, int32_t y) const {
  const toolkit::CView& content = *ContentView();
  const int32_t middle = content.Height() / 2;
  // The area reaches further below the middle than above it: in a row 40 high, y 16 to 30 counts
  // as over the marker.
  return x > content.Width() - kMarkerFromRight && x <= content.Width() - kMarkerEdge && y > middle - kMarkerAbove &&
         y <= middle + kMarkerBelow;
}

void CFavouriteRowControl::OnClick(const toolkit::PointerEvent& event) {
  if (IgnoresPointer(*this)) return;
  // Only the band at the right edge removes; a click elsewhere reports nothing from here.
  if (InBand(event.x, event.y)) ReportActivation(kFavouriteRemove);
}

void CFavouriteRowControl::OnMiddleButton(const toolkit::PointerEvent& event) {
  toolkit::RefPtr<CFavouriteRowControl> self(this);
  // The opposite test to OnClick's: the middle button opens the row everywhere except in the band.
  if (!InBand(event.x, event.y)) ReportActivation(kFavouriteOpen);
  if (View() != nullptr) ApplyStateColours();
}

bool CFavouriteRowControl::OnKey(uint32_t action) {
  // Enter is taken here without a report; reporting it as well would open the row twice.
  if (action == Code(EngineAction::Enter)) return true;  // the activation comes through Activate
  // Delete and F4 are recognised by the scan code of the last key rather than by the action passed
  // in. Other keys go on to the base.
  const uint16_t scan = LastScanCode();
  if (scan == kDeleteScan) {
    ReportActivation(kFavouriteRemove);
    return true;
  }
  if (scan == kF4Scan) {
    ReportActivation(kFavouriteOpen);
    return true;
  }
  return CControlBase::OnKey(action);
}

// ---- Pointer and focus ------------------------------------------------------------------------

void CFavouriteRowControl::OnHover(const toolkit::PointerEvent& event) {
  if (IgnoresPointer(*this)) return;
  const bool over = OverMarkerAt(event.x, event.y);
  // The look is rebuilt only on entering the row or on crossing the marker's border. Further moves
  // on the same side change nothing here, but the parent still receives each one.
  if (over != overMarker_ || !Hovered()) {
    overMarker_ = over;
    CControlBase::OnHover(event);
    ApplyStateColours();
  }
  if (toolkit::CView* parent = View()->Parent()) parent->PointerHover(event);
}

void CFavouriteRowControl::OnLeave(const toolkit::PointerEvent& event) {
  // Cleared so that the next hover starts with the unlit marker; the base runs before the colours
  // because they depend on Hovered().
  overMarker_ = false;
  CControlBase::OnLeave(event);
  ApplyStateColours();
  if (toolkit::CView* parent = View()->Parent()) parent->PointerLeave(event);
}

void CFavouriteRowControl::OnFocusGained() {
  CControlBase::OnFocusGained();
  ApplyStateColours();
}

void CFavouriteRowControl::OnFocusLost() {
  CControlBase::OnFocusLost();
  // If the pointer is still over the marker, the marker goes back to its unlit picture, and the
  // next hover event finds a difference and lights it again.
  overMarker_ = false;
  ApplyStateColours();
}

bool CFavouriteRowControl::SyncSelected() {
  const bool selected = CControlBase::SyncSelected();
  ApplyStateColours();
  return selected;
}

// ---- Attributes -------------------------------------------------------------------------------

void CFavouriteRowControl::ApplyAttributes(const AttributeList& list) {
  CControlBase::ApplyAttributes(list);
  toolkit::CView& label = *label_->View();
  for (const AttributeRecord& record : list) {
    const Attr id = record.id;
    if (id == Attr::LabelAlign) {
      label.SetHAlign(static_cast<toolkit::Align>(record.U8()));
    } else if (id == kFavouriteLabelVAlign) {
      label.SetVAlign(static_cast<toolkit::Align>(record.U8()));
    } else if (id == Attr::AutoHeight) {
      label.SetAutoHeight(record.Flag());
    } else if (id == Attr::AutoSize) {
      label.SetAutoSize(record.Flag());
    } else if (id == kContentAutoSize) {
      text_->SetAutoSize(record.Flag());
    } else if (id == kLabelX) {
      label.SetX(record.I32());
    } else if (id == kIconSize) {
      // One value serves both sides, so the icon is square.
      icon_->SetWidth(record.I32());
      icon_->SetHeight(record.I32());
    } else if (id == kTextWidth) {
      rowWidth_ = record.I32();
      View()->SetWidth(rowWidth_);
    } else if (id == kIconMode) {
      arrangement_ = static_cast<IconMode>(record.U8());
    } else if (id == kActivateOnFocus) {
      selectionFlag_ = record.Flag();
    } else if (id == kFocusedLabelBackground) {
      focusedLabelBackground_ = record.U32();
    } else if (id == kFavouriteMarker) {
      markerPicture_ = record.U16();
    } else if (id == kFavouriteMarkerLit) {
      markerLitPicture_ = record.U16();
      // The marker view gets its size along with the lit picture, not with the plain one.
      marker_->SetWidth(kMarkerSize);
      marker_->SetHeight(kMarkerSize);
    }
  }
  // The label receives a pointer to the font file value, not a copy, so that value must stay in
  // place as long as the label uses it.
  if (FontFile()) label_->fontKey = &*FontFile();
  // Zero means no size was given, and the scaled default from the constructor stays.
  if (FontSize() != 0) label_->fontSize = static_cast<int32_t>(FontSize());
  // Zero stands for unset: the view's present background becomes the normal look's, so there is a
  // colour to return to after hover or selection.
  if (BackgroundColour(Look::Normal) == 0) SetBackgroundColour(Look::Normal, View()->BackgroundColor());
  rowBackground_ = BackgroundColour(Look::Normal);
  // Taken once, while the label still has its own background; a later call could otherwise pick up
  // the focused colour as the normal one.
  if (labelBackground_ == 0) labelBackground_ = label.BackgroundColor();
  label.SetHeight(View()->Height());
  label.SetWidth(View()->Width());
  // The label shows the look's colours from the start, not only after the first state change.
  ApplyStateColours();
}

// ---- Text -------------------------------------------------------------------------------------

void CFavouriteRowControl::SetText(NodeValue value) {
  const bool hasValue = !std::holds_alternative<std::monostate>(value);
  std::optional<std::u16string> formatted;
  // The text is made before the value is moved into the base, since a moved-from value may no
  // longer hold it.
  if (hasValue) formatted = Formatter().ValueToText(value, GetValueType(), DisplayMode::SignedDecimal);
  CControlBase::SetText(std::move(value));
  // An empty value goes to the base only; display_ and the arrangement stay as they were.
  if (!formatted) return;
  display_ = std::move(*formatted);
  PlaceText();
}

bool CFavouriteRowControl::HasIconPictures() const {
  for (size_t i = 0; i < kLookCount; ++i) {
    if (Icon(i).IsSet()) return true;
  }
  return false;
}

void CFavouriteRowControl::PlaceText() {
  toolkit::CView& view = *View();
  toolkit::CView& label = *label_->View();
  const bool beside = arrangement_ == IconMode::Before || arrangement_ == IconMode::After;
  // The text goes in first because the arrangement below reads the label's width, which can follow
  // the text when auto-size is on.
  label_->SetText(display_);
  if (beside && label.AutoSize() && HasIconPictures()) {
    // The slack is the left edge, the gap and 2 pixels on the right. A label of 80 and an icon of
    // 16 give a width of 105: with the icon before, it sits at 2 and the text at 23; with it
    // after, the text sits at 2 and the icon at 87. Both end at 103.
    view.SetWidth(label.Width() + icon_->Width() + kIconSlack);
    text_->SetWidth(label.Width());
    text_->SetHeight(label.Height());
    if (arrangement_ == IconMode::Before) {
      icon_->SetX(kIconEdge);
      text_->SetX(kIconEdge + icon_->Width() + kIconGap);
    } else {
      text_->SetX(kIconEdge);
      icon_->SetX(kIconEdge + text_->Width() + kIconGap);
    }
    icon_->SetY(view.Height() / 2 - icon_->Height() / 2);
    text_->SetY(view.Height() / 2 - text_->Height() / 2);
  } else {
    text_->SetWidth(ContentView()->Width());
    text_->SetHeight(ContentView()->Height());
  }
  // Placed last, because the branch above may have changed the row's width.
  marker_->SetX(ContentView()->Width() - kMarkerEdge - marker_->Width());
  marker_->SetY(ContentView()->Height() / 2 - marker_->Height() / 2);
}

// ---- Looks ------------------------------------------------------------------------------------

void CFavouriteRowControl::ShowIcon(size_t icon) {
  if (arrangement_ != IconMode::Before && arrangement_ != IconMode::After) return;
  // A look without an icon of its own leaves the previous one showing.
  if (const PictureRef& picture = Icon(icon); picture.IsSet()) {
    icon_->SetStretchImage(true);
    icon_->SetImageById(picture.file, picture.id);
  }
}

void CFavouriteRowControl::ShowMarker(uint16_t picture) {
  // Hover changes ask for the same picture again and again; only a different one touches the view.
  // Zero hides the marker.
  if (picture == markerShown_) return;
  markerShown_ = picture;
  if (picture != 0) {
    marker_->SetStretchImage(true);
    marker_->SetImageById(GuiPicture(picture).file, picture);
    marker_->SetVisible(true);
  } else {
    marker_->SetVisible(false);
  }
}

// The text view draws its picture only while it is told to show one: a look with a picture turns
// it on, a look that shows a colour instead turns it off.
void CFavouriteRowControl::ShowLookImage(Look look) {
  const bool picture = ImageFile(look).has_value() || Picture(look).IsSet();
  text_->SetStretchImage(picture);
  // A picture file comes before a picture id, and the colour is used only without either. A look
  // with none of the three leaves the row's background as it is.
  if (const auto& file = ImageFile(look)) {
    text_->SetImageById(*file, toolkit::CView::kWholeFileId);
  } else if (Picture(look).IsSet()) {
    text_->SetImageById(Picture(look).file, Picture(look).id);
  } else if (const uint32_t background = BackgroundColour(look); background != 0) {
    View()->SetBackgroundColor(background);
  }
}

// The states rank disabled, hovered, focused, selected, normal, and the first that applies
// decides. The handlers can call this at any time, since it works from the current state and not
// from the kind of change.
void CFavouriteRowControl::ApplyStateColours() {
  toolkit::CView& label = *label_->View();
  const auto textColour = [&](Look look) {
    // Zero means the look has no text colour, and the label keeps the one it has.
    if (const uint32_t colour = TextColour(look); colour != 0) label.SetForegroundColor(colour);
  };
  const bool hovered = Hovered();
  if (!hovered) ShowMarker(0);
  if (GetState() == ItemState::Disabled) {
    ShowLookImage(Look::Disabled);
    textColour(Look::Disabled);
    ShowIcon(kDisabledIcon);
    return;
  }
  // Undoes the dimming of the selected look before another state is drawn; the selected branch
  // sets it again.
  text_->SetAlpha(textAlpha_);
  if (hovered) {
    const Look look = Focused() ? Look::HoverFocused : Look::Hover;
    ShowLookImage(look);
    textColour(look);
    if (Focused() && focusedLabelBackground_ != 0) label.SetBackgroundColor(focusedLabelBackground_);
    ShowIcon(Focused() ? kHoverFocusedIcon : kHoverIcon);
    if (HasMarkerPictures()) ShowMarker(overMarker_ ? markerLitPicture_ : markerPicture_);
  } else if (Focused()) {
    ShowLookImage(Look::Focused);
    textColour(Look::Focused);
    ShowIcon(kFocusedIcon);
  } else if (Selected()) {
    // A selected row without focus wears the focused colour at a low alpha, so it stays distinct
    // from the focused one.
    if (const uint32_t focusColour = BackgroundColour(Look::Focused); focusColour != 0) {
      View()->SetBackgroundColor((focusColour & kColourOnly) | kSelectedAlpha);
    }
    text_->SetAlpha(kSelectedTextAlpha);
  } else {
    ShowLookImage(Look::Normal);
    // Needed even when the normal look has a picture: ShowLookImage then sets no colour, and the
    // tint of a former state would remain on the view.
    if (rowBackground_ != 0) View()->SetBackgroundColor(rowBackground_);
    textColour(Look::Normal);
    // Takes back the label background set while the row was both hovered and focused.
    label.SetBackgroundColor(labelBackground_);
    ShowIcon(kNormalIcon);
  }
}

}  // namespace vorn::pages
