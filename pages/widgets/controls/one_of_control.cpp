/*
 * Joins a label, a button and a list box into a drop-down choice. Type, kind, value and text go to
 * both the control and the list, so the popup matches the label whenever it opens. The button and
 * the list report back through owner routes to OnButtonEvent and OnListEvent, while keys arrive at
 * OnKey, which passes them to the list as long as the popup is open. OpenPopup and ClosePopup keep
 * popupOpen_ and the page's idle mark in step, so opening and closing must go through them.
 */
#include "pages/widgets/controls/one_of_control.h"

#include <algorithm>

#include "core/input/action_map.h"
#include "pages/widgets/controls/control_looks.h"
#include "pages/widgets/controls/option_text.h"
#include "pages/widgets/focus_trail.h"
#include "pages/widgets/widget_messages.h"
#include "toolkit/app/application.h"

namespace vorn::pages {
namespace {

using engine::EngineAction;

constexpr float kDesignFontSize = 20;
constexpr int32_t kLabelWidth = 300;
constexpr uint32_t kTextColour = 0xFF404040;
constexpr uint32_t kFill = 0xFFFFFFFF;
constexpr float kPopupGap = 2;        // design pixels between the control and its popup
constexpr float kUpwardsGap = 6;      // the same when the popup opens above
constexpr int32_t kLabelMargins = 6;  // the label leaves six margins and the button
constexpr int32_t kButtonMargins = 3;
// A popup whose rows have light text is drawn dark, in the dialogs' panel colour and a grey edge.
constexpr uint32_t kDarkListFill = 0xFF2B2C2D;
constexpr uint32_t kDarkListOutline = 0xFF727271;

bool IsLight(uint32_t argb) {
  const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  // The weights add up to 1000, so the limit stands for a brightness of 128 out of 255. 0xFF404040
  // gives 64000 and is dark, white gives 255000 and is light. Alpha plays no part.
  constexpr uint32_t kHalfLuma = 128 * 1000;
  return r * 299 + g * 587 + b * 114 > kHalfLuma;
}

void ButtonEvent(CControlBase& owner, const PageEvent& event) {
  // The cast holds because the constructor names this control as the owner in both routes.
  static_cast<COneOfControl&>(owner).OnButtonEvent(event);
}
void ListEvent(CControlBase& owner, const PageEvent& event) { static_cast<COneOfControl&>(owner).OnListEvent(event); }

// Attributes the popup list takes over from the control: the rows' font and the list's colours.
bool IsListAttribute(Attr id) {
  const auto value = static_cast<uint32_t>(id);
  // The range test relies on the numeric order of the attribute codes: every code between the two
  // ends is passed to the list, including one added there later.
  return id == Attr::Font || id == Attr::FontSize || id == Attr::DisabledTextColour ||
         (value >= static_cast<uint32_t>(kListTextNormal) &&
          value <= static_cast<uint32_t>(kRowBackgroundHoverFocused));
}

// The button's images, under the ids the button reads them by.
bool IsButtonAttribute(Attr id) {
  return id == Attr::NormalImageFile || id == Attr::FocusedImageFile || id == Attr::HoverImageFile;
}

}  // namespace

COneOfControl::COneOfControl(toolkit::CView* parent)
    : CControlBase(parent),
      label_(new toolkit::CLabel(ContentView())),
      button_(new CSubmenuControl(ContentView())),
      list_(new CListBoxControl(View())) {
  label_->Release();  // the views keep the three
  button_->Release();
  list_->Release();
  ContentView()->SetClipChildren(false);
  SetFillColour(kFill);
  View()->SetDrawShadow(true);
  View()->SetDrawBorder(true);
  View()->SetDrawBackground(true);

  label_->fontSize = ScaledY(kDesignFontSize);
  label_->vAlign = toolkit::LabelVAlign::kCentre;
  label_->multiLine = false;
  label_->wordWrap = false;
  LabelView().SetAutoHeight(true);
  LabelView().SetWidth(kLabelWidth);
  LabelView().SetForegroundColor(kTextColour);

  // Both routes carry a plain pointer to this control; the children sit in its own views.
  button_->SetOwnerRoute(OwnerRoute{.owner = this, .handler = ButtonEvent});
  list_->SetOwnerRoute(OwnerRoute{.owner = this, .handler = ListEvent});
  // The popup's rows stand on the list's white fill: dark text unless the page gives its colours.
  list_->SetTextColour(Look::Normal, kTextColour);
  toolkit::CView& listView = *list_->View();
  // The popup starts closed: behind the rest, out of sight and closed to focus and pointer. Its
  // height is 0 until LayOut has counted the options.
  listView.SendToBack();
  listView.SetVisible(false);
  listView.SetFocusable(false);
  listView.SetPointerEnabled(false);
  listView.SetHeight(0);
}

float COneOfControl::Scale() const { return CurrentDesignScale().y; }

// ---- Values -----------------------------------------------------------------------------------

void COneOfControl::SetValueType(ValueType type) {
  CControlBase::SetValueType(type);
  list_->SetValueType(type);
}

void COneOfControl::SetValueKind(ValueKind kind) {
  CControlBase::SetValueKind(kind);
  list_->SetValueKind(kind);
}

void COneOfControl::SetValue(ValueRecord record) {
  // The control takes a copy and the list then takes the original, so the copy has to come first.
  CControlBase::SetValue(record);
  list_->SetValue(std::move(record));
}

void COneOfControl::SetText(NodeValue value) {
  const uint64_t* bits = std::get_if<uint64_t>(&value);
  const bool isIndex = bits != nullptr && GetValueType() == ValueType::OneOfIndex;
  // The index is read now because bits points into value, which is moved away below. For any type
  // other than OneOfIndex it stays 0, which selects the first option's text.
  const uint64_t index = isIndex ? *bits : 0;
  list_->SetText(value);
  CControlBase::SetText(std::move(value));

  const auto* options = std::get_if<OptionsRecord>(&Value());
  // The value is already stored and passed to the list at this point; without a usable option text
  // only the label stays as it was.
  if (options == nullptr || index >= options->items.size() || !options->items[index].hasText) return;
  display_ = options->items[index].text;
  // Three options with the last one starting with "[" form a marker list: the last text is not a
  // choice but says how the control is to look. It is read again on each call, so the control can
  // change between marker and normal display with the value.
  const bool markerList = isIndex && options->items.size() == 3 && options->items.back().text.starts_with(u"[");
  if (markerList) {
    const OptionMarker marker = ParseOptionMarker(options->items.back().text);
    if (marker.markerDisplay) {
      ShowMarker(marker);
    } else {
      ShowNormally();
    }
  } else if (const auto prefix = ParseColourPrefix(display_); prefix && !prefix->shown.empty()) {
    const ColourPrefix colours = *prefix;
    // A new string is built before display_ is overwritten, since the parsed part may look into
    // display_ itself.
    display_ = std::u16string(colours.shown);
    for (Look look : {Look::Normal, Look::Focused, Look::Hover, Look::HoverFocused}) {
      SetTextColour(look, colours.textColour);
    }
    for (Look look : {Look::Normal, Look::Focused, Look::HoverFocused}) {
      SetStateFillColour(look, colours.backgroundColour);
    }
  }
  // The label keeps a copy of its text; an empty one leaves the text it had.
  if (!display_.empty()) label_->SetText(display_);
}

void COneOfControl::ShowMarker(const OptionMarker& marker) {
  markerDisplay_ = true;
  display_ = std::u16string(marker.text);  // exactly the marker's text, no tail of the option's
  // These colours replace the page's own; ShowNormally puts back the ones that ApplyAttributes
  // saved.
  for (Look look : {Look::Normal, Look::Hover, Look::Focused}) SetTextColour(look, marker.colour);
  View()->SetDrawShadow(false);
  View()->SetDrawBackground(false);
  View()->SetRenderDirty();
  // A marker is shown as bare text, without shadow, background or button. SetState reads
  // markerDisplay_ to keep it that way.
  button_->View()->SetVisible(false);
}

void COneOfControl::ShowNormally() {
  markerDisplay_ = false;
  // The saved colours are those of the last ApplyAttributes, so that has to run before a marker
  // can be undone.
  for (size_t i = 0; i < kSavedLooks.size(); ++i) SetTextColour(kSavedLooks[i], savedTextColours_[i]);
  View()->SetDrawShadow(true);
  View()->SetDrawBackground(true);
  View()->SetRenderDirty();
  button_->View()->SetVisible(true);
}

// ---- Attributes -------------------------------------------------------------------------------

void COneOfControl::ApplyAttributes(const AttributeList& list) {
  CControlBase::ApplyAttributes(list);
  // Records for the children are collected first and passed on in one call each. A record can be
  // used twice, as the font is by the list and by the label.
  AttributeList listAttributes;
  AttributeList buttonAttributes;
  for (const AttributeRecord& record : list) {
    const Attr id = record.id;
    if (IsListAttribute(id)) listAttributes.push_back(record);
    if (IsButtonAttribute(id)) buttonAttributes.push_back(record);
    if (id == Attr::LabelAlign) {
      label_->vAlign = static_cast<toolkit::LabelVAlign>(record.U8());
      LabelView().SetRenderDirty();
    } else if (id == kLabelX) {
      LabelView().SetX(record.I32());
    } else if (id == kLabelTextInset) {
      label_->textInset = record.I32();
    } else if (id == Attr::Focusable && record.Flag()) {
      button_->View()->SetFocusable(true);
      list_->View()->SetFocusable(true);
    } else if (id == kOpenUpwards) {
      openUpwards_ = record.Flag();
    } else if (id == kButtonHeight) {
      button_->View()->SetHeight(record.I32());
    } else if (id == kButtonWidth) {
      button_->View()->SetWidth(record.I32());
    }
  }
  if (!listAttributes.empty()) list_->ApplyAttributes(listAttributes);
  // The list's own fill is white: rows in a light text need a dark list to be read at all.
  if (IsLight(list_->NormalRowTextColour())) {
    list_->SetFillColour(kDarkListFill);
    list_->SetOutlineColour(kDarkListOutline);
  }
  if (!buttonAttributes.empty()) button_->ApplyAttributes(buttonAttributes);
  if (FontFile()) label_->fontKey = &*FontFile();
  if (FontSize() > 0) {
    label_->fontSize = static_cast<int32_t>(FontSize());
    LabelView().SetRenderDirty();
  }
  if (BackgroundColour(Look::Normal) != 0) LabelView().SetBackgroundColor(BackgroundColour(Look::Normal));
  // The layout uses the button's size and the label's height, so it waits until the records and
  // the font have been applied.
  LayOut();
  // Saved before SetText can put a marker's or a prefix's colours in their place.
  for (size_t i = 0; i < kSavedLooks.size(); ++i) savedTextColours_[i] = TextColour(kSavedLooks[i]);
}

void COneOfControl::LayOut() {
  const toolkit::CView& view = *View();
  const int32_t h = view.HMargin();
  const int32_t v = view.VMargin();
  toolkit::CView& button = *button_->View();
  // With a view 400 wide, margins of 4 and a button of 30, the label gets 400 - 24 - 30 = 346 and
  // the button starts at 400 - 12 - 30 = 358.
  LabelView().SetWidth(view.Width() - kLabelMargins * h - button.Width());
  button.SetX(view.Width() - kButtonMargins * h - button.Width());
  button.SetY((view.Height() - button.Height()) / 2 - v);
  toolkit::CView& listView = *list_->View();
  listView.SetX(0);
  listView.SetY(static_cast<int32_t>(static_cast<float>(view.Height()) + kPopupGap * Scale()));
  listView.SetWidth(view.Width());
  const auto* options = std::get_if<OptionsRecord>(&Value());
  // The popup is as high as its options, up to kRowsShown rows of the label's height. Without an
  // options record it has no height.
  const int32_t rows = options != nullptr
                           ? static_cast<int32_t>(std::min<size_t>(options->items.size(), CListBoxControl::kRowsShown))
                           : 0;
  listView.SetHeight(rows * LabelView().Height());
}

void COneOfControl::OnWidthChanged() { FitLabelWidth(LabelView()); }

void COneOfControl::OnHeightChanged() { FitLabelHeight(LabelView()); }

// ---- The popup --------------------------------------------------------------------------------

toolkit::CView* COneOfControl::NearestControlledAncestor(toolkit::CView* from) const {
  // The search includes the view it is given, so callers that want something above a view pass its
  // parent.
  for (toolkit::CView* view = from; view != nullptr; view = view->Parent()) {
    if (view->Controller() != nullptr) return view;
  }
  return nullptr;
}

void COneOfControl::OpenPopup() {
  toolkit::CView& view = *View();
  toolkit::CView& listView = *list_->View();
  // The position is set on every opening because an earlier one may have moved the popup upwards.
  listView.SetX(0);
  listView.SetY(static_cast<int32_t>(static_cast<float>(view.Height()) + kPopupGap * Scale()));
  listView.SetVisible(true);
  listView.BringToFront();
  // The highlight starts on the selected row, but only if the list has a focused text colour to
  // show it with.
  if (list_->TextColour(Look::Focused) != 0) list_->MoveHighlight(list_->SelectedIndex());
  listView.SetFocusable(true);
  listView.SetPointerEnabled(true);
  // Bringing the list to the front orders it only among its siblings. The views around it have to
  // come forward too, or neighbours of the control could cover the popup.
  if (toolkit::CView* ancestor = NearestControlledAncestor(view.Parent())) ancestor->BringToFront();
  if (toolkit::CView* ancestor = NearestControlledAncestor(listView.Parent())) ancestor->BringToFront();
  if (openUpwards_) {
    // The container is the second ancestor with a controller above the control.
    toolkit::CView* first = NearestControlledAncestor(view.Parent());
    toolkit::CView* container = first != nullptr ? NearestControlledAncestor(first->Parent()) : nullptr;
    if (container != nullptr) {
      const float popupBottom =
          static_cast<float>(view.AbsoluteY() + view.Height() + listView.Height()) + kPopupGap * Scale();
      // The flag only allows opening upwards; a popup that fits stays below. With the control at
      // 500, 40 high, a popup of 200 and a scale of 1, the bottom is 742, which is too far for a
      // container that ends at 700.
      if (popupBottom > static_cast<float>(container->AbsoluteY() + container->Height())) {
        listView.SetY(static_cast<int32_t>(static_cast<float>(view.Y() - listView.Height()) - kUpwardsGap * Scale()));
      }
    }
  }
  popupOpen_ = true;
  // The page counts as busy while the popup is open; ClosePopup or the destructor clears this.
  SetPageTransitionIdle(false);
}

// A one-of released with its popup open (its page went) must not leave the screen marked as
// moving: the live values and the other popups wait for that mark to clear.
COneOfControl::~COneOfControl() {
  if (popupOpen_) SetPageTransitionIdle(true);
}

void COneOfControl::ClosePopup() {
  // The layout and the messages below run other controllers' code, which may drop the last outside
  // reference to this control.
  toolkit::RefPtr<COneOfControl> self(this);
  // Cleared first, so that a focus loss set off by the steps below does not close the popup a
  // second time.
  popupOpen_ = false;
  toolkit::CView& listView = *list_->View();
  listView.SetVisible(false);
  listView.SendToBack();
  listView.SetFocusable(false);
  listView.SetPointerEnabled(false);
  toolkit::CView* parent = View()->Parent();
  if (parent != nullptr && parent->Layout() != nullptr) parent->Layout()->Relayout(*parent);
  if (toolkit::CView* ancestor = NearestControlledAncestor(parent)) {
    // The reference holds the ancestor's controller through both messages, even if the first makes
    // the page let go of it.
    toolkit::RefPtr<toolkit::CViewController> controller(ancestor->Controller());
    controller->OnMessage(Code(WidgetMessage::Relayout));
    controller->OnMessage(Code(WidgetMessage::RedrawRequest));
  }
  SetPageTransitionIdle(true);
}

void COneOfControl::OnButtonEvent(const PageEvent& event) {
  if (!event.Is(EventCode::Activate)) return;
  if (popupOpen_) {
    ClosePopup();
    return;
  }
  // The control itself takes the focus, because the list gets its keys through OnKey here while
  // the popup is open.
  toolkit::CApplication::Instance().BroadcastSetFocus(View());
  OpenPopup();
}

void COneOfControl::OnListEvent(const PageEvent& event) {
  if (event.Is(EventCode::Activate)) {
    toolkit::RefPtr<COneOfControl> self(this);  // the page may rebuild on the choice
    // The popup closes before the report, so the page handles the choice with the screen already
    // marked idle. Cancel closes it without a report.
    ClosePopup();
    Report(event);
  } else if (event.Is(EventCode::Cancel) && popupOpen_) {
    ClosePopup();
  }
}

// ---- Events -----------------------------------------------------------------------------------

bool COneOfControl::OnKey(uint32_t action) {
  toolkit::RefPtr<COneOfControl> self(this);
  const auto key = static_cast<EngineAction>(action);
  if (popupOpen_) {
    // Left and Right leave the popup without choosing and go no further. Other keys, Enter among
    // them, belong to the list.
    if (key == EngineAction::Left || key == EngineAction::Right) {
      ClosePopup();
      return true;
    }
    // The list needs a reference of its own during the call, since a choice may lead the page to
    // rebuild.
    toolkit::RefPtr<CListBoxControl> list(list_);
    return list->OnKey(action);
  }
  if (key == EngineAction::Enter) {
    OpenPopup();
    return true;
  }
  // Plus and Minus go to the list even when the popup is closed, so the value can be stepped
  // without opening it.
  if (key == EngineAction::Plus || key == EngineAction::Minus) {
    toolkit::RefPtr<CListBoxControl> list(list_);
    return list->OnKey(action);
  }
  return CControlBase::OnKey(action);
}

void COneOfControl::OnClick(const toolkit::PointerEvent&) {
  if (IgnoresPointer(*this)) return;
  ApplyStateColours();
  if (popupOpen_) {
    ClosePopup();
  } else {
    OpenPopup();
  }
}

void COneOfControl::OnReleaseOutside(const toolkit::PointerEvent& event) {
  // A release on the button is left to the button's own event. Closing here as well would make
  // that event find the popup closed and open it again.
  if (IgnoresPointer(*this) || event.hit == nullptr || event.hit == button_->View()) return;
  // The rows are children of the list's content view, so a release on one of them is a choice and
  // must not close the popup first.
  if (event.hit->Parent() != list_->GetContentView() && popupOpen_) ClosePopup();
}

void COneOfControl::OnHover(const toolkit::PointerEvent& event) {
  if (IgnoresPointer(*this) || Hovered()) return;
  CControlBase::OnHover(event);
  ApplyStateColours();
}

void COneOfControl::OnLeave(const toolkit::PointerEvent& event) {
  if (IgnoresPointer(*this)) return;
  CControlBase::OnLeave(event);
  ApplyStateColours();
}

void COneOfControl::OnFocusGained() {
  CControlBase::OnFocusGained();
  ApplyStateColours();
}

void COneOfControl::OnFocusLost() {
  CControlBase::OnFocusLost();
  // An open popup gets its keys through this control, so it cannot stay open once the focus has
  // gone.
  if (popupOpen_) ClosePopup();
  ApplyStateColours();
}

// ---- State and looks --------------------------------------------------------------------------

void COneOfControl::SetState(ItemState state) {
  CControlBase::SetState(state);
  toolkit::CView& view = *View();
  toolkit::CView& listView = *list_->View();
  if (state == ItemState::Hidden) {
    for (toolkit::CView* v : {&view, &LabelView(), button_->View(), &listView}) v->SetVisible(false);
    listView.SendToBack();
    listView.SetFocusable(false);
    return;
  }
  // The list is left out because showing the popup is OpenPopup's task; here it only gets its
  // place in front and its focus back.
  for (toolkit::CView* v : {&view, &LabelView(), button_->View()}) v->SetVisible(true);
  listView.BringToFront();
  listView.SetFocusable(true);
  ApplyStateColours();
  view.SetDrawShadow(!markerDisplay_);
  view.SetDrawBackground(!markerDisplay_);
  // This has to follow the loop above, which has just made the button visible; in marker display
  // it is hidden again.
  button_->SetState(markerDisplay_ ? ItemState::Hidden : state);
  view.SetRenderDirty();
}

void COneOfControl::ApplyStateColours() {
  Look look = Look::Normal;
  // Disabled comes before hover and hover before focus, but a look counts only if it has a text
  // colour. A hovered, focused control without a hover colour therefore takes the focused look.
  if (GetState() == ItemState::Disabled && TextColour(Look::Disabled) != 0) {
    look = Look::Disabled;
  } else if (Hovered() && TextColour(Look::Hover) != 0) {
    look = Focused() ? Look::HoverFocused : Look::Hover;
  } else if (Focused() && TextColour(Look::Focused) != 0) {
    look = Look::Focused;
  }
  uint32_t text = TextColour(look);
  // A control that is both hovered and focused falls back to the hover text colour when the
  // combined look has none.
  if (look == Look::HoverFocused && text == 0) text = TextColour(Look::Hover);
  if (text != 0 && text != LabelView().ForegroundColor()) LabelView().SetForegroundColor(text);
  bool changed = false;
  // A colour of 0 means none was given and keeps the present one. Comparing with the colour in use
  // avoids a redraw when nothing changes.
  if (const uint32_t fill = StateFillColour(look); fill != 0 && fill != FillColour()) {
    SetFillColour(fill);
    changed = true;
  }
  // The qualified name reads the border in use now, as opposed to the one stored for the look.
  if (const uint32_t border = OutlineColour(look); border != 0 && border != CWidget::OutlineColour()) {
    CWidget::SetOutlineColour(border);
    changed = true;
  }
  if (changed) View()->SetRenderDirty();
}

}  // namespace vorn::pages
